// The view's rows and scrolling: rows of the text as displayed, the scroll bars, the caret kept
// in view. While wrapped, the rows are counted in blocks of lines: a block's rows are estimated
// from its bytes until the view reaches it and counts it line by line (a laid-out line's rows as
// laid out, another's estimated from its length), so that the vertical scroll bar counts rows.
#include <algorithm>
#include <cmath>

#include <QScrollBar>

#include "platform/textview.h"

namespace platform {

using Offset = TextView::Offset;

// ---------------------------------------------------------------------------------------------
// Rows

TextView::Row TextView::RowOf(Offset offset) const {
  offset = table_.Snapped(offset);
  const Offset line = table_.LineOf(offset);
  if (!wrap_) return {line, 0, 0};
  LineLayout& l = Layout(line);
  const int column = int(offset - LineStart(line));
  const int k = ChunkOf(l, column);
  QTextLayout& layout = ChunkLayout(l, k);
  const int at = column - l.chunks[std::size_t(k)].start;
  int sub = 0;
  for (int i = 1; i < layout.lineCount(); ++i)
    if (layout.lineAt(i).textStart() <= at) sub = i;
  return {line, k, sub};
}

bool TextView::NextRow(Row& row) const {
  if (wrap_) {
    LineLayout& l = Layout(row.line);
    if (row.sub + 1 < l.chunks[std::size_t(row.chunk)].rows) {
      ++row.sub;
      return true;
    }
    if (row.chunk + 1 < int(l.chunks.size())) {
      ++row.chunk;
      row.sub = 0;
      return true;
    }
  }
  if (row.line + 1 >= LineCount()) return false;
  row = {row.line + 1, 0, 0};
  return true;
}

bool TextView::PreviousRow(Row& row) const {
  if (wrap_) {
    if (row.sub > 0) {
      --row.sub;
      return true;
    }
    if (row.chunk > 0) {
      --row.chunk;
      LineLayout& l = Layout(row.line);
      ChunkLayout(l, row.chunk);
      row.sub = l.chunks[std::size_t(row.chunk)].rows - 1;
      return true;
    }
  }
  if (row.line == 0) return false;
  row = {row.line - 1, 0, 0};
  if (wrap_) {
    LineLayout& l = Layout(row.line);
    row.chunk = int(l.chunks.size()) - 1;
    ChunkLayout(l, row.chunk);
    row.sub = l.chunks.back().rows - 1;
  }
  return true;
}

QTextLine TextView::RowLine(LineLayout& line, const Row& row) const {
  QTextLayout& layout = ChunkLayout(line, row.chunk);
  // A row counted from an estimate may be past the chunk's last.
  return layout.lineAt(std::clamp(row.sub, 0, std::max(0, layout.lineCount() - 1)));
}

Offset TextView::RowStart(const Row& row) const {
  const Offset start = LineStart(row.line);
  if (!wrap_) return start;
  LineLayout& l = Layout(row.line);
  const Chunk& c = l.chunks[std::size_t(row.chunk)];
  return start + c.start + RowLine(l, row).textStart();
}

Offset TextView::RowEnd(const Row& row) const {
  const Offset start = LineStart(row.line);
  if (!wrap_) return start + LineLength(row.line);
  LineLayout& l = Layout(row.line);
  const Chunk& c = l.chunks[std::size_t(row.chunk)];
  const QTextLine tl = RowLine(l, row);
  int end = c.start + tl.textStart() + tl.textLength();
  // A wrapped row ends before the space where it wraps, so that the caret stays on it.
  const bool lastRow = row.chunk + 1 == int(l.chunks.size()) && row.sub + 1 == c.rows;
  if (!lastRow && end > 0 && CharAt(l, end - 1).isSpace()) --end;
  return start + end;
}

Offset TextView::OffsetInRow(const Row& row, qreal docX) const {
  LineLayout& l = Layout(row.line);
  const Offset start = LineStart(row.line);
  int k = row.chunk;
  if (!wrap_) {
    // The chunk under x, or the nearest one at either end.
    const int n = int(l.chunks.size());
    const std::vector<qreal> xs = ChunkXs(l);
    k = rtlReading_ ? n - 1 : 0;
    for (int i = 0; i < n; ++i) {
      const qreal x = xs[std::size_t(i)];
      if (docX >= x && docX < x + l.chunks[std::size_t(i)].width) {
        k = i;
        break;
      }
      if (docX >= x + l.chunks[std::size_t(i)].width) k = rtlReading_ ? std::min(k, i) : i;
    }
  }
  const QTextLine tl = wrap_ ? RowLine(l, row) : ChunkLayout(l, k).lineAt(0);
  const int at = tl.xToCursor(docX - ChunkX(l, k), QTextLine::CursorBetweenCharacters);
  return start + l.chunks[std::size_t(k)].start + at;
}

qreal TextView::DocXOf(Offset offset) const {
  offset = table_.Snapped(offset);
  const Offset line = table_.LineOf(offset);
  LineLayout& l = Layout(line);
  const int column = int(offset - LineStart(line));
  const int k = ChunkOf(l, column);
  QTextLayout& layout = ChunkLayout(l, k);
  const int at = column - l.chunks[std::size_t(k)].start;
  QTextLine tl = layout.lineAt(0);
  for (int i = 1; i < layout.lineCount(); ++i)
    if (layout.lineAt(i).textStart() <= at) tl = layout.lineAt(i);
  return ChunkX(l, k) + tl.cursorToX(at);
}

qreal TextView::RowY(const Row& row) const {
  if (!wrap_) return kMargin + qreal(row.line - topLine_) * rowHeight_;
  // Counted from the top row, as far as the viewport and a screen more.
  const int limit = RowsFit() + 2;
  Row r = TopRow();
  int rows = 0;
  const auto before = [](const Row& a, const Row& b) {
    return a.line != b.line ? a.line < b.line
                            : (a.chunk != b.chunk ? a.chunk < b.chunk : a.sub < b.sub);
  };
  if (before(row, r)) {
    while (before(row, r) && rows > -limit && PreviousRow(r)) --rows;
    if (before(row, r)) return -1e9;
  } else {
    while (before(r, row) && rows < 2 * limit && NextRow(r)) ++rows;
    if (before(r, row)) return 1e9;
  }
  return kMargin + rows * rowHeight_;
}

TextView::Row TextView::TopRow() const {
  if (!wrap_ || topSub_ == 0) return {topLine_, 0, 0};
  // topSub_ counts the rows of every chunk above.
  LineLayout& l = Layout(topLine_);
  int sub = topSub_;
  for (int k = 0; k < int(l.chunks.size()); ++k) {
    const int rows = l.chunks[std::size_t(k)].rows;
    if (sub < rows) return {topLine_, k, sub};
    sub -= rows;
  }
  return {topLine_, int(l.chunks.size()) - 1, l.chunks.back().rows - 1};
}

TextView::Row TextView::RowAtY(qreal y) const {
  int n = int(std::floor((y - kMargin) / rowHeight_));
  if (!wrap_) return {std::clamp<Offset>(topLine_ + n, 0, LineCount() - 1), 0, 0};
  Row r = TopRow();
  while (n > 0 && NextRow(r)) --n;
  while (n < 0 && PreviousRow(r)) ++n;
  return r;
}

void TextView::ScrollToRow(const Row& top) {
  topLine_ = top.line;
  topSub_ = 0;
  if (wrap_) {
    LineLayout& l = Layout(top.line);
    for (int k = 0; k < top.chunk; ++k) topSub_ += l.chunks[std::size_t(k)].rows;
    topSub_ += top.sub;
  }
  UpdateScrollBars();
  viewport()->update();
}

Offset TextView::MaxTopLine() const { return std::max<Offset>(0, LineCount() - RowsFit()); }

// ---------------------------------------------------------------------------------------------
// Wrapped rows in blocks

Offset TextView::EstimatedRows(Offset line) const {
  const qreal width = LineLength(line) * QFontMetricsF(drawFont_).averageCharWidth();
  return std::max<Offset>(1, Offset(std::ceil(width / WrapWidth())));
}

Offset TextView::LineRows(Offset line) const {
  const auto it = cache_.find(line);
  return it != cache_.end() ? it->second.first->rows : EstimatedRows(line);
}

void TextView::ResetBlocks(Offset fromLine) const {
  const auto count = std::size_t((LineCount() + kBlockLines - 1) / kBlockLines);
  const std::size_t from = std::min(blocks_.size(), std::size_t(fromLine / kBlockLines));
  blocks_.resize(count);
  for (std::size_t b = from; b < count; ++b) {
    const Offset first = Offset(b) * kBlockLines;
    const Offset end = std::min(LineCount(), first + kBlockLines);
    const Offset bytes = (end < LineCount() ? LineStart(end) : table_.Size()) - LineStart(first);
    blocks_[b] = {end - first, bytes, 0, false};
  }
  blockStarts_.clear();
}

const TextView::Block& TextView::CountedBlock(std::size_t block) const {
  Block& b = blocks_[block];
  if (!b.counted) {
    const Offset first = Offset(block) * kBlockLines;
    b.rows = 0;
    for (Offset line = first; line < first + b.lines; ++line) b.rows += LineRows(line);
    b.counted = true;
    blockStarts_.clear();
  }
  return b;
}

void TextView::LineRowsChanged(Offset line, Offset delta) const {
  const auto b = std::size_t(line / kBlockLines);
  if (b < blocks_.size() && blocks_[b].counted && delta != 0) {
    blocks_[b].rows += delta;
    blockStarts_.clear();
  }
}

Offset TextView::TotalRows() const {
  const auto count = std::size_t((LineCount() + kBlockLines - 1) / kBlockLines);
  if (blocks_.size() != count) ResetBlocks(Offset(std::min(blocks_.size(), count)) * kBlockLines);
  if (blockStarts_.size() != blocks_.size() + 1) {
    // A block not yet counted has the rows a byte of the counted ones have, or a row a line and
    // a row more for every width of the editor while none is.
    Offset countedRows = 0, countedBytes = 0;
    for (const Block& b : blocks_) {
      if (!b.counted) continue;
      countedRows += b.rows;
      countedBytes += b.bytes;
    }
    const qreal perWidth = QFontMetricsF(drawFont_).averageCharWidth() / WrapWidth();
    const auto estimate = [&](const Block& b) {
      if (countedBytes > 0)
        return std::max(b.lines, Offset(qreal(b.bytes) * countedRows / countedBytes));
      return b.lines + Offset(qreal(b.bytes - 2 * b.lines) * perWidth);
    };
    blockStarts_.resize(blocks_.size() + 1);
    Offset rows = 0;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      blockStarts_[b] = rows;
      rows += blocks_[b].counted ? blocks_[b].rows : estimate(blocks_[b]);
    }
    blockStarts_.back() = rows;
  }
  return blockStarts_.back();
}

Offset TextView::RowIndexOf(Offset line, Offset sub) const {
  const auto b = std::size_t(line / kBlockLines);
  TotalRows();
  CountedBlock(b);
  TotalRows();  // the block's count may have moved the ones after it
  Offset index = blockStarts_[b] + sub;
  for (Offset l = Offset(b) * kBlockLines; l < line; ++l) index += LineRows(l);
  return index;
}

void TextView::SetTopRowIndex(Offset index) {
  for (int pass = 0; pass < 2; ++pass) {
    TotalRows();
    auto b = std::size_t(std::upper_bound(blockStarts_.begin(), blockStarts_.end() - 1, index) -
                         blockStarts_.begin());
    b = b > 0 ? b - 1 : 0;
    CountedBlock(b);
    TotalRows();
    Offset rest = std::max<Offset>(0, index - blockStarts_[b]);
    for (Offset line = Offset(b) * kBlockLines; line < LineCount(); ++line) {
      // Counted as laid out: the top line's rows are exact.
      const Offset rows = Layout(line).rows;
      if (rest < rows || line + 1 == LineCount()) {
        topLine_ = line;
        topSub_ = int(std::min(rest, rows - 1));
        break;
      }
      rest -= rows;
    }
    // Counting may have shortened the text: the top row no lower than the last screen's.
    const Offset last = std::max<Offset>(0, TotalRows() - RowsFit());
    if (index <= last) return;
    index = last;
  }
}

void TextView::UpdateScrollBars() const {
  settingScroll_ = true;
  QScrollBar* v = verticalScrollBar();
  // Lines without wrap; rows, counted or estimated, while wrapped.
  if (wrap_ && LineCount() > 0) {
    TotalRows();
    CountedBlock(blocks_.size() - 1);  // the end of the range exact
  }
  const Offset last = wrap_ ? std::max<Offset>(0, TotalRows() - RowsFit()) : MaxTopLine();
  const Offset max = std::min<Offset>(last, std::numeric_limits<int>::max());
  const Offset top = wrap_ ? RowIndexOf(topLine_, topSub_) : topLine_;
  v->setRange(0, int(max));
  v->setPageStep(RowsFit());
  // The top row is the caret's business while the range allows it.
  v->setValue(int(std::min(top, max)));
  QScrollBar* h = horizontalScrollBar();
  if (wrap_) {
    h->setRange(0, 0);
  } else {
    const qreal box = BoxWidth();
    const int range = std::max(0, int(std::ceil(box + 2 * kMargin + 1)) - viewport()->width());
    // Right-aligned text grows to the left: the view keeps its distance from the right edge,
    // shown from its right end at first.
    const int fromRight = boxWidthShown_ < 0 ? 0 : h->maximum() - ScrolledX();
    const int scrolled = ScrolledX();
    h->setRange(0, range);
    h->setPageStep(viewport()->width());
    SetScrolledX(rightAligned_ && box != boxWidthShown_ ? range - fromRight : scrolled);
    boxWidthShown_ = box;
  }
  settingScroll_ = false;
}

void TextView::scrollContentsBy(int, int) {
  if (!settingScroll_) {
    const Offset value = verticalScrollBar()->value();
    if (wrap_) {
      if (value != RowIndexOf(topLine_, topSub_)) SetTopRowIndex(value);
    } else if (value != topLine_) {
      topLine_ = std::min<Offset>(value, LineCount() - 1);
      topSub_ = 0;
    }
  }
  viewport()->update();
}

void TextView::EnsureCaretVisible() {
  const Row caret = RowOf(caret_);
  const int fit = RowsFit();
  const qreal y = RowY(caret);
  if (y < kMargin) {
    ScrollToRow(caret);
  } else if (y + rowHeight_ > kMargin + fit * rowHeight_) {
    Row top = caret;
    for (int i = 1; i < fit && PreviousRow(top);) ++i;
    ScrollToRow(top);
  } else {
    UpdateScrollBars();
  }
  if (!wrap_) {
    const qreal x = DocXOf(caret_);
    UpdateScrollBars();  // the caret's line may have widened the text
    const int width = viewport()->width() - 2 * kMargin;
    if (x < ScrolledX())
      SetScrolledX(int(std::floor(x)));
    else if (x + 1 > ScrolledX() + width)
      SetScrolledX(int(std::ceil(x + 1 - width)));
  }
  viewport()->update();
}

}  // namespace platform
