// The editor's text as bytes: the image kept current through every change, and placing a whole
// text.
#include <algorithm>
#include <cstring>
#include <string_view>

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/codepage.h"
#include "platform/memo.h"
#include "platform/memo_edit.h"
#include "platform/textcodec.h"

namespace platform {

QByteArray Memo::Text() const { return TextImage(); }

const QByteArray& Memo::TextImage() const {
  CloseGap();
  // A change the document did not report would show in the length: the image is then rebuilt.
  if (image_.size() != TextLength()) RebuildImage();
  return image_;
}

void Memo::MoveGap(qsizetype at) {
  if (gapSize_ > 0 && at != gapAt_) {
    char* data = image_.data();
    if (at < gapAt_)
      std::memmove(data + at + gapSize_, data + at, gapAt_ - at);
    else
      std::memmove(data + gapAt_, data + gapAt_ + gapSize_, at - gapAt_);
  }
  gapAt_ = at;
}

void Memo::CloseGap() const {
  if (gapSize_ == 0) return;
  char* data = image_.data();
  std::memmove(data + gapAt_, data + gapAt_ + gapSize_, image_.size() - gapAt_ - gapSize_);
  image_.resize(image_.size() - gapSize_);
  gapSize_ = 0;
}

void Memo::RebuildImage() const {
  // Blocks are separated by U+2029, one fewer than there are blocks: the size is known exactly,
  // which spares touching a buffer twice as large.
  const QString raw = edit_->document()->toRawText();
  image_ = EncodeText(raw, raw.size() + edit_->document()->blockCount() - 1);
  gapSize_ = 0;
  imageBreaks_ = edit_->document()->blockCount() - 1;
}

// The document changed from `position` on: `removed` characters gave way to `added`. A block's
// separator is one character and two bytes, so a position's byte offset is the position plus the
// separators before it (its block number). Qt may count the final block's end in either length,
// or report a range whose text is unchanged (a format change): the range is clamped to the text
// and whatever it holds is encoded afresh.
void Memo::ApplyChange(int position, int removed, int added) {
  if (settingText_) return;
  const QTextDocument* doc = edit_->document();
  const qsizetype newChars = doc->characterCount() - 1, newBreaks = doc->blockCount() - 1;
  const qsizetype oldSize = image_.size() - gapSize_;
  const qsizetype oldChars = oldSize - imageBreaks_;
  const qsizetype growth = newChars - oldChars;
  const qsizetype from = position;
  if (from < 0 || from > std::min(oldChars, newChars)) return RebuildImage();
  // The changed range, in the old text and in the new: the wider of the two reports.
  const qsizetype oldEnd = std::clamp(
      std::max(std::min(from + removed, oldChars), std::min(from + added, newChars) - growth), from,
      oldChars);
  const qsizetype newEnd = oldEnd + growth;
  if (newEnd < from || newEnd > newChars) return RebuildImage();
  const qsizetype breaksBefore = doc->findBlock(static_cast<int>(from)).blockNumber();
  const qsizetype breaksBeforeEnd = doc->findBlock(static_cast<int>(newEnd)).blockNumber();
  const qsizetype startByte = from + breaksBefore;
  // The separators after the range are the same in the old text as in the new.
  const qsizetype oldEndByte = oldEnd + imageBreaks_ - (newBreaks - breaksBeforeEnd);
  if (breaksBefore < 0 || breaksBeforeEnd < breaksBefore || oldEndByte < startByte ||
      oldEndByte > oldSize)
    return RebuildImage();

  QTextCursor range(edit_->document());
  range.setPosition(static_cast<int>(from));
  range.setPosition(static_cast<int>(newEnd), QTextCursor::KeepAnchor);
  const QString text = range.selectedText();
  const qsizetype addedBytes = text.size() + (breaksBeforeEnd - breaksBefore);
  const QByteArray bytes = EncodeText(text, addedBytes);
  if (bytes.size() != addedBytes) return RebuildImage();

  const qsizetype removedBytes = oldEndByte - startByte;
  imageBreaks_ = newBreaks;
  const bool beforeGap = oldEndByte <= gapAt_, afterGap = startByte >= gapAt_;
  if (removedBytes == addedBytes && (beforeGap || afterGap) &&
      std::memcmp(image_.constData() + startByte + (beforeGap ? 0 : gapSize_), bytes.constData(),
                  addedBytes) == 0)
    return;  // nothing but formats changed
  // The removed bytes join the gap, the added ones fill it from its start.
  MoveGap(startByte);
  gapSize_ += removedBytes;
  if (addedBytes > gapSize_) {
    // The gap grows by at least kGap: the bytes after it move once for many keys typed.
    const qsizetype extra = addedBytes - gapSize_ + kGap;
    const qsizetype size = image_.size() + extra;
    if (size > image_.capacity()) image_.reserve(size + size / 8);
    image_.resize(size);
    char* data = image_.data();
    const qsizetype after = gapAt_ + gapSize_;
    std::memmove(data + after + extra, data + after, size - extra - after);
    gapSize_ += extra;
  }
  std::memcpy(image_.data() + gapAt_, bytes.constData(), addedBytes);
  gapAt_ += addedBytes;
  gapSize_ -= addedBytes;
  if (image_.size() - gapSize_ != newChars + newBreaks) RebuildImage();
}

void Memo::SetText(const QByteArray& bytes, bool lfBreaksOnly) {
  PlaceText(bytes, TextToPlace(bytes, lfBreaksOnly), lfBreaksOnly);
}

QString Memo::TextToPlace(const QByteArray& bytes, bool lfBreaksOnly) const {
  CheckCapacity(bytes.size());  // lone CR and LF only grow the text
  QString text = DecodeText(bytes, lfBreaksOnly);
  if (bytes.size() > capacity_ / 2) CheckCapacity(HeldLength(text));
  return text;
}

void Memo::PlaceText(const QByteArray& bytes, const QString& text, bool lfBreaksOnly) {
  // The image is the bytes themselves when their breaks are CR LF already.
  const std::string_view in(bytes.constData(), static_cast<size_t>(bytes.size()));
  const auto heldSize = static_cast<qsizetype>(codepage::HeldSize(in, lfBreaksOnly));
  QByteArray held;
  if (heldSize != bytes.size()) {
    held = QByteArray(heldSize, Qt::Uninitialized);
    codepage::HeldBytes(in, lfBreaksOnly, held.data());
  } else {
    held = bytes;
    if (!held.data_ptr().isMutable()) held.detach();  // bytes the caller owns (fromRawData)
  }
  {
    const QScopedValueRollback<bool> own(settingText_, true);
    image_ = QByteArray();  // its memory goes before the new document's is taken
    imageBreaks_ = gapSize_ = 0;
    edit_->setPlainText(text);
  }
  image_ = std::move(held);
  imageBreaks_ = edit_->document()->blockCount() - 1;
  if (image_.size() != TextLength()) RebuildImage();
}

}  // namespace platform
