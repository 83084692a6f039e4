#pragma once
// A hidden edit control used only as a list of lines: byte strings, with the editor's capacity.
#include <QByteArray>
#include <QList>

namespace platform {

class LineList {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  const QByteArray& operator[](int index) const { return lines_[index]; }
  const QList<QByteArray>& Lines() const { return lines_; }

  void Clear();
  void Add(const QByteArray& line);
  void Assign(QList<QByteArray> lines);
  // Splits text at CR LF, lone CR and lone LF; a final line break ends the last line.
  void SetText(const QByteArray& text);
  // Every line followed by CR LF.
  QByteArray Text() const;

 private:
  void Grow(qsizetype bytes);
  QList<QByteArray> lines_;
  qsizetype size_ = 0;  // bytes of Text()
};

}  // namespace platform
