/*
 * Holds a list of lines as one text with CR LF after each line. Every way in measures the result
 * against the editor's capacity before storing it, and SetText rewrites other line breaks by
 * splitting and adding line by line.
 */
#include "platform/linelist.h"

#include <algorithm>

#include "platform/byteview.h"
#include "platform/errors.h"
#include "platform/lines.h"
#include "platform/memo.h"

namespace platform {

void LineList::CheckCapacity(qsizetype bytes) const {
  if (bytes > Memo::kCapacity)
    throw CapacityError("The text is larger than the line list can hold.");
}

void LineList::Clear() { text_.clear(); }

void LineList::Add(QByteArrayView line) {
  CheckCapacity(text_.size() + line.size() + 2);
  text_.append(line);
  text_.append("\r\n", 2);
}

void LineList::Assign(const QList<QByteArray>& lines) {
  // The whole size is checked before the old lines go: "ab" and an empty line need 4 + 2 = 6
  // bytes.
  qsizetype total = 0;
  for (const QByteArray& l : lines) total += l.size() + 2;
  CheckCapacity(total);
  Clear();
  text_.reserve(total);
  for (const QByteArray& l : lines) Add(l);
}

void LineList::SetText(const QByteArray& text) {
  CheckCapacity(text.size());
  const std::string_view in = ByteView(text);
  const lines::Split split(in);
  // Text whose every break is CR LF, the last line's included, is kept as it is.
  if (std::ranges::all_of(split,
                          [](const lines::Line& l) { return l.ending == lines::Break::CrLf; })) {
    text_ = text;
    return;
  }
  Clear();
  // "a\nb" comes out as "a\r\nb\r\n".
  for (const lines::Line& line : split)
    Add(QByteArrayView(line.text.data(), static_cast<qsizetype>(line.text.size())));
}

}  // namespace platform
