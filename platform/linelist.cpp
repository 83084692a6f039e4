#include "platform/linelist.h"

#include "platform/errors.h"
#include "platform/memo.h"

namespace platform {

void LineList::CheckCapacity(qsizetype bytes) const {
  if (bytes > Memo::kCapacity)
    throw CapacityError("The text is larger than the line list can hold.");
}

QByteArrayView LineList::operator[](int index) const {
  const qsizetype start = starts_[index];
  const qsizetype end = (index + 1 < Count() ? starts_[index + 1] : text_.size()) - 2;
  return QByteArrayView(text_.constData() + start, end - start);
}

void LineList::Clear() {
  text_.clear();
  starts_.clear();
}

void LineList::Add(QByteArrayView line) {
  CheckCapacity(text_.size() + line.size() + 2);
  starts_.push_back(text_.size());
  text_.append(line);
  text_.append("\r\n", 2);
}

void LineList::Assign(const QList<QByteArray>& lines) {
  qsizetype total = 0;
  for (const QByteArray& l : lines) total += l.size() + 2;
  CheckCapacity(total);
  Clear();
  text_.reserve(total);
  starts_.reserve(lines.size());
  for (const QByteArray& l : lines) Add(l);
}

void LineList::SetText(const QByteArray& text) {
  const char* p = text.constData();
  const qsizetype n = text.size();
  CheckCapacity(n);
  Clear();
  // Text whose every break is CR LF, the last line's included, is kept as it is.
  starts_.reserve(static_cast<size_t>(n / 32));
  qsizetype start = 0;
  bool uniform = true;
  for (qsizetype i = 0; i < n; ++i) {
    if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') {
      starts_.push_back(start);
      start = ++i + 1;
    } else if (p[i] == '\r' || p[i] == '\n') {
      uniform = false;
      break;
    }
  }
  if (uniform && start == n) {
    text_ = text;
    return;
  }
  Clear();
  start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    if (p[i] != '\r' && p[i] != '\n') continue;
    Add(QByteArrayView(p + start, i - start));
    if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < n) Add(QByteArrayView(p + start, n - start));
}

}  // namespace platform
