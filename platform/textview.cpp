// The view's text, its layouts and its painting.
#include "platform/textview.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QAccessible>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleHints>

#include "platform/codepage.h"
#include "platform/memo.h"

namespace platform {

namespace {

// Wide enough for any chunk: a line that is not wrapped is measured at its natural width.
constexpr qreal kUnbounded = 1e7;

// Whether a held byte stands for a point (a mark drawn with the letter before it).
bool IsMarkByte(char b) {
  // Built once, on the first call, since it is asked byte by byte wherever chunks are cut or
  // patched.
  static const std::array<bool, 256> marks = [] {
    std::array<bool, 256> m{};
    for (int i = 0; i < 256; ++i) m[std::size_t(i)] = QChar(codepage::ToUnicode(uchar(i))).isMark();
    return m;
  }();
  return marks[uchar(b)];
}

// The string is made with room for one UTF-16 unit per byte, filled in place and cut to the count
// DecodeHeld returns. CharAt and LineSlice use byte columns as indices into the result.
QString Decode(std::string_view bytes) {
  QString s(qsizetype(bytes.size()), Qt::Uninitialized);
  s.truncate(qsizetype(codepage::DecodeHeld(bytes, reinterpret_cast<char16_t*>(s.data()))));
  return s;
}

}  // namespace

using Offset = TextView::Offset;

// The handler holds a bare `this`, so the destructor takes it off again. SetDrawFont comes before
// any layout is asked for, because it sets `rowHeight_`, which the row arithmetic divides and
// multiplies by.
TextView::TextView(Memo& memo) : QAbstractScrollArea(&memo), memo_(memo) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAcceptDrops(true);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(1);
  table_.SetChangeHandler(
      [this](Offset at, Offset removed, Offset added) { TextChanged(at, removed, added); });
  SetDrawFont(font());
  InstallAccessible();
}

TextView::~TextView() { table_.SetChangeHandler({}); }

// The table gets a view into the bytes together with the shared owner of them; `loaded_` shares
// the same data without a copy. The revision noted here tells later whether the table has moved on
// from `loaded_`. Layouts of the old text go before the scroll bars are worked out.
void TextView::Load(const QByteArray& held) {
  auto owner = std::make_shared<QByteArray>(held);
  table_.Load(owner, std::string_view(owner->constData(), std::size_t(owner->size())));
  loaded_ = held;
  loadedRevision_ = table_.Revision();
  caret_ = anchor_ = 0;
  goalX_ = -1;
  topLine_ = 0;
  topSub_ = 0;
  widest_ = 0;
  boxWidthShown_ = -1;
  DropAllLayouts();
  SetScrolledX(0);
  UpdateScrollBars();
}

// ---------------------------------------------------------------------------------------------
// Changes

void TextView::TextChanged(Offset at, Offset removed, Offset added) {
  // The table already holds the new text here, while `breaks_`, the layouts and the caret still
  // describe the old one. What lies before `at` has not changed, so the line number found is good
  // for both.
  const Offset line = table_.LineOf(at);
  const Offset breaks = table_.Breaks();
  const Offset addedBreaks = table_.LineOf(at + added) - line;
  // Worked out from the totals, as the removed text is gone: with 10 breaks before, 9 now and 1 in
  // the added text, 10 - 9 + 1 = 2 were removed.
  const Offset removedBreaks = breaks_ - breaks + addedBreaks;
  // Size() + removed - added is the size before the edit. An edit that took out the whole text, or
  // that went into an empty one, is therefore treated like a change of breaks and never patched.
  if (addedBreaks == 0 && removedBreaks == 0 && removed != table_.Size() + removed - added) {
    if (auto it = cache_.find(line);
        it != cache_.end() && !Patch(*it->second.first, at, at - LineStart(line), removed, added)) {
      // The list entry goes first: its iterator is kept in the map entry that the next line
      // destroys.
      lru_.erase(it->second.second);
      cache_.erase(it);
    }
  } else {
    // With breaks added or removed the following lines have new numbers, so their layouts cannot
    // be kept under the old ones.
    DropLayouts(line);
  }
  breaks_ = breaks;
  if (wrap_) {
    // The line's block counted again with the line as it is now.
    if (const auto b = std::size_t(line / kBlockLines); b < blocks_.size()) {
      blocks_[b].counted = false;
      CountedBlock(b);
    }
  }
  if (placing_) {
    // An edit of the view's own: the caret after what it put in, before anyone is told.
    caret_ = anchor_ = at + added;
    goalX_ = -1;
  } else {
    // A change that did not come from the view leaves the caret and anchor where they were, only
    // brought back inside a text that may now be shorter.
    caret_ = table_.Snapped(std::min(caret_, table_.Size()));
    anchor_ = table_.Snapped(std::min(anchor_, table_.Size()));
  }
  // Lines may have gone; the top line is brought into range before the scroll bars are set from
  // it.
  topLine_ = std::min(topLine_, LineCount() - 1);
  UpdateScrollBars();
  viewport()->update();
  memo_.image_ = QByteArray();  // its memory goes at once
  // The listeners come last, when caret, layouts and scroll bars all agree with the new text.
  NotifyChange(at, added);
  emit memo_.Changed();
}

void TextView::Select(Offset anchor, Offset caret) {
  table_.EndGroup();
  anchor_ = table_.Snapped(anchor);
  caret_ = table_.Snapped(caret);
  goalX_ = -1;
  ResetBlink();
  viewport()->update();
  Notify();
}

// Runs an edit with `placing_` set, so that TextChanged, called from within it, puts the caret
// after the new text. The flag is restored on an exception as well. The text about to go is read
// beforehand, as it cannot be had afterwards, and only when accessibility is in use.
void TextView::Place(Offset from, Offset to, const std::function<void()>& edit) {
  if (QAccessible::isActive()) removedText_ = ShownRange(from, to);
  {
    const QScopedValueRollback<bool> placing(placing_, true);
    try {
      edit();
    } catch (...) {
      removedText_.clear();  // refused: nothing was removed
      throw;
    }
  }
  EnsureCaretVisible();
  ResetBlink();
  Notify();
}

// With an empty selection both ends are the same and this is a plain insertion at the caret.
void TextView::ReplaceSelection(std::string_view held, PieceTable::Edit edit) {
  Place(SelFrom(), SelTo(), [&] { table_.Replace(SelFrom(), SelTo(), held, edit); });
}

void TextView::ReplaceEach(Offset from, Offset to, Offset length, std::string_view held,
                           const std::function<Offset()>& next, Offset maxSize) {
  Place(from, to, [&] { table_.ReplaceEach(from, to, length, held, next, maxSize); });
}

// `placing_` makes TextChanged leave the caret after the text that came back, as for an edit of
// the view's own. The view scrolls only if the table had something to undo.
void TextView::Undo() {
  table_.EndGroup();
  const QScopedValueRollback<bool> placing(placing_, true);
  if (table_.Undo()) EnsureCaretVisible();
  Notify();
}

void TextView::Redo() {
  table_.EndGroup();
  const QScopedValueRollback<bool> placing(placing_, true);
  if (table_.Redo()) EnsureCaretVisible();
  Notify();
}

// ---------------------------------------------------------------------------------------------
// Layouts

bool TextView::Patch(LineLayout& line, Offset at, Offset column, Offset removed,
                     Offset added) const {
  // A short line is laid out afresh; a long one has the chunk that changed laid out again.
  if (line.chunks.size() < 4) return false;
  int k = ChunkOf(line, int(column));
  // Text put in at a chunk's start goes to the end of the chunk before, with the letter it may
  // point.
  if (k > 0 && removed == 0 && column == line.chunks[std::size_t(k)].start) --k;
  Chunk& c = line.chunks[std::size_t(k)];
  // Every refusal comes before the first change to the line, so a false return leaves it as it
  // was. The removed stretch must lie within this one chunk: a deletion reaching into the next is
  // refused.
  const int delta = int(added - removed);
  // A chunk grown past twice its size is cut again; one that starts with a point, too.
  if (column + removed > c.start + c.length || c.length + delta > 2 * kChunk) return false;
  // The line's start, from the column the caller measured. The byte looked at next is that of the
  // new text; a chunk emptied by the edit has no first byte to ask about.
  const Offset start = at - column;
  if (k > 0 && c.length + delta > 0 && IsMarkByte(table_.At(start + c.start))) return false;
  // A chunk not decoded yet needs no patch: ChunkText will read the new bytes from the table.
  if (c.decoded)
    c.text.replace(qsizetype(column - c.start), qsizetype(removed),
                   Decode(table_.Bytes(at, at + added)));
  c.length += delta;
  c.layout.reset();
  // An estimate again, until ChunkLayout measures the chunk.
  c.width = c.length * QFontMetricsF(drawFont_).averageCharWidth();
  // Wrapped, the chunk is laid out at once so that the line's row count is right for the blocks
  // and the scroll bar.
  if (wrap_) ChunkLayout(line, k);
  // The later chunks only slide along. Their texts and layouts count from their own start and stay
  // valid.
  for (std::size_t i = std::size_t(k) + 1; i < line.chunks.size(); ++i)
    line.chunks[i].start += delta;
  return true;
}

QString TextView::ShownRange(Offset from, Offset to) const {
  return Decode(table_.Bytes(table_.Snapped(from), table_.Snapped(to)));
}

QTextOption TextView::LayoutOption() const {
  QTextOption option;
  option.setTextDirection(rtlReading_ ? Qt::RightToLeft : Qt::LeftToRight);
  // Absolute: Qt would mirror a plain left or right alignment in a right-to-left paragraph. A
  // line that is not wrapped is placed by the view itself.
  option.setAlignment(Qt::AlignAbsolute |
                      (wrap_ && rightAligned_ ? Qt::AlignRight : Qt::AlignLeft));
  option.setWrapMode(wrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  return option;
}

// At least 1, as Layout divides by it to estimate rows.
qreal TextView::WrapWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

int TextView::RowsFit() const {
  return std::max(1, int((viewport()->height() - kMargin) / rowHeight_));
}

// Lines before `fromLine` keep their number and text, and so their layouts.
void TextView::DropLayouts(Offset fromLine) const {
  if (wrap_)
    ResetBlocks(fromLine);
  else
    blocks_.clear();
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->first >= fromLine) {
      lru_.erase(it->second.second);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

// Row counts depend on font and width as much as the layouts do, so the blocks go with them.
void TextView::DropAllLayouts() const {
  cache_.clear();
  lru_.clear();
  blocks_.clear();
  blockStarts_.clear();
}

// The line's layout, from the cache or made now, and marked as the latest used. Each is held by
// pointer, so the reference survives other insertions, but not the line's eviction after enough
// other lines have been asked for, nor a drop.
TextView::LineLayout& TextView::Layout(Offset line) const {
  if (auto it = cache_.find(line); it != cache_.end()) {
    // Splicing moves the list node itself, so the iterator stored in the map stays valid.
    lru_.splice(lru_.begin(), lru_, it->second.second);
    return *it->second.first;
  }
  auto layout = std::make_unique<LineLayout>();
  layout->number = line;
  // Chunks cut from the held bytes: their characters are decoded as they are laid out.
  const Offset lineStart = LineStart(line);
  const int n = int(LineLength(line));
  const qreal average = QFontMetricsF(drawFont_).averageCharWidth();
  layout->chunks.reserve(std::size_t(n / kChunk + 1));
  int start = 0;
  // The body runs once even for an empty line: a line has at least one chunk, which ChunkOf and
  // the painting rely on.
  do {
    int end = std::min(n, start + kChunk);
    // A chunk ends before a letter, never between a letter and its points.
    while (end < n && IsMarkByte(table_.At(lineStart + end))) ++end;
    // With points at columns kChunk and kChunk + 1, the first chunk ends at kChunk + 2 and the
    // next starts there.
    Chunk chunk;
    chunk.start = start;
    chunk.length = end - start;
    chunk.width = chunk.length * average;
    layout->chunks.push_back(std::move(chunk));
    start = end;
  } while (start < n);
  LineLayout& made = *layout;
  if (wrap_) {
    // Rows estimated from the chunks' lengths until each is laid out.
    made.rows = 0;
    for (Chunk& c : made.chunks) {
      // An estimated width of 1000 in a wrap width of 300 gives 4 rows; an empty chunk still takes
      // 1.
      c.rows = std::max(1, int(std::ceil(c.width / WrapWidth())));
      made.rows += c.rows;
    }
    // The line is not in the cache yet, so ChunkLayout corrects `made.rows` without telling the
    // block; the difference is reported once at the end.
    ChunkLayout(made, 0);
  }
  lru_.push_front(line);
  cache_.emplace(line, std::make_pair(std::move(layout), lru_.begin()));
  // The line just made is at the front, so the one used longest ago goes. Its block falls back to
  // the estimate: laid out at 5 rows and estimated at 3, it changes by -2.
  while (cache_.size() > kCachedLines) {
    const Offset gone = lru_.back();
    const auto it = cache_.find(gone);
    const Offset rows = it->second.first->rows;
    cache_.erase(it);
    lru_.pop_back();
    if (wrap_) LineRowsChanged(gone, EstimatedRows(gone) - rows);
  }
  // The block had counted the line by its estimate; only the difference is added.
  if (wrap_) LineRowsChanged(line, made.rows - EstimatedRows(line));
  return made;
}

// Decoded on first need from the table as it is now, so `start` and `length` must already be up to
// date with the text.
const QString& TextView::ChunkText(LineLayout& line, int chunk) const {
  Chunk& c = line.chunks[std::size_t(chunk)];
  if (!c.decoded) {
    const Offset at = LineStart(line.number) + c.start;
    c.text = Decode(table_.Bytes(at, at + c.length));
    c.decoded = true;
  }
  return c.text;
}

// The column must be below the line's length: at the line's end there is no character to return.
QChar TextView::CharAt(LineLayout& line, int column) const {
  const int k = ChunkOf(line, column);
  return ChunkText(line, k).at(column - line.chunks[std::size_t(k)].start);
}

// `to` is exclusive. With chunks starting at 0 and 100, columns 90 to 110 take ten characters from
// each.
QString TextView::LineSlice(LineLayout& line, int from, int to) const {
  QString slice;
  for (int k = ChunkOf(line, from); k < int(line.chunks.size()); ++k) {
    const Chunk& c = line.chunks[std::size_t(k)];
    if (c.start >= to) break;
    const int a = std::max(from, c.start), z = std::min(to, c.start + c.length);
    slice += QStringView(ChunkText(line, k)).mid(a - c.start, z - a);
  }
  return slice;
}

QTextLayout& TextView::ChunkLayout(LineLayout& line, int chunk) const {
  Chunk& c = line.chunks[std::size_t(chunk)];
  if (c.layout) return *c.layout;
  c.layout = std::make_unique<QTextLayout>(ChunkText(line, chunk), drawFont_, viewport());
  QTextLayout& layout = *c.layout;
  layout.setTextOption(LayoutOption());
  layout.setCacheEnabled(true);
  // The input method's text being composed, shown at the caret.
  if (!preedit_.isEmpty()) {
    const Offset column = caret_ - LineStart(line.number);
    // The line is checked first: for a caret on another line the column means nothing.
    if (table_.LineOf(caret_) == line.number && ChunkOf(line, int(column)) == chunk)
      layout.setPreeditArea(int(column) - c.start, preedit_);
  }
  layout.beginLayout();
  int rows = 0;
  for (QTextLine tl = layout.createLine(); tl.isValid(); tl = layout.createLine()) {
    tl.setLeadingIncluded(true);
    tl.setLineWidth(wrap_ ? WrapWidth() : kUnbounded);
    // Rows sit on a grid of `rowHeight_`, not at their own heights, so that counting rows is
    // enough to find a y.
    tl.setPosition(QPointF(0, rows * rowHeight_));
    ++rows;
  }
  layout.endLayout();
  // The measured rows replace the estimate: a chunk estimated at 4 rows that takes 3 changes the
  // line by -1.
  const int grown = std::max(1, rows) - c.rows;
  line.rows += grown;
  c.rows = std::max(1, rows);
  // Its block counts the line as laid out once it is among the layouts.
  if (wrap_ && cache_.count(line.number)) LineRowsChanged(line.number, grown);
  if (!wrap_) {
    c.width = layout.lineCount() > 0 ? layout.lineAt(0).naturalTextWidth() : 0;
    // Here `widest_` only grows, and the line's width may still hold estimates for chunks not laid
    // out.
    widest_ = std::max(widest_, LineWidth(line));
  }
  return layout;
}

int TextView::ChunkOf(const LineLayout& line, int column) const {
  // The first chunk whose successor starts past the column.
  const auto after = std::upper_bound(line.chunks.begin() + 1, line.chunks.end(), column,
                                      [](int c, const Chunk& chunk) { return c < chunk.start; });
  // The search skips the first chunk, so the result is never negative. With starts 0, 100 and 200,
  // column 100 gives chunk 1 and column 250 gives chunk 2.
  return int(after - line.chunks.begin()) - 1;
}

// ---------------------------------------------------------------------------------------------
// Horizontal geometry

qreal TextView::LineWidth(LineLayout& line) const {
  if (wrap_) return WrapWidth();
  qreal width = 0;
  for (const Chunk& c : line.chunks) width += c.width;
  return width;
}

// Unwrapped, the box is at least as wide as the window, so that short lines can still be aligned
// to its right edge.
qreal TextView::BoxWidth() const { return wrap_ ? WrapWidth() : std::max(WrapWidth(), widest_); }

qreal TextView::LineX(LineLayout& line) const {
  return !wrap_ && rightAligned_ ? BoxWidth() - LineWidth(line) : 0;
}

qreal TextView::ChunkX(LineLayout& line, int chunk) const {
  if (wrap_) return 0;
  qreal before = 0;
  for (int k = 0; k < chunk; ++k) before += line.chunks[std::size_t(k)].width;
  // Right to left, the first chunk is the rightmost.
  const qreal x =
      rtlReading_ ? LineWidth(line) - before - line.chunks[std::size_t(chunk)].width : before;
  // For widths 300, 200 and 100 read right to left, chunk 0 lies at 600 - 0 - 300 = 300 and chunk
  // 2 at 600 - 500 - 100 = 0.
  return LineX(line) + x;
}

// ChunkX for all chunks in one pass; asking it for each would add up the widths of a long line
// again and again.
std::vector<qreal> TextView::ChunkXs(LineLayout& line) const {
  std::vector<qreal> xs(line.chunks.size(), 0);
  if (wrap_) return xs;
  const qreal lineX = LineX(line), width = LineWidth(line);
  qreal before = 0;
  for (std::size_t k = 0; k < xs.size(); ++k) {
    const qreal w = line.chunks[k].width;
    xs[k] = lineX + (rtlReading_ ? width - before - w : before);
    before += w;
  }
  return xs;
}

qreal TextView::ToViewX(qreal docX) const { return kMargin + docX - ScrolledX(); }

// In a right-to-left window the horizontal scroll bar is mirrored: its value counts from the
// right.
int TextView::ScrolledX() const {
  const QScrollBar* h = horizontalScrollBar();
  return isRightToLeft() ? h->maximum() - h->value() : h->value();
}

void TextView::SetScrolledX(int x) const {
  QScrollBar* h = horizontalScrollBar();
  h->setValue(isRightToLeft() ? h->maximum() - x : x);
}

// ---------------------------------------------------------------------------------------------
// Caret rectangles and points

QRect TextView::CaretRectAt(Offset offset) const {
  const Row row = RowOf(offset);
  const qreal y = RowY(row);
  const qreal x = ToViewX(DocXOf(offset));
  return QRect(int(std::floor(x)), int(std::floor(y)), 1, int(std::ceil(rowHeight_)));
}

Offset TextView::OffsetAt(QPointF point) const {
  const Row row = RowAtY(point.y());
  // The reverse of ToViewX.
  const qreal docX = point.x() - kMargin + ScrolledX();
  return table_.Snapped(OffsetInRow(row, docX));
}

// ---------------------------------------------------------------------------------------------
// Painting

void TextView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect clip = event->rect();
  const QPalette& pal = palette();
  painter.setPen(pal.color(QPalette::Text));
  QTextCharFormat selected;
  selected.setBackground(pal.brush(QPalette::Highlight));
  selected.setForeground(pal.brush(QPalette::HighlightedText));
  const bool caretDrawn = caretShown_ && blinkOn_ && hasFocus() && preedit_.isEmpty();
  // Laying out chunks below can raise `widest_`; the width is kept to notice that at the end.
  const qreal boxBefore = BoxWidth();

  Row row = RowAtY(std::max(clip.top(), kMargin));
  row.sub = 0;  // a wrapped chunk is drawn whole
  qreal y = RowY(row);
  while (y < clip.bottom() + 1) {
    LineLayout& l = Layout(row.line);
    const Offset start = LineStart(row.line);
    const Offset length = l.Length();
    const bool lastLine = row.line + 1 == LineCount();
    // The selection within the line; a selected break is drawn as one more character.
    const Offset from = std::clamp<Offset>(SelFrom() - start, 0, length + 1);
    // In a line of 10 characters selected from column 4 into the next line, this gives 4 to 11; on
    // the last line, which has no break, it stops at 10.
    const Offset to = std::clamp<Offset>(SelTo() - start, 0, length + (lastLine ? 0 : 1));
    const int caretColumn = caret_ >= start && caret_ <= start + length ? int(caret_ - start) : -1;
    const int caretChunk = caretColumn >= 0 ? ChunkOf(l, caretColumn) : -1;
    const int first = wrap_ ? row.chunk : 0;
    const int last = wrap_ ? row.chunk : int(l.chunks.size()) - 1;
    // The chunks in view, laid out first: their widths place them.
    std::vector<bool> shown(l.chunks.size(), wrap_);
    std::vector<qreal> xs = ChunkXs(l);
    for (int k = first; k <= last && !wrap_; ++k) {
      const qreal x = ToViewX(xs[std::size_t(k)]);
      // Judged by widths that may still be estimates, with a pixel to spare on each side. The
      // caret's chunk is laid out even when it is out of view.
      shown[std::size_t(k)] =
          k == caretChunk ||
          (x <= clip.right() + 1 && x + l.chunks[std::size_t(k)].width >= clip.left() - 1);
      if (shown[std::size_t(k)]) ChunkLayout(l, k);
    }
    // Measured widths have replaced estimates and may have moved the neighbouring chunks, so the
    // places are worked out again.
    if (!wrap_) xs = ChunkXs(l);
    for (int k = first; k <= last; ++k) {
      if (!shown[std::size_t(k)]) continue;
      const Chunk& c = l.chunks[std::size_t(k)];
      QTextLayout& layout = ChunkLayout(l, k);
      const QPointF origin(ToViewX(xs[std::size_t(k)]), y);
      QList<QTextLayout::FormatRange> ranges;
      if (from < to) {
        const Offset a = std::max<Offset>(from, c.start);
        // Only the line's last chunk may take the extra character that stands for the break.
        const Offset z =
            std::min<Offset>(to, c.start + c.length + (k + 1 == int(l.chunks.size()) ? 1 : 0));
        if (a < z) ranges.append({int(a - c.start), int(z - a), selected});
      }
      layout.draw(&painter, origin, ranges, clip);
      if (k == caretChunk && caretDrawn)
        layout.drawCursor(&painter, origin, caretColumn - c.start, 1);
    }
    // Read after the chunk was laid out, when its row count is no longer an estimate.
    y += (wrap_ ? l.chunks[std::size_t(row.chunk)].rows : 1) * rowHeight_;
    if (wrap_ && row.chunk + 1 < int(l.chunks.size())) {
      row = {row.line, row.chunk + 1, 0};
    } else {
      if (row.line + 1 >= LineCount()) break;
      row = {row.line + 1, 0, 0};
    }
  }
  if (dropAt_ >= 0) painter.fillRect(CaretRectAt(dropAt_), pal.text());
  // Lines laid out for the first time may have widened the text: the range follows.
  if (BoxWidth() != boxBefore)
    QMetaObject::invokeMethod(
        this, [this] { UpdateScrollBars(); }, Qt::QueuedConnection);
}

void TextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Only wrapped rows depend on the window's width; unwrapped lines are placed from it each time
  // they are asked for.
  if (wrap_) DropAllLayouts();
  UpdateScrollBars();
}

void TextView::SetWrap(bool wrap) {
  if (wrap == wrap_) return;
  // The top line stays at the top.
  wrap_ = wrap;
  // A row within the old layout means nothing in the new one.
  topSub_ = 0;
  DropAllLayouts();
  boxWidthShown_ = -1;
  UpdateScrollBars();
  EnsureCaretVisible();
}

void TextView::SetDirection(bool rtlReading, bool rightAligned) {
  if (rtlReading == rtlReading_ && rightAligned == rightAligned_) return;
  const bool realign = rightAligned != rightAligned_;
  rtlReading_ = rtlReading;
  rightAligned_ = rightAligned;
  // Direction and alignment are part of each layout's options, so the layouts have to be made
  // again.
  DropAllLayouts();
  if (realign) {
    boxWidthShown_ = -1;
    SetScrolledX(0);
  }
  UpdateScrollBars();
  viewport()->update();
}

void TextView::SetCaretShown(bool shown) {
  caretShown_ = shown;
  viewport()->update();
}

void TextView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
    SetDrawFont(memo_.DisplayFont());
}

void TextView::SetDrawFont(const QFont& font) {
  drawFont_ = font;
  rowHeight_ = QFontMetricsF(drawFont_).lineSpacing();
  // The widest line was measured in the old font; it grows again as lines are laid out.
  widest_ = 0;
  boxWidthShown_ = -1;
  DropAllLayouts();
  UpdateScrollBars();
  viewport()->update();
}

// A negative `maxCount` sets no limit. A text ending in a break gives no empty line after it, and
// an empty text gives none at all. Wrapped, every chunk reached is really laid out, since
// estimates do not tell where rows break.
QList<QByteArray> TextView::DisplayedLines(int maxCount) const {
  QList<QByteArray> lines;
  const Offset count = LineCount();
  for (Offset line = 0; line < count; ++line) {
    if (maxCount >= 0 && lines.size() >= maxCount) break;
    const Offset start = LineStart(line), end = table_.LineEnd(line);
    if (line + 1 == count && start == end) break;  // nothing after the final line break
    if (!wrap_) {
      lines.append(QByteArray::fromStdString(table_.Bytes(start, end)));
      continue;
    }
    // The rows as laid out at the editor's width.
    LineLayout& l = Layout(line);
    for (int k = 0; k < int(l.chunks.size()); ++k) {
      QTextLayout& layout = ChunkLayout(l, k);
      const int chunkStart = l.chunks[std::size_t(k)].start;
      for (int i = 0; i < layout.lineCount(); ++i) {
        if (maxCount >= 0 && lines.size() >= maxCount) return lines;
        const QTextLine tl = layout.lineAt(i);
        // `textStart` counts from the chunk's own text, so the starts of the line and the chunk
        // are added.
        const Offset from = start + chunkStart + tl.textStart();
        lines.append(QByteArray::fromStdString(table_.Bytes(from, from + tl.textLength())));
      }
    }
  }
  return lines;
}

void TextView::ResetBlink() {
  // The caret shows at once and a full phase begins. A flash time of 1000 ms gives 500 on and 500
  // off; with no flash time the timer stops and the caret stays on.
  blinkOn_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (flash > 0 && hasFocus())
    blink_.start(flash / 2, this);
  else
    blink_.stop();
  viewport()->update();
}

void TextView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blink_.timerId()) {
    blinkOn_ = !blinkOn_;
    // Only the caret's surroundings are painted again, not the whole view at every blink.
    viewport()->update(CaretRectAt(caret_).adjusted(-2, 0, 2, 0));
  } else if (event->timerId() == autoScroll_.timerId()) {
    AutoScroll();
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

}  // namespace platform
