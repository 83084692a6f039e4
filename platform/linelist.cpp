#include "platform/linelist.h"

#include "platform/errors.h"
#include "platform/memo.h"

namespace platform {

void LineList::Grow(qsizetype bytes) {
  if (size_ + bytes > Memo::kCapacity)
    throw CapacityError("The text is larger than the line list can hold.");
  size_ += bytes;
}

void LineList::Clear() {
  lines_.clear();
  size_ = 0;
}

void LineList::Add(const QByteArray& line) {
  Grow(line.size() + 2);
  lines_.append(line);
}

void LineList::Assign(QList<QByteArray> lines) {
  qsizetype total = 0;
  for (const QByteArray& l : lines) total += l.size() + 2;
  if (total > Memo::kCapacity) throw CapacityError("The text is larger than the line list can hold.");
  lines_ = std::move(lines);
  size_ = total;
}

void LineList::SetText(const QByteArray& text) {
  QList<QByteArray> lines;
  const char* p = text.constData();
  const qsizetype n = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    if (p[i] != '\r' && p[i] != '\n') continue;
    lines.append(QByteArray(p + start, i - start));
    if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.append(QByteArray(p + start, n - start));
  Assign(std::move(lines));
}

QByteArray LineList::Text() const {
  QByteArray out;
  out.reserve(size_);
  for (const QByteArray& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

}  // namespace platform
