#pragma once
// A hidden edit control used only as a list of lines, with the editor's capacity. The lines
// are held as one text, each followed by CR LF, so that a whole document goes in and out in
// one piece.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <vector>

namespace platform {

class LineList {
 public:
  int Count() const { return static_cast<int>(starts_.size()); }
  // Line `index` without its line break; valid until the list changes.
  QByteArrayView operator[](int index) const;

  void Clear();
  void Add(QByteArrayView line);
  void Assign(const QList<QByteArray>& lines);
  // Splits text at CR LF, lone CR and lone LF; a final line break ends the last line.
  void SetText(const QByteArray& text);
  // Every line followed by CR LF.
  const QByteArray& Text() const { return text_; }

 private:
  void CheckCapacity(qsizetype bytes) const;
  QByteArray text_;
  std::vector<qsizetype> starts_;  // where each line begins in text_
};

}  // namespace platform
