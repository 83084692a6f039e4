// The text area's own events (keys, input methods, the clipboard's data, font changes), the key
// messages sent to the editor, and the editor's key events handed to its text area.
#include "platform/memo_edit.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QWheelEvent>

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

// Key messages are the editor's own: handed to Qt's key handling they would reach the input
// method's code, which under Wayland without a keyboard has no device to ask and crashes.
void Memo::SendKeyMessage(bool down, int virtualKey, quint32 lParam) {
  using Side = MemoEdit::Side;
  const quint32 scan = (lParam >> 16) & 0xFF;
  const bool extended = (lParam >> 24) & 1;
  if (virtualKey == kVkControl) {
    edit_->TrackCtrlShift(Qt::Key_Control, extended ? Side::Right : Side::Left, down, false);
  } else if (virtualKey == kVkShift) {
    edit_->TrackCtrlShift(Qt::Key_Shift, scan == 0x36 ? Side::Right : Side::Left, down, false);
  } else {
    edit_->TrackCtrlShift(Qt::Key_unknown, Side::None, down, false);
    if (down && virtualKey == kVkHome) edit_->Home();
  }
}

namespace {

// A key message posted to the editor.
class KeyMessageEvent : public QEvent {
 public:
  static QEvent::Type Kind() {
    static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kind;
  }
  KeyMessageEvent(bool down, int virtualKey, quint32 lParam)
      : QEvent(Kind()), down(down), virtualKey(virtualKey), lParam(lParam) {}
  const bool down;
  const int virtualKey;
  const quint32 lParam;
};

}  // namespace

void Memo::PostKeyMessage(bool down, int virtualKey, quint32 lParam) {
  QCoreApplication::postEvent(this, new KeyMessageEvent(down, virtualKey, lParam));
}

void Memo::DeliverPostedKeyMessages() {
  QCoreApplication::sendPostedEvents(this, KeyMessageEvent::Kind());
}

void MemoEdit::Home() {
  QTextCursor c = textCursor();
  c.movePosition(ctrlDown_ != Side::None ? QTextCursor::Start : QTextCursor::StartOfLine,
                 shiftDown_ != Side::None ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
  setTextCursor(c);
  ensureCursorVisible();
}

void MemoEdit::TrackCtrlShift(QKeyEvent* event, bool down) {
  const quint32 native = event->nativeScanCode();
  const Side side = (native == kRightCtrl || native == kRightShift) ? Side::Right : Side::Left;
  TrackCtrlShift(event->key(), side, down, event->isAutoRepeat());
}

void MemoEdit::TrackCtrlShift(int key, Side side, bool down, bool autoRepeat) {
  const bool isCtrl = key == Qt::Key_Control;
  const bool isShift = key == Qt::Key_Shift;
  if (!isCtrl && !isShift) {
    if (down) pairSpoiled_ = true;
    return;
  }
  Side& mine = isCtrl ? ctrlDown_ : shiftDown_;
  Side& other = isCtrl ? shiftDown_ : ctrlDown_;
  if (down) {
    if (autoRepeat) return;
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

void MemoEdit::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    ctrlWheelRest_ = 0;
    QPlainTextEdit::wheelEvent(event);
    return;
  }
  event->accept();
  ctrlWheelRest_ += event->angleDelta().y();
  const int notches = ctrlWheelRest_ / QWheelEvent::DefaultDeltasPerStep;
  ctrlWheelRest_ %= QWheelEvent::DefaultDeltasPerStep;
  if (notches != 0) emit memo_.WheelWithCtrl(notches);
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

// ---------------------------------------------------------------------------------------------
// Drops: one local file is opened by the owner, anything else is the text area's.

namespace {

enum class Dropped { Text, OneFile, Files };

// What a drop carries: local files (one or several), or text to insert.
Dropped WhatIsDropped(const QMimeData* data, QString* fileName = nullptr) {
  if (!data || !data->hasUrls()) return Dropped::Text;
  const QList<QUrl> urls = data->urls();
  const bool files = !urls.isEmpty() && std::all_of(urls.begin(), urls.end(),
                                                    [](const QUrl& u) { return u.isLocalFile(); });
  if (!files) return Dropped::Text;  // links: their text
  if (urls.size() > 1) return Dropped::Files;
  if (fileName) *fileName = urls.front().toLocalFile();
  return Dropped::OneFile;
}

}  // namespace

bool MemoEdit::HandledAsFiles(QDropEvent* event, QString* fileName) {
  switch (WhatIsDropped(event->mimeData(), fileName)) {
    case Dropped::Text:
      return false;
    case Dropped::OneFile:
      if (isReadOnly()) break;
      event->acceptProposedAction();  // no drop caret: nothing goes into the text
      return true;
    case Dropped::Files:
      break;
  }
  event->ignore();
  return true;
}

void MemoEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (!HandledAsFiles(event)) QPlainTextEdit::dragEnterEvent(event);
}

void MemoEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (!HandledAsFiles(event)) QPlainTextEdit::dragMoveEvent(event);
}

void MemoEdit::dropEvent(QDropEvent* event) {
  QString fileName;
  if (!HandledAsFiles(event, &fileName)) {
    QPlainTextEdit::dropEvent(event);
    return;
  }
  if (!event->isAccepted()) return;
  // After the drop has finished: opening may ask questions, and the drag's source waits.
  QMetaObject::invokeMethod(
      &memo_, [memo = &memo_, fileName] { emit memo->FileDropped(fileName); },
      Qt::QueuedConnection);
}

// Key and input-method events sent to the editor are the text area's; posted key messages are
// the editor's own.
bool Memo::event(QEvent* event) {
  if (event->type() == KeyMessageEvent::Kind()) {
    const auto* message = static_cast<const KeyMessageEvent*>(event);
    SendKeyMessage(message->down, message->virtualKey, message->lParam);
    return true;
  }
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
