// The text area's own events (keys, input methods, the clipboard's data, font changes), the key
// messages sent to the editor, and the editor's key events handed to its text area.
#include "platform/memo_edit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/codepage.h"
#include "platform/memo.h"
#include "platform/textcodec.h"
#include "platform/virtualkeys.h"

namespace platform {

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

bool IsKey(const QEvent* event) {
  return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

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

MemoEdit::MemoEdit(Memo& memo) : QPlainTextEdit(&memo), memo_(memo) {}

bool MemoEdit::TakePassedOn(const QEvent* event) {
  const bool passed = event == passedOn_;
  passedOn_ = nullptr;
  return passed;
}

bool MemoEdit::event(QEvent* event) {
  passedOn_ = nullptr;
  const bool handled = QPlainTextEdit::event(event);
  // Qt hands a key that was not taken to the parent next.
  if (IsKey(event) && !event->isAccepted()) passedOn_ = event;
  return handled;
}

QMimeData* MemoEdit::createMimeDataFromSelection() const {
  const QTextCursor c = textCursor();
  const int from = c.selectionStart(), to = c.selectionEnd();
  const int revision = document()->revision();
  if (revision != selectionRevision_ || from != selectionFrom_ || to != selectionTo_) {
    // The whole text read from the image in one pass; a part without copying the rest.
    QString raw;
    if (from == 0 && to == document()->characterCount() - 1) {
      const QByteArray& image = memo_.TextImage();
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
    connect(document(), &QTextDocument::contentsChanged, this, &MemoEdit::DropSelectionText,
            Qt::UniqueConnection);
  }
  auto* data = new QMimeData;
  data->setText(selectionText_);
  return data;
}

void MemoEdit::DropSelectionText() {
  selectionText_ = QString();
  selectionRevision_ = -1;
}

void MemoEdit::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);  // gives the document the widget's font
  if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
    document()->setDefaultFont(memo_.DisplayFont());
}

void Memo::SendKeyMessage(bool down, int virtualKey, quint32 lParam) {
  const quint32 scan = (lParam >> 16) & 0xFF;
  const bool extended = (lParam >> 24) & 1;
  int key = Qt::Key_unknown;
  quint32 native = 0;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  if (virtualKey == kVkControl) {
    key = Qt::Key_Control;
    native = extended ? kRightCtrl : kLeftCtrl;
  } else if (virtualKey == kVkShift) {
    key = Qt::Key_Shift;
    native = scan == 0x36 ? kRightShift : kLeftShift;
  } else if (virtualKey == kVkHome) {
    key = Qt::Key_Home;
  }
  if (edit_->ctrlDown_ != MemoEdit::Side::None) modifiers |= Qt::ControlModifier;
  if (edit_->shiftDown_ != MemoEdit::Side::None) modifiers |= Qt::ShiftModifier;
  QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, native, 0, 0);
  QCoreApplication::sendEvent(edit_, &event);
}

void MemoEdit::TrackCtrlShift(QKeyEvent* event, bool down) {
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
    memo_.SetRightToLeftReading(shiftDown_ == Side::Right);
  pairComplete_ = false;
  mine = Side::None;
}

void MemoEdit::focusOutEvent(QFocusEvent* event) {
  ctrlDown_ = shiftDown_ = Side::None;
  pairComplete_ = false;
  QPlainTextEdit::focusOutEvent(event);
}

void MemoEdit::keyReleaseEvent(QKeyEvent* event) {
  TrackCtrlShift(event, false);
  QPlainTextEdit::keyReleaseEvent(event);
}

void MemoEdit::keyPressEvent(QKeyEvent* event) {
  emit memo_.KeyPressed(event);
  TrackCtrlShift(event, true);
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const QString typed = event->text();
  const bool inserts =
      enter || (!typed.isEmpty() && (typed.at(0).isPrint() || typed == QStringLiteral("\t")));
  if (inserts && !isReadOnly() && (enter ? 2 : typed.size()) > memo_.Room()) {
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

void MemoEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  const QString filtered = FittingStart(FilterIncoming(commit), memo_.Room());
  if (filtered == commit) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent replaced(event->preeditString(), event->attributes());
  replaced.setCommitString(filtered, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&replaced);
}

void MemoEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  emit memo_.DoubleClicked();
  QPlainTextEdit::mouseDoubleClickEvent(event);
}

bool MemoEdit::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void MemoEdit::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  const QString all = FilterIncoming(source->text());
  const QString text = FittingStart(all, memo_.Room());
  if (text.size() < all.size()) QApplication::beep();
  QTextCursor c = textCursor();
  c.insertText(text);
  setTextCursor(c);
  ensureCursorVisible();
}

// Key and input-method events sent to the editor are the text area's.
bool Memo::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // One that the text area did not take goes on to the parents, as from the text area.
      if (edit_->TakePassedOn(event)) break;
      [[fallthrough]];
    case QEvent::InputMethod:
      QCoreApplication::sendEvent(edit_, event);
      // Passed on already, where the text area did not take it.
      event->accept();
      return true;
    default:
      break;
  }
  return QWidget::event(event);
}

}  // namespace platform
