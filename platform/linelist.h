#pragma once
// A list of lines with the editor's capacity (Memo2, the conversions' scratch list). The lines
// are held as one text, each followed by CR LF, so that a whole document goes in and out in
// one piece.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace platform {

class LineList {
 public:
  void Clear();
  void Add(QByteArrayView line);
  void Assign(const QList<QByteArray>& lines);
  // Splits text into lines (lines::Split: CR LF, lone CR and lone LF); a final line break ends
  // the last line.
  void SetText(const QByteArray& text);
  // Every line followed by CR LF.
  const QByteArray& Text() const { return text_; }

 private:
  void CheckCapacity(qsizetype bytes) const;
  QByteArray text_;
};

}  // namespace platform
