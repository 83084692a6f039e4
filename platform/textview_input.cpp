// What a person does to the view: keys, the mouse and input methods.
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/memo.h"
#include "platform/textcodec.h"
#include "platform/textview.h"

namespace platform {

namespace {

// Marks count as part of a word, so a letter with points is not split. WordAt goes by this rule,
// while the word keys go through Step and follow Qt's own word boundaries.
bool IsWordCharacter(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_'; }

bool IsKey(const QEvent* event) {
  return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

// The native scan codes of Ctrl and Shift as key events carry them on this platform.
#ifdef _WIN32
constexpr quint32 kLeftCtrl = 0x1D, kRightCtrl = 0x11D, kLeftShift = 0x2A, kRightShift = 0x36;
#else
constexpr quint32 kLeftCtrl = 37, kRightCtrl = 105, kLeftShift = 50, kRightShift = 62;
#endif

}  // namespace

// ---------------------------------------------------------------------------------------------
// Moves

using Offset = TextView::Offset;

// One step forward or back by a character (letter and points together) or a word, in logical
// order, a line break being one step between lines.
Offset TextView::Step(Offset offset, bool forward, QTextLayout::CursorMode mode) const {
  const Offset line = table_.LineOf(offset);
  const Offset column = offset - LineStart(line);
  // A line break takes two offsets, so the step from the end of one line to the start of the next
  // is 2, and from a line's start back to the end of the one before is also 2. At either end of
  // the text the offset stays where it is.
  if (forward && column >= LineLength(line)) return line + 1 < LineCount() ? offset + 2 : offset;
  if (!forward && column == 0) return line > 0 ? offset - 2 : 0;
  LineLayout& l = Layout(line);
  // A step back looks up the chunk of the character before the caret. With chunks starting at
  // columns 0 and 100 and the caret at 100, it takes the first chunk at position 100; in the
  // second it would be at position 0 with nothing to step over.
  const int k = ChunkOf(l, int(column) - (forward ? 0 : 1));
  const int start = l.chunks[std::size_t(k)].start;
  const QTextLayout& layout = ChunkLayout(l, k);
  const int at = int(column) - start;
  return LineStart(line) + start +
         (forward ? layout.nextCursorPosition(at, mode) : layout.previousCursorPosition(at, mode));
}

// Gives the range a double click selects: the run of word characters at the offset, or else the
// single character there. On an empty line from and to come out equal.
void TextView::WordAt(Offset offset, Offset& from, Offset& to) const {
  const Offset line = table_.LineOf(offset);
  LineLayout& l = Layout(line);
  const int size = l.Length();
  const auto word = [&](int column) { return IsWordCharacter(CharAt(l, column)); };
  int a = int(offset - LineStart(line)), z = a;
  // Just behind a word counts as in it. In "foo bar", offset 3 is the space, but the letter before
  // it moves both ends to 2, and the loops below then widen them to 0 and 3.
  if ((z >= size || !word(z)) && a > 0 && word(a - 1)) --a, --z;
  if (z < size && word(z)) {
    while (a > 0 && word(a - 1)) --a;
    while (z < size && word(z)) ++z;
  } else if (z < size) {
    ++z;  // a space or a sign: itself
  }
  from = LineStart(line) + a;
  to = LineStart(line) + z;
}

// The common way to move the caret without editing. Without keepAnchor the selection collapses;
// without keepGoal the column that Up and Down aim for is forgotten, -1 standing for none. The
// primary selection is updated only when the anchor is kept, so a plain click leaves it alone.
void TextView::MoveCaret(Offset to, bool keepAnchor, bool keepGoal) {
  table_.EndGroup();
  caret_ = table_.Snapped(to);
  if (!keepAnchor) anchor_ = caret_;
  if (!keepGoal) goalX_ = -1;
  EnsureCaretVisible();
  ResetBlink();
  Notify();
  if (keepAnchor) UpdatePrimary();
}

// Looks the key up in the platform's standard bindings and moves or extends the selection
// accordingly. Returns false when no binding fits, which lets keyPressEvent go on to commands and
// typing.
bool TextView::MoveKey(QKeyEvent* e) {
  enum Move {
    Left,
    Right,
    WordLeft,
    WordRight,
    Up,
    Down,
    Home,
    End,
    Top,
    Bottom,
    PageUp,
    PageDown
  };
  struct Binding {
    QKeySequence::StandardKey move, select;
    Move to;
  };
  static constexpr Binding kBindings[] = {
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Right},
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Left},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, WordRight},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, WordLeft},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Down},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Up},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Home},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, End},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Top},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Bottom},
      {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, PageDown},
      {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, PageUp},
  };
  const Binding* found = nullptr;
  bool select = false;
  // The first binding that fits wins, and whether its select form matched decides if MoveCaret
  // keeps the anchor.
  for (const Binding& b : kBindings) {
    if (e->matches(b.move) || e->matches(b.select)) {
      found = &b;
      select = e->matches(b.select);
      break;
    }
  }
  if (!found) return false;
  // Left and right in logical order: forward is to the left in a right-to-left paragraph.
  const bool forwardIsLeft = rtlReading_;
  if (HasSelection() && !select && (found->to == Left || found->to == Right)) {
    // A selection collapses to its end in the direction of the key.
    const bool forward = (found->to == Right) != forwardIsLeft;
    MoveCaret(forward ? SelTo() : SelFrom(), false);
    return true;
  }
  // In left-to-right reading Right steps forward; in right-to-left reading the comparison turns it
  // round, so Right steps back and Left forward.
  const auto step = [&](bool right, QTextLayout::CursorMode mode) {
    MoveCaret(Step(caret_, right != forwardIsLeft, mode), select);
    return true;
  };
  switch (found->to) {
    case Left:
    case Right:
      return step(found->to == Right, QTextLayout::SkipCharacters);
    case WordLeft:
    case WordRight:
      return step(found->to == WordRight, QTextLayout::SkipWords);
    case Home:
      // MoveCaret returns nothing, so the comma operator supplies the true that tells
      // keyPressEvent the key was used.
      return MoveCaret(RowStart(RowOf(caret_)), select), true;
    case End:
      return MoveCaret(RowEnd(RowOf(caret_)), select), true;
    case Top:
      return MoveCaret(0, select), true;
    case Bottom:
      return MoveCaret(table_.Size(), select), true;
    case Up:
    case Down:
    case PageUp:
    case PageDown: {
      const bool down = found->to == Down || found->to == PageDown;
      const int count = found->to == Up || found->to == Down ? 1 : RowsFit();
      // The x to aim for is the one kept from earlier vertical moves, or the caret's own on the
      // first. From x 120 through a row that ends at 40, the next long row brings the caret back
      // to 120.
      const qreal x = goalX_ >= 0 ? goalX_ : DocXOf(caret_);
      Row row = RowOf(caret_);
      int moved = 0;
      while (moved < count && (down ? NextRow(row) : PreviousRow(row))) ++moved;
      // A count of 1 is a plain Up or Down, or a page key in a view that fits one row. A longer
      // page move that cannot move at all stays in its row.
      if (moved == 0 && count == 1) {
        // Past the first or the last row: to the start or the end of the text.
        MoveCaret(down ? table_.Size() : 0, select);
        return true;
      }
      // The top row moves by as many rows as the caret did, so the caret keeps its height in the
      // view where the text allows it. This comes before MoveCaret, which would otherwise scroll
      // just far enough to show the caret.
      if (count > 1) {
        Row top = TopRow();
        for (int i = 0; i < moved && (down ? NextRow(top) : PreviousRow(top));) ++i;
        ScrollToRow(top);
      }
      MoveCaret(OffsetInRow(row, x), select, true);
      // Stored after MoveCaret, so that the first vertical move, which found no goal, leaves one
      // for the next.
      goalX_ = x;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TextView::TakePassedOn(const QEvent* event) {
  const bool passed = event == passedOn_;
  passedOn_ = nullptr;
  return passed;
}

bool TextView::event(QEvent* event) {
  // Forgotten at the start of each event, since a later event may lie at the same address as an
  // earlier one.
  passedOn_ = nullptr;
  if (event->type() == QEvent::ShortcutOverride) {
    // Keys that type or move are the editor's, not a shortcut's.
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Accepting a ShortcutOverride makes Qt send the key on as an ordinary key press instead of
    // triggering a shortcut. Shift does not count against it, so capitals are kept for the editor
    // too.
    if (plain && (!key->text().isEmpty() || key->key() == Qt::Key_Backspace)) event->accept();
  }
  if (event->type() == QEvent::KeyPress) {
    // Tab types a tab here: QWidget would move the focus with it.
    auto* key = static_cast<QKeyEvent*>(event);
    const auto chord = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // Tab with Ctrl, Alt or Shift is left to the base class.
    if (key->key() == Qt::Key_Tab && !(key->modifiers() & chord)) {
      keyPressEvent(key);
      return true;
    }
  }
  const bool handled = QAbstractScrollArea::event(event);
  // Qt hands a key that was not taken to the parent next.
  if (IsKey(event) && !event->isAccepted()) passedOn_ = event;
  return handled;
}

// Has no key event to read modifiers from, so it relies on the Ctrl and Shift state that
// TrackCtrlShift keeps: Ctrl goes to the start of the text instead of the row, Shift extends the
// selection.
void TextView::Home() {
  MoveCaret(ctrlDown_ != Side::None ? 0 : RowStart(RowOf(caret_)), shiftDown_ != Side::None);
}

void TextView::TrackCtrlShift(QKeyEvent* event, bool down) {
  const quint32 native = event->nativeScanCode();
  // A scan code that is not one of the two right-hand ones counts as left, so an unknown code does
  // too.
  const Side side = (native == kRightCtrl || native == kRightShift) ? Side::Right : Side::Left;
  TrackCtrlShift(event->key(), side, down, event->isAutoRepeat());
}

// Follows Ctrl and Shift through presses and releases. For example, left Ctrl down, right Shift
// down, then either one up sets right-to-left reading; with left Shift it sets left-to-right.
void TextView::TrackCtrlShift(int key, Side side, bool down, bool autoRepeat) {
  const bool isCtrl = key == Qt::Key_Control;
  const bool isShift = key == Qt::Key_Shift;
  if (!isCtrl && !isShift) {
    // Another key pressed while they are held makes it a chord such as Ctrl+Shift+C, and the
    // reading order stays. The mark lasts until a press that finds both keys up.
    if (down) pairSpoiled_ = true;
    return;
  }
  Side& mine = isCtrl ? ctrlDown_ : shiftDown_;
  Side& other = isCtrl ? shiftDown_ : ctrlDown_;
  if (down) {
    // After a loss of focus a key still held may go on repeating; taken as a press, it would start
    // a new pair.
    if (autoRepeat) return;
    if (mine == Side::None && other == Side::None) {
      pairSpoiled_ = false;
      pairComplete_ = false;
    }
    mine = side;
    pairComplete_ = other != Side::None;
    return;
  }
  // The pair switches the reading order when its first key comes up; the Shift key's side
  // decides, whichever Ctrl key is held (many keyboards have no right Ctrl).
  if (pairComplete_ && !pairSpoiled_ && mine != Side::None && other != Side::None)
    memo_.SetRightToLeftReading(shiftDown_ == Side::Right);
  // Cleared with the first release, so the second key coming up does not switch again.
  pairComplete_ = false;
  mine = Side::None;
}

void TextView::keyReleaseEvent(QKeyEvent* event) {
  TrackCtrlShift(event, false);
  // Left unaccepted, so event() records it as passed on and Qt offers it to the parent.
  event->ignore();
}

void TextView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  ResetBlink();
}

void TextView::focusOutEvent(QFocusEvent* event) {
  // A release that happens while another widget has the focus does not arrive here. Without this
  // reset, Home would go on acting as if Ctrl or Shift were held.
  ctrlDown_ = shiftDown_ = Side::None;
  pairComplete_ = false;
  blink_.stop();
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void TextView::keyPressEvent(QKeyEvent* event) {
  emit memo_.KeyPressed(event);
  TrackCtrlShift(event, true);
  // Accepted in advance; TypeKey takes this back for keys it has no use for. Moving, copying and
  // selecting all come before the read-only test, so they work in a read-only view as well.
  event->accept();
  if (MoveKey(event)) return;
  if (event->matches(QKeySequence::Copy)) return Copy(QClipboard::Clipboard);
  if (event->matches(QKeySequence::SelectAll)) return SelectAll();
  if (!readOnly_) {
    if (event->matches(QKeySequence::Cut)) return Cut();
    if (event->matches(QKeySequence::Paste)) return Paste(QClipboard::Clipboard);
    if (event->matches(QKeySequence::Undo)) return Undo();
    if (event->matches(QKeySequence::Redo)) return Redo();
  }
  TypeKey(event);
}

void TextView::TypeKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const QString typed = event->text();
  const bool ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
  // Ctrl or Alt with a letter is a command, never text (Ctrl+Alt is AltGr on some systems).
  const bool command = ctrl != alt;
  // Enter inserts whatever the modifiers. Other keys need printable text or a tab, which keeps out
  // control characters such as that of Escape.
  const bool inserts = enter || (!command && !typed.isEmpty() &&
                                 (typed.at(0).isPrint() || typed == QStringLiteral("\t")));
  const bool backspace = event->key() == Qt::Key_Backspace && !(mods & ~Qt::ShiftModifier);
  const bool wordBack = event->matches(QKeySequence::DeleteStartOfWord);
  const bool wordForward = event->matches(QKeySequence::DeleteEndOfWord);
  const bool del = event->matches(QKeySequence::Delete);
  if (readOnly_ || !(inserts || backspace || wordBack || wordForward || del)) {
    event->ignore();
    return;
  }
  if (inserts) {
    // Enter counts as 2 because a break is stored as two characters. The refused key stays
    // accepted, so it does not go on to the parent.
    if ((enter ? 2 : typed.size()) > memo_.Room()) {
      QApplication::beep();  // full: the key is refused, as at an edit control's text limit
      return;
    }
    return InsertIncoming(enter ? QStringLiteral("\n") : typed, PieceTable::Edit::Typing);
  }
  // With nothing selected, the anchor is moved over what the key should delete, and the call below
  // removes it like any selection. Backspace behind a break at 10 and 11, with the caret at 12,
  // puts the anchor at 10. At the start of the text the range stays empty.
  if (!HasSelection()) {
    if (backspace)  // one character back, a point alone
      anchor_ = caret_ == 0 ? 0 : (table_.At(caret_ - 1) == '\n' ? caret_ - 2 : caret_ - 1);
    else if (del)
      anchor_ = Step(caret_, true, QTextLayout::SkipCharacters);
    else
      anchor_ = wordBack ? Step(caret_, false, QTextLayout::SkipWords)
                         : Step(caret_, true, QTextLayout::SkipWords);
  }
  ReplaceSelection({}, PieceTable::Edit::Deleting);
}

// Filters and encodes text from outside, cuts it to the room left and puts it in place of the
// selection. The room is measured on the encoded bytes, as that is what gets stored.
void TextView::InsertIncoming(const QString& text, PieceTable::Edit edit) {
  QByteArray held = EncodeText(FilterIncoming(text));
  const qsizetype room = std::max<qsizetype>(0, memo_.Room());
  if (held.size() > room) {
    qsizetype cut = room;
    // With room for 5 and "abcd" followed by a break and more, the cut at 5 would fall between the
    // two halves of the break, so it moves to 4.
    if (cut > 0 && held[cut - 1] == '\r' && held[cut] == '\n') --cut;  // a break whole or not
    held.truncate(cut);
    QApplication::beep();
  }
  ReplaceSelection({held.constData(), std::size_t(held.size())}, edit);
}

// ---------------------------------------------------------------------------------------------
// The mouse

void TextView::mousePressEvent(QMouseEvent* event) {
  const Offset at = OffsetAt(event->position());
  mayDrag_ = false;
  if (event->button() == Qt::LeftButton) {
    if (event->modifiers() & Qt::ShiftModifier) {
      MoveCaret(at, true);
    } else if (HasSelection() && at > SelFrom() && at < SelTo()) {
      // A press inside the selection may begin a drag, so the selection must survive it. If no
      // drag follows, mouseReleaseEvent places the caret. A press exactly at either edge is an
      // ordinary click.
      mayDrag_ = true;
      pressAt_ = event->position().toPoint();
    } else {
      MoveCaret(at, false);
    }
    selecting_ = !mayDrag_;
  } else if (event->button() == Qt::MiddleButton &&
             QGuiApplication::clipboard()->supportsSelection()) {
    // Collapsing first makes the paste go in at the pointer and not over the selection. The anchor
    // is not kept, so the primary selection about to be pasted is not overwritten.
    MoveCaret(at, false);
    Paste(QClipboard::Selection);
  }
  event->accept();
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint at = event->position().toPoint();
  if (mayDrag_) {
    // Until the pointer has gone this far, the press may still turn out to be a click.
    if ((at - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before the drag runs, so that a later release is not taken for a click inside the
    // selection.
    mayDrag_ = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(SelectionData());
    const Offset from = SelFrom(), to = SelTo();
    // Events are handled while exec runs, so the text may change meanwhile. The offsets saved
    // above hold only for this revision; if it differs afterwards, nothing is deleted.
    const auto revision = table_.Revision();
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved to another program: the text leaves this one. A move within is the drop's work.
    if (done == Qt::MoveAction && !readOnly_ && table_.Revision() == revision) {
      Select(from, to);
      DeleteSelection();
    }
    return;
  }
  if (!selecting_) return;
  // Kept for AutoScroll, since a pointer resting outside the view sends no more move events.
  autoScrollAt_ = at;
  if (viewport()->rect().contains(at))
    autoScroll_.stop();
  else if (!autoScroll_.isActive())
    autoScroll_.start(50, this);
  MoveCaret(OffsetAt(at), true);
}

void TextView::AutoScroll() {
  const QRect r = viewport()->rect();
  const QPoint at = autoScrollAt_;
  if (at.y() < r.top())
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  else if (at.y() > r.bottom())
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  const int step = horizontalScrollBar()->singleStep();
  if (at.x() < r.left())
    SetScrolledX(ScrolledX() - step);
  else if (at.x() > r.right())
    SetScrolledX(ScrolledX() + step);
  // The selection follows to the nearest point inside the view. In a viewport 400 wide, a pointer
  // at (450, -10) scrolls up and to the right, then extends to (399, 0).
  const QPoint inside(std::clamp(at.x(), r.left(), r.right()),
                      std::clamp(at.y(), r.top(), r.bottom()));
  MoveCaret(OffsetAt(inside), true);
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
  autoScroll_.stop();
  if (mayDrag_) MoveCaret(OffsetAt(event->position()), false);  // a click inside the selection
  mayDrag_ = false;
  if (selecting_ && HasSelection()) UpdatePrimary();
  selecting_ = false;
}

void TextView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    // A part of a notch left over from turning with Ctrl does not count towards a later turn.
    ctrlWheelRest_ = 0;
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  event->accept();
  // Fine wheels and touchpads send less than a notch at a time, 120 being one. Three events of 50
  // add up to 150: one notch is reported and 30 kept. Turning the other way works alike, as the
  // division rounds towards zero.
  ctrlWheelRest_ += event->angleDelta().y();
  const int notches = ctrlWheelRest_ / QWheelEvent::DefaultDeltasPerStep;
  ctrlWheelRest_ %= QWheelEvent::DefaultDeltasPerStep;
  if (notches != 0) emit memo_.WheelWithCtrl(notches);
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
  emit memo_.DoubleClicked();
  // The signal goes out for any button, the word is selected for the left one only. selecting_ is
  // not set here, so moving on with the button held does not extend the word.
  if (event->button() != Qt::LeftButton) return;
  Offset from = 0, to = 0;
  WordAt(OffsetAt(event->position()), from, to);
  Select(from, to);
  UpdatePrimary();
}

// ---------------------------------------------------------------------------------------------
// Input methods

void TextView::inputMethodEvent(QInputMethodEvent* event) {
  if (readOnly_) return event->ignore();
  if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
    // The replacement range applies only without a selection; otherwise the committed text
    // replaces the selection.
    if (event->replacementLength() > 0 && !HasSelection()) {
      // Characters next to the caret that the committed text replaces, within the line.
      const Offset line = table_.LineOf(caret_);
      const Offset lo = LineStart(line), hi = lo + LineLength(line);
      // The start is relative to the caret: with the caret at 20, a start of -3 and a length of 3
      // select 17 to 20 for InsertIncoming to replace. Clamping keeps the range off the line
      // breaks.
      anchor_ = std::clamp<Offset>(caret_ + event->replacementStart(), lo, hi);
      caret_ = std::clamp<Offset>(anchor_ + event->replacementLength(), lo, hi);
    }
    InsertIncoming(event->commitString(), PieceTable::Edit::Other);
  }
  // Text still being composed is not put in the table; it is held here until the input method
  // commits it. Its cursor stands at the end unless an attribute says otherwise.
  preedit_ = event->preeditString();
  preeditCursor_ = int(preedit_.size());
  for (const QInputMethodEvent::Attribute& a : event->attributes())
    if (a.type == QInputMethodEvent::Cursor) preeditCursor_ = a.start;
  // The line's cached layout is dropped so that it is made anew with the current composition. This
  // comes after the commit, which may have moved the caret. The list entry goes first, because its
  // iterator is held in the map entry.
  if (auto it = cache_.find(table_.LineOf(caret_)); it != cache_.end()) {
    lru_.erase(it->second.second);
    cache_.erase(it);
  }
  viewport()->update();
  event->accept();
}

// Answers for the cursor, the anchor and the surrounding text must share one origin, so they all
// count from the start of the stretch that around() picks.
QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
  const Offset line = table_.LineOf(caret_);
  const Offset lineStart = LineStart(line);
  const int column = int(caret_ - lineStart);
  // The text around the caret: its line, or in a long line the caret's chunk and those beside.
  const auto around = [&](int& from, int& to) -> LineLayout& {
    LineLayout& l = Layout(line);
    const int k = ChunkOf(l, column), last = int(l.chunks.size()) - 1;
    from = l.chunks[std::size_t(std::max(0, k - 1))].start;
    const Chunk& end = l.chunks[std::size_t(std::min(last, k + 1))];
    to = end.start + end.length;
    return l;
  };
  int from = 0, to = 0;
  switch (query) {
    case Qt::ImEnabled:
      return !readOnly_;
    case Qt::ImCursorRectangle:
      // The caret's rectangle is moved from the viewport's coordinates to those of the whole
      // widget, in which Qt expects the answer.
      return CaretRectAt(caret_).translated(viewport()->pos());
    case Qt::ImFont:
      return drawFont_;
    case Qt::ImCursorPosition:
      around(from, to);
      // If the stretch starts at column 1000 and the caret is at 2500, the input method is told
      // 1500.
      return column - from;
    case Qt::ImAnchorPosition:
      around(from, to);
      // The anchor may lie in another line or outside the stretch; it is then reported at the
      // nearer end.
      return int(std::clamp<Offset>(anchor_ - lineStart - from, 0, to - from));
    case Qt::ImSurroundingText: {
      LineLayout& l = around(from, to);
      return LineSlice(l, from, to);
    }
    case Qt::ImCurrentSelection:
      return ShownRange(SelFrom(), SelTo());
    case Qt::ImAbsolutePosition:
      return CharIndexOf(caret_);
    case Qt::ImTextBeforeCursor: {
      LineLayout& l = around(from, to);
      return LineSlice(l, from, column);
    }
    case Qt::ImTextAfterCursor: {
      LineLayout& l = around(from, to);
      return LineSlice(l, column, to);
    }
    case Qt::ImHints:
      return int(Qt::ImhMultiLine);
    case Qt::ImMaximumTextLength:
      return QVariant();
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

}  // namespace platform
