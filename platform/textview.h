#pragma once
// The text area inside a Memo: the text as held in a piece table, drawn a visible line at a time
// with QTextLayout. Lines longer than kChunk characters are laid out in chunks side by side (one
// above the other while wrapped); while wrapped, the vertical scroll bar counts rows
// (textview_rows.cpp). Offsets are byte offsets into the held text, never between the CR and
// the LF of a break. Private to platform/: nothing outside it sees this widget.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>
#include <QTextLayout>
#include <QTextOption>

#include "platform/piecetable.h"

class QMimeData;

namespace platform {

class Memo;

class TextView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  using Offset = std::int64_t;
  // Characters laid out together at most: a longer line is drawn in chunks of about this size.
  static constexpr int kChunk = 2048;
  // Space between the text area's edges and the text.
  static constexpr int kMargin = 4;

  explicit TextView(Memo& memo);
  ~TextView() override;

  PieceTable& Table() { return table_; }
  const PieceTable& Table() const { return table_; }

  // The whole text replaced by held bytes, kept without a copy; the caret goes to the start.
  void Load(const QByteArray& held);

  Offset Caret() const { return caret_; }
  Offset Anchor() const { return anchor_; }
  Offset SelFrom() const { return std::min(caret_, anchor_); }
  Offset SelTo() const { return std::max(caret_, anchor_); }
  bool HasSelection() const { return caret_ != anchor_; }
  // Anchor and caret snapped to the text; ends a run of typing.
  void Select(Offset anchor, Offset caret);
  void EnsureCaretVisible();

  // The selection replaced by held bytes, the caret after them.
  void ReplaceSelection(std::string_view held, PieceTable::Edit edit);
  // PieceTable::ReplaceEach, the caret after the new bytes of [from, to).
  void ReplaceEach(Offset from, Offset to, Offset length, std::string_view held,
                   const std::function<Offset()>& next, Offset maxSize);
  // Text from outside (typed, pasted, dropped, an input method's) in place of the selection:
  // filtered to the code page and cut to the room left, with a beep when cut.
  void InsertIncoming(const QString& text, PieceTable::Edit edit);
  void Undo();
  void Redo();

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

  bool Wrap() const { return wrap_; }
  void SetWrap(bool wrap);
  void SetDirection(bool rtlReading, bool rightAligned);
  void SetCaretShown(bool shown);
  // The font the text is drawn in; the memo's DisplayFont() whenever the widget's font changes.
  const QFont& DrawFont() const { return drawFont_; }
  void SetDrawFont(const QFont& font);

  // Viewport coordinates.
  QRect CaretRectAt(Offset offset) const;
  Offset OffsetAt(QPointF point) const;

  // The lines as displayed (wrapped rows while wrap is on), the first maxCount (all when < 0).
  QList<QByteArray> DisplayedLines(int maxCount) const;

  // The selection as clipboard data: a snapshot, decoded only when someone reads it.
  QMimeData* SelectionData() const;
  void Copy(QClipboard::Mode mode) const;
  void Cut();
  void Paste(QClipboard::Mode mode);
  void SelectAll();
  void DeleteSelection();

  // A key event that this widget did not take and Qt passes on to its parent, the Memo: once
  // asked, forgotten.
  bool TakePassedOn(const QEvent* event);
  enum class Side { None, Left, Right };
  // A key that goes down or up, for the Ctrl+Shift pair: Qt::Key_Control, Qt::Key_Shift (with
  // the key's side) or any other key.
  void TrackCtrlShift(int key, Side side, bool down, bool autoRepeat);
  // The Home key with the Ctrl and Shift keys held as tracked.
  void Home();

  // The held bytes of [from, to) decoded as shown ('\n' for a break).
  QString ShownRange(Offset from, Offset to) const;
  // Character index (a break counting one) <-> byte offset, for accessibility.
  int CharIndexOf(Offset offset) const;
  Offset OffsetOfCharIndex(int index) const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void timerEvent(QTimerEvent* event) override;
  void changeEvent(QEvent* event) override;
  // With Ctrl held: Memo::WheelWithCtrl instead of scrolling.
  void wheelEvent(QWheelEvent* event) override;

 private:
  friend class Memo;

  // One chunk of a line: its characters [start, start + length) of the line, decoded and laid
  // out on demand.
  struct Chunk {
    int start = 0, length = 0;
    QString text;
    bool decoded = false;
    std::unique_ptr<QTextLayout> layout;
    qreal width = 0;  // estimated until laid out (no wrap)
    int rows = 1;
  };
  struct LineLayout {
    Offset number = 0;
    std::vector<Chunk> chunks;
    int rows = 1;  // while wrapped, all chunks' rows
    int Length() const { return chunks.back().start + chunks.back().length; }
  };
  // A displayed row: the line, and while wrapped the chunk and its row.
  struct Row {
    Offset line = 0;
    int chunk = 0, sub = 0;
  };

  // Lines and their layouts.
  Offset LineCount() const { return table_.LineCount(); }
  Offset LineStart(Offset line) const { return table_.LineStart(line); }
  Offset LineLength(Offset line) const { return table_.LineEnd(line) - table_.LineStart(line); }
  LineLayout& Layout(Offset line) const;
  const QString& ChunkText(LineLayout& line, int chunk) const;
  QChar CharAt(LineLayout& line, int column) const;
  // The line's characters [from, to).
  QString LineSlice(LineLayout& line, int from, int to) const;
  QTextLayout& ChunkLayout(LineLayout& line, int chunk) const;
  void DropLayouts(Offset fromLine) const;
  // A long line's layout brought up to an edit inside it (bytes at `at`, its `column`): false
  // where it must be laid out afresh.
  bool Patch(LineLayout& line, Offset at, Offset column, Offset removed, Offset added) const;
  void DropAllLayouts() const;
  QTextOption LayoutOption() const;
  qreal WrapWidth() const;
  qreal RowHeight() const { return rowHeight_; }
  int RowsFit() const;

  // Horizontal geometry (document x: from the left of the text column, without scrolling).
  qreal LineWidth(LineLayout& line) const;
  qreal BoxWidth() const;
  qreal LineX(LineLayout& line) const;                 // where the line's box starts
  qreal ChunkX(LineLayout& line, int chunk) const;     // no wrap: a chunk's start
  std::vector<qreal> ChunkXs(LineLayout& line) const;  // every chunk's
  int ChunkOf(const LineLayout& line, int column) const;
  qreal ToViewX(qreal docX) const;
  // How far the view is scrolled to the right of the text's left edge.
  int ScrolledX() const;
  void SetScrolledX(int x) const;

  // Rows.
  Row RowOf(Offset offset) const;
  bool NextRow(Row& row) const;
  bool PreviousRow(Row& row) const;
  // The laid-out line of a wrapped row.
  QTextLine RowLine(LineLayout& line, const Row& row) const;
  Offset RowStart(const Row& row) const;
  Offset RowEnd(const Row& row) const;  // before a wrapped row's trailing space
  Offset OffsetInRow(const Row& row, qreal docX) const;
  qreal DocXOf(Offset offset) const;
  // Viewport y of a row's top; rows far outside the viewport get a y far outside it.
  qreal RowY(const Row& row) const;
  Row TopRow() const;
  Row RowAtY(qreal y) const;
  void ScrollToRow(const Row& top);
  void UpdateScrollBars() const;
  Offset MaxTopLine() const;

  // Wrapped rows in blocks of kBlockLines lines (textview_rows.cpp).
  static constexpr Offset kBlockLines = 1024;
  struct Block {
    Offset lines = 0, bytes = 0;
    Offset rows = 0;       // once counted
    bool counted = false;  // line by line; else estimated from its bytes as the counted ones go
  };
  Offset EstimatedRows(Offset line) const;
  Offset LineRows(Offset line) const;  // as laid out where it is, else estimated
  // Blocks from the one holding `fromLine` on estimated afresh.
  void ResetBlocks(Offset fromLine) const;
  const Block& CountedBlock(std::size_t block) const;
  void LineRowsChanged(Offset line, Offset delta) const;
  Offset TotalRows() const;
  // Rows above the row `sub` of `line`, and the top line and row at such a count.
  Offset RowIndexOf(Offset line, Offset sub) const;
  void SetTopRowIndex(Offset index);
  mutable std::vector<Block> blocks_;
  mutable std::vector<Offset> blockStarts_;  // rows before each block; empty while stale

  // Moves.
  Offset Step(Offset offset, bool forward, QTextLayout::CursorMode mode) const;
  void MoveCaret(Offset to, bool keepAnchor, bool keepGoal = false);
  bool MoveKey(QKeyEvent* event);
  void TypeKey(QKeyEvent* event);
  void WordAt(Offset offset, Offset& from, Offset& to) const;
  // A drag or drop of local files: accepted for one file while the view takes edits (the Memo
  // announces its drop), refused for several; false for anything else, which is text.
  bool HandledAsFiles(QDropEvent* event, QString* fileName = nullptr) const;

  void TrackCtrlShift(QKeyEvent* event, bool down);
  // An edit of [from, to) that the view makes: the caret after what it puts in, shown.
  void Place(Offset from, Offset to, const std::function<void()>& edit);
  void TextChanged(Offset at, Offset removed, Offset added);
  void ResetBlink();
  void AutoScroll();
  void UpdatePrimary() const;
  // Assistive technology told of the caret and the selection, and of a change of the text
  // (removedText_: what it replaced, kept while assistive technology listens).
  void Notify() const;
  void NotifyChange(Offset at, Offset added);
  static void InstallAccessible();
  QString removedText_;

  Memo& memo_;
  PieceTable table_;
  // The bytes last loaded, and the table's revision just after: the text while it is unedited.
  QByteArray loaded_;
  std::uint64_t loadedRevision_ = 0;
  Offset caret_ = 0, anchor_ = 0;
  qreal goalX_ = -1;  // Up and Down keep this x, where set
  Offset topLine_ = 0;
  int topSub_ = 0;  // rows of topLine_ above the viewport, while wrapped
  mutable bool settingScroll_ = false;
  bool wrap_ = false;
  bool rtlReading_ = false, rightAligned_ = false;
  bool readOnly_ = false;
  bool caretShown_ = true, blinkOn_ = true;
  QFont drawFont_;
  qreal rowHeight_ = 16;
  mutable qreal widest_ = 0;  // the widest line laid out since the text was loaded
  mutable qreal boxWidthShown_ = -1;
  Offset breaks_ = 0;
  bool placing_ = false;  // an edit of the view's own puts the caret after it
  QString preedit_;
  int preeditCursor_ = 0;

  // Layouts of recently drawn lines, the most recent first.
  static constexpr std::size_t kCachedLines = 4096;
  mutable std::list<Offset> lru_;
  mutable std::unordered_map<Offset,
                             std::pair<std::unique_ptr<LineLayout>, std::list<Offset>::iterator>>
      cache_;

  QBasicTimer blink_, autoScroll_;
  QPoint autoScrollAt_;
  bool selecting_ = false;
  bool mayDrag_ = false;
  QPoint pressAt_;
  int ctrlWheelRest_ = 0;  // the part of a notch turned with Ctrl held not yet a whole one
  Offset dropAt_ = -1;     // where a drag in progress would drop, drawn as a caret

  const QEvent* passedOn_ = nullptr;
  Side ctrlDown_ = Side::None;
  Side shiftDown_ = Side::None;
  bool pairSpoiled_ = false;
  bool pairComplete_ = false;
};

}  // namespace platform
