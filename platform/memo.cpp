#include "platform/memo.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/linelist.h"
#include "platform/textcodec.h"

namespace platform {

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // From the start every line is drawn in the editor's direction, not in that of its first letter.
  ApplyTextOption();
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(false);
  setUndoRedoEnabled(true);
  connect(document(), &QTextDocument::contentsChange, this, &Memo::ApplyChange);
}

void Memo::CheckCapacity(qsizetype newLength) const {
  if (newLength > capacity_) throw CapacityError("The text is larger than the editor can hold.");
}

namespace {

// The longest start of `text` that takes at most `room` bytes.
QString FittingStart(const QString& text, qsizetype room) {
  qsizetype used = 0;
  qsizetype i = 0;
  for (; i < text.size(); ++i) {
    used += text[i] == u'\n' ? 2 : 1;
    if (used > room) break;
  }
  return i == text.size() ? text : text.left(i);
}

}  // namespace

qsizetype Memo::HeldLength(const QString& text) { return text.size() + text.count(u'\n'); }

qsizetype Memo::Room() const { return capacity_ - (TextLength() - SelLength()); }

qsizetype Memo::TextLength() const {
  const QTextDocument* doc = document();
  // characterCount counts each block's separator, the last one included.
  return doc->characterCount() - 1 + (doc->blockCount() - 1);
}

void Memo::Clear() { setPlainText(QString()); }

int Memo::OffsetOfPosition(int position) const {
  const QTextBlock block = document()->findBlock(position);
  return position + (block.isValid() ? block.blockNumber() : document()->blockCount() - 1);
}

int Memo::PositionOfOffset(int offset) const {
  const QTextDocument* doc = document();
  if (offset <= 0) return 0;
  // Last block whose first byte offset (position + block number) is <= offset.
  int lo = 0, hi = doc->blockCount() - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    const QTextBlock b = doc->findBlockByNumber(mid);
    if (b.position() + mid <= offset)
      lo = mid;
    else
      hi = mid - 1;
  }
  const QTextBlock block = doc->findBlockByNumber(lo);
  const int inLine = std::min(offset - (block.position() + lo), block.length() - 1);
  return block.position() + inLine;
}

namespace {

// start + length without overflow; a negative length counts as 0.
int ClampedEnd(int start, int length) {
  const qint64 end = qint64{start} + std::max(length, 0);
  return static_cast<int>(std::min<qint64>(end, std::numeric_limits<int>::max()));
}

}  // namespace

int Memo::SelStart() const {
  const QTextCursor c = textCursor();
  return OffsetOfPosition(c.selectionStart());
}

int Memo::SelLength() const {
  const QTextCursor c = textCursor();
  return OffsetOfPosition(c.selectionEnd()) - OffsetOfPosition(c.selectionStart());
}

void Memo::SetSelStart(int offset) {
  QTextCursor c = textCursor();
  c.setPosition(PositionOfOffset(offset));
  setTextCursor(c);
}

void Memo::SetSelLength(int length) {
  const int start = SelStart();
  QTextCursor c = textCursor();
  c.setPosition(PositionOfOffset(start));
  c.setPosition(PositionOfOffset(ClampedEnd(start, length)), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

void Memo::SetSelection(int start, int length) {
  QTextCursor c = textCursor();
  const int from = PositionOfOffset(start);
  c.setPosition(from);
  c.setPosition(PositionOfOffset(ClampedEnd(OffsetOfPosition(from), length)),
                QTextCursor::KeepAnchor);
  setTextCursor(c);
  ensureCursorVisible();
}

QByteArray Memo::SelText() const { return EncodeText(textCursor().selectedText()); }

void Memo::ReplaceSelection(const QByteArray& bytes, bool canUndo) {
  const QString text = DecodeText(bytes);
  CheckCapacity(TextLength() - SelLength() + HeldLength(text));
  QTextCursor c = textCursor();
  if (canUndo) {
    c.insertText(text);
  } else {
    document()->setUndoRedoEnabled(false);  // also clears the history
    c.insertText(text);
    document()->setUndoRedoEnabled(true);
  }
  setTextCursor(c);
}

namespace {

// Calls `fn(text)` for each displayed line, at most maxCount of them (all when negative).
template <typename Fn>
void ForEachLine(const QPlainTextEdit& edit, int maxCount, Fn fn) {
  const QTextDocument* doc = edit.document();
  const bool wrap = edit.lineWrapMode() != QPlainTextEdit::NoWrap;
  int count = 0;
  const QTextBlock last = doc->lastBlock();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (maxCount >= 0 && count >= maxCount) return;
    const QString text = b.text();
    if (b == last && text.isEmpty()) return;  // nothing after the final line break
    QTextLayout* layout = wrap ? b.layout() : nullptr;
    if (layout) {
      doc->documentLayout()->blockBoundingRect(b);  // lays the block out if it is not yet
      if (layout->lineCount() <= 1) layout = nullptr;
    }
    if (!layout) {
      fn(text);
      ++count;
      continue;
    }
    for (int i = 0; i < layout->lineCount(); ++i) {
      if (maxCount >= 0 && count >= maxCount) return;
      const QTextLine line = layout->lineAt(i);
      fn(text.mid(line.textStart(), line.textLength()));
      ++count;
    }
  }
}

}  // namespace

int Memo::LineCount() const {
  if (lineWrapMode() == QPlainTextEdit::NoWrap) {
    const QTextDocument* doc = document();
    return doc->blockCount() - (doc->lastBlock().length() <= 1 ? 1 : 0);
  }
  int n = 0;
  ForEachLine(*this, -1, [&n](const QString&) { ++n; });
  return n;
}

QList<QByteArray> Memo::Lines(int maxCount) const {
  QList<QByteArray> lines;
  ForEachLine(*this, maxCount, [&lines](const QString& text) { lines.append(EncodeText(text)); });
  return lines;
}

void Memo::CopyLinesTo(LineList& list) const {
  if (lineWrapMode() == QPlainTextEdit::NoWrap) {
    QByteArray text = Text();
    if (!text.isEmpty() && !text.endsWith("\r\n")) text.append("\r\n", 2);
    list.SetText(text);
  } else {
    list.Assign(Lines());
  }
}

QByteArray Memo::Line(int index) const {
  if (index < 0) return {};
  if (lineWrapMode() == QPlainTextEdit::NoWrap) {
    const QTextBlock b = document()->findBlockByNumber(index);
    return b.isValid() ? EncodeText(b.text()) : QByteArray();
  }
  QByteArray result;
  int i = 0;
  ForEachLine(*this, index + 1, [&](const QString& text) {
    if (i++ == index) result = EncodeText(text);
  });
  return result;
}

void Memo::AppendLine(const QByteArray& line) {
  CheckCapacity(TextLength() + line.size() + 2);
  QTextCursor c(document());
  c.movePosition(QTextCursor::End);
  const QString text = DecodeText(line);
  const bool atLineStart = document()->lastBlock().length() <= 1;
  c.insertText(atLineStart ? text + u'\n' : u'\n' + text);
}

// The modified flag is the editor's own: the document's would be reset by undo and by setPlainText.
bool Memo::Modified() const { return modified_; }
void Memo::SetModified(bool modified) { modified_ = modified; }
bool Memo::CanUndo() const { return document()->isUndoAvailable(); }
void Memo::Undo() { undo(); }

void Memo::CutToClipboard() { cut(); }
void Memo::CopyToClipboard() { copy(); }
void Memo::PasteFromClipboard() { paste(); }
void Memo::SelectAll() {
  selectAll();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard->supportsSelection() && textCursor().hasSelection())
    clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
}

QMimeData* Memo::createMimeDataFromSelection() const {
  const QTextCursor c = textCursor();
  const int from = c.selectionStart(), to = c.selectionEnd();
  const int revision = document()->revision();
  if (revision != selectionRevision_ || from != selectionFrom_ || to != selectionTo_) {
    // The whole text read from the image in one pass; a part without copying the rest.
    QString raw;
    if (from == 0 && to == document()->characterCount() - 1) {
      const QByteArray& image = TextImage();
      raw = QString(image.size(), Qt::Uninitialized);
      raw.truncate(static_cast<qsizetype>(
          codepage::DecodeHeld({image.constData(), static_cast<size_t>(image.size())},
                               reinterpret_cast<char16_t*>(raw.data()))));
    } else {
      raw = c.selectedText();
      raw.replace(QChar::ParagraphSeparator, u'\n');
    }
    selectionText_ = std::move(raw);
    selectionRevision_ = revision;
    selectionFrom_ = from;
    selectionTo_ = to;
    // A change of the text makes it stale: its memory goes at once.
    connect(document(), &QTextDocument::contentsChanged, this, &Memo::DropSelectionText,
            Qt::UniqueConnection);
  }
  auto* data = new QMimeData;
  data->setText(selectionText_);
  return data;
}

void Memo::DropSelectionText() {
  selectionText_ = QString();
  selectionRevision_ = -1;
}

void Memo::ClearSelection() {
  QTextCursor c = textCursor();
  if (c.hasSelection()) {
    c.removeSelectedText();
    setTextCursor(c);
  }
}

bool Memo::WordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }

void Memo::SetWordWrap(bool wrap) {
  setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void Memo::SetPitch(FontPitch pitch) {
  pitch_ = pitch;
  document()->setDefaultFont(DisplayFont());
}

QFont Memo::DisplayFont() const {
  QFont f = font();
  if (f.family().compare(QLatin1String("System"), Qt::CaseInsensitive) != 0) return f;
  const bool variable = pitch_ == FontPitch::Variable;
  f.setFamilies(variable ? QStringList{QStringLiteral("Miriam CLM"), QStringLiteral("DejaVu Sans")}
                         : QStringList{QStringLiteral("Miriam Mono CLM"),
                                       QStringLiteral("DejaVu Sans Mono")});
  f.setFixedPitch(!variable);
  f.setStyleHint(variable ? QFont::SansSerif : QFont::TypeWriter);
  return f;
}

void Memo::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);  // gives the document the widget's font
  if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
    document()->setDefaultFont(DisplayFont());
}

QColor Memo::TextColor() const { return palette().color(QPalette::Text); }

void Memo::SetTextColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Text, color);
  setPalette(p);
}

void Memo::ApplyTextOption() {
  QTextOption option = document()->defaultTextOption();
  option.setTextDirection(rtlReading_ ? Qt::RightToLeft : Qt::LeftToRight);
  // Qt would mirror a plain left or right alignment in a right-to-left paragraph.
  option.setAlignment(Qt::AlignAbsolute | (rightAligned_ ? Qt::AlignRight : Qt::AlignLeft));
  document()->setDefaultTextOption(option);
  viewport()->update();
}

void Memo::SetRightAligned(bool right) {
  if (right == rightAligned_) return;
  rightAligned_ = right;
  ApplyTextOption();
}

void Memo::SetRightToLeftReading(bool rtl) {
  if (rtl == rtlReading_) return;
  rtlReading_ = rtl;
  ApplyTextOption();
}

namespace {

// The native scan codes of Ctrl and Shift as key events carry them on this platform: the key's
// side is read from them.
#ifdef _WIN32
// Windows scan codes; an extended key (the right Ctrl) has 0x100 added.
constexpr quint32 kLeftCtrl = 0x1D, kRightCtrl = 0x11D, kLeftShift = 0x2A, kRightShift = 0x36;
#else
// X11 keycodes of the evdev keymap.
constexpr quint32 kLeftCtrl = 37, kRightCtrl = 105, kLeftShift = 50, kRightShift = 62;
#endif

}  // namespace

void Memo::SendKeyMessage(bool down, int virtualKey, quint32 lParam) {
  const quint32 scan = (lParam >> 16) & 0xFF;
  const bool extended = (lParam >> 24) & 1;
  int key = Qt::Key_unknown;
  quint32 native = 0;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  if (virtualKey == VK_CONTROL) {
    key = Qt::Key_Control;
    native = extended ? kRightCtrl : kLeftCtrl;
  } else if (virtualKey == VK_SHIFT) {
    key = Qt::Key_Shift;
    native = scan == 0x36 ? kRightShift : kLeftShift;
  } else if (virtualKey == VK_HOME) {
    key = Qt::Key_Home;
  }
  if (ctrlDown_ != Side::None) modifiers |= Qt::ControlModifier;
  if (shiftDown_ != Side::None) modifiers |= Qt::ShiftModifier;
  QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, native, 0, 0);
  QCoreApplication::sendEvent(this, &event);
}

void Memo::TrackCtrlShift(QKeyEvent* event, bool down) {
  const int key = event->key();
  const quint32 native = event->nativeScanCode();
  const bool isCtrl = key == Qt::Key_Control;
  const bool isShift = key == Qt::Key_Shift;
  if (!isCtrl && !isShift) {
    if (down) pairSpoiled_ = true;
    return;
  }
  const Side side = (native == kRightCtrl || native == kRightShift) ? Side::Right : Side::Left;
  Side& mine = isCtrl ? ctrlDown_ : shiftDown_;
  Side& other = isCtrl ? shiftDown_ : ctrlDown_;
  if (down) {
    if (event->isAutoRepeat()) return;
    if (mine == Side::None && other == Side::None) {
      pairSpoiled_ = false;
      pairComplete_ = false;
    }
    mine = side;
    pairComplete_ = other != Side::None;  // both keys down
    return;
  }
  // The pair switches the reading order when its first key comes up; the Shift key's side
  // decides, whichever Ctrl key is held (many keyboards have no right Ctrl).
  if (pairComplete_ && !pairSpoiled_ && mine != Side::None && other != Side::None)
    SetRightToLeftReading(shiftDown_ == Side::Right);
  pairComplete_ = false;
  mine = Side::None;
}

void Memo::focusOutEvent(QFocusEvent* event) {
  ctrlDown_ = shiftDown_ = Side::None;
  pairComplete_ = false;
  QPlainTextEdit::focusOutEvent(event);
}

void Memo::keyReleaseEvent(QKeyEvent* event) {
  TrackCtrlShift(event, false);
  QPlainTextEdit::keyReleaseEvent(event);
}

void Memo::keyPressEvent(QKeyEvent* event) {
  TrackCtrlShift(event, true);
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const QString typed = event->text();
  const bool inserts =
      enter || (!typed.isEmpty() && (typed.at(0).isPrint() || typed == QStringLiteral("\t")));
  if (inserts && !isReadOnly() && (enter ? 2 : typed.size()) > Room()) {
    QApplication::beep();  // full: the key is refused, as at an edit control's text limit
    event->accept();
    return;
  }
  if (enter && (event->modifiers() & Qt::ShiftModifier)) {
    // Shift+Enter would insert a line separator inside the line; make it a real line break.
    QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                    event->nativeScanCode(), event->nativeVirtualKey(), event->nativeModifiers(),
                    event->text(), event->isAutoRepeat(), event->count());
    QPlainTextEdit::keyPressEvent(&plain);
    event->setAccepted(plain.isAccepted());
    return;
  }
  const QString text = event->text();
  if (!text.isEmpty() && !enter && text.at(0).isPrint()) {
    const QString filtered = FilterIncoming(text);
    if (filtered != text) {
      QKeyEvent replaced(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                         event->nativeVirtualKey(), event->nativeModifiers(), filtered,
                         event->isAutoRepeat(), event->count());
      QPlainTextEdit::keyPressEvent(&replaced);
      event->setAccepted(replaced.isAccepted());
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void Memo::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  const QString filtered = FittingStart(FilterIncoming(commit), Room());
  if (filtered == commit) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent replaced(event->preeditString(), event->attributes());
  replaced.setCommitString(filtered, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&replaced);
}

bool Memo::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void Memo::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  const QString all = FilterIncoming(source->text());
  const QString text = FittingStart(all, Room());
  if (text.size() < all.size()) QApplication::beep();
  QTextCursor c = textCursor();
  c.insertText(text);
  setTextCursor(c);
  ensureCursorVisible();
}

}  // namespace platform
