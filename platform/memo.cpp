// Memo over its view: the text in the view's piece table, drawn by TextView.
#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/linelist.h"
#include "platform/memo.h"
#include "platform/textcodec.h"
#include "platform/textview.h"
#include "platform/virtualkeys.h"

namespace platform {

namespace {

// Works in two passes: HeldSize measures the converted text, then HeldBytes fills an array of
// exactly that size. An unchanged size is taken to mean that nothing needs converting, and the
// input's data is then shared instead of copied.
QByteArray HeldBytesOf(const QByteArray& bytes, bool lfBreaksOnly) {
  const std::string_view in(bytes.constData(), static_cast<size_t>(bytes.size()));
  const auto size = static_cast<qsizetype>(codepage::HeldSize(in, lfBreaksOnly));
  if (size == bytes.size()) {
    QByteArray held = bytes;
    // Such an array only points at its buffer, which may go away while the editor still holds the
    // text, so detach makes a copy that lasts.
    if (!held.data_ptr().isMutable()) held.detach();  // bytes the caller owns (fromRawData)
    return held;
  }
  QByteArray held(size, Qt::Uninitialized);
  codepage::HeldBytes(in, lfBreaksOnly, held.data());
  return held;
}

std::string_view View(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

QByteArray ToQByteArray(const std::string& bytes) {
  return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// start + length without overflow; a negative length counts as 0.
qint64 ClampedEnd(qint64 start, int length) { return start + std::max(length, 0); }

}  // namespace

Memo::Memo(QWidget* parent) : QWidget(parent), view_(new TextView(*this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // The view handles the typing, so focus given to the editor has to land there.
  setFocusProxy(view_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  SetScrollBars(true, true);
  view_->SetDrawFont(DisplayFont());
}

// The view goes first, while what its events and signals reach is whole.
Memo::~Memo() { delete view_; }

// A text of exactly the capacity is accepted. SetText and ReplaceSelection ask before they touch
// the view, so a refusal leaves the text as it was.
void Memo::CheckCapacity(qsizetype newLength) const {
  if (newLength > capacity_) throw CapacityError("The text is larger than the editor can hold.");
}

// Counts one byte for each UTF-16 unit and one more for each LF, which is held as CR LF: "a\nb"
// gives 3 + 1 = 4.
qsizetype Memo::HeldLength(const QString& text) { return text.size() + text.count(u'\n'); }

// The selection counts as free room, since an insertion replaces it: with a capacity of 100, a
// text of 90 and 20 selected, 100 - (90 - 20) = 30 bytes fit.
qsizetype Memo::Room() const { return capacity_ - (TextLength() - SelLength()); }

// ---------------------------------------------------------------------------------------------
// The text

QByteArray Memo::Text() const { return TextImage(); }

// The image is cached under the table's revision, so asking again without an edit between costs
// nothing. The reference is to image_ itself, which is replaced when the text is next asked for
// after a change; use Text() for a copy to keep.
const QByteArray& Memo::TextImage() const {
  const PieceTable& table = view_->Table();
  if (imageRevision_ != table.Revision()) {
    // Unedited, the text is the bytes loaded; else the pieces copied into one array, shared
    // with the callers until the next change drops it.
    if (table.Revision() == view_->loadedRevision_) {
      image_ = view_->loaded_;
    } else {
      image_ = QByteArray(qsizetype(table.Size()), Qt::Uninitialized);
      char* out = image_.data();
      // Read hands over the pieces in text order, and out moves on by the size of each. The array
      // starts uninitialized, so the pieces have to add up to exactly Size().
      table.Read(0, table.Size(), [&out](std::string_view s) {
        std::memcpy(out, s.data(), s.size());
        out += s.size();
      });
    }
    imageRevision_ = table.Revision();
  }
  return image_;
}

// Gives the text without copying it. The views point into image_ or into the table's own memory,
// so use them before the next edit.
std::vector<std::string_view> Memo::TextPieces() const {
  const PieceTable& table = view_->Table();
  // In both cases TextImage has nothing to copy: the image is current, or it can share the loaded
  // bytes. The result is then a single view, even for an empty text.
  if (imageRevision_ == table.Revision() || table.Revision() == view_->loadedRevision_) {
    const QByteArray& image = TextImage();
    return {std::string_view(image.constData(), size_t(image.size()))};
  }
  // Pieces that follow each other in memory (the bytes loaded, a run of typing) are one stretch.
  std::vector<std::string_view> pieces;
  table.Read(0, table.Size(), [&pieces](std::string_view s) {
    // A piece of 5 bytes at address 100 followed by one at address 105 becomes a single view; any
    // gap starts a new one.
    if (!pieces.empty() && pieces.back().data() + pieces.back().size() == s.data())
      pieces.back() = std::string_view(pieces.back().data(), pieces.back().size() + s.size());
    else
      pieces.push_back(s);
  });
  return pieces;
}

qsizetype Memo::TextLength() const { return qsizetype(view_->Table().Size()); }

void Memo::SetText(const QByteArray& bytes, bool lfBreaksOnly) {
  CheckCapacity(bytes.size());  // lone CR and LF only grow the text
  // The first check spares the conversion of a text that is too large already; the second, below,
  // measures what will really be held.
  QByteArray held = HeldBytesOf(bytes, lfBreaksOnly);
  CheckCapacity(held.size());
  // Lets go of the old text before the new one is loaded. imageRevision_ still names the old
  // revision here, so this relies on Load giving the table a new one.
  image_ = QByteArray();
  view_->Load(held);
}

void Memo::Clear() { SetText(QByteArray()); }

QString Memo::ShownText() const { return view_->ShownRange(0, view_->Table().Size()); }

// ---------------------------------------------------------------------------------------------
// Lines of the text

int Memo::LineOfOffset(int offset) const { return int(view_->Table().LineOf(offset)); }

Memo::LineSpan Memo::LineBounds(int line) const {
  const PieceTable& table = view_->Table();
  if (line < 0 || line >= table.LineCount()) return {int(table.Size()), 0, 0};
  const auto start = table.LineStart(line), end = table.LineEnd(line);
  return {int(start), int(end - start), line + 1 < table.LineCount() ? 2 : 0};
}

QByteArray Memo::LineBytes(int line) const {
  const PieceTable& table = view_->Table();
  // An empty result therefore means either an empty line or a number out of range.
  if (line < 0 || line >= table.LineCount()) return {};
  return ToQByteArray(table.Bytes(table.LineStart(line), table.LineEnd(line)));
}

// ---------------------------------------------------------------------------------------------
// Selection

int Memo::SelStart() const { return int(view_->SelFrom()); }
int Memo::SelLength() const { return int(view_->SelTo() - view_->SelFrom()); }

void Memo::SetSelection(int start, int length) {
  // The length is counted from the snapped start, not from the one passed in.
  const auto from = view_->Table().Snapped(start);
  // The end is computed in 64 bits: start 10 with length 2147483647 gives 2147483657, which an int
  // cannot hold. A negative length selects nothing.
  view_->Select(from, ClampedEnd(from, length));
  view_->EnsureCaretVisible();
}

QByteArray Memo::SelText() const {
  return ToQByteArray(view_->Table().Bytes(view_->SelFrom(), view_->SelTo()));
}

void Memo::ReplaceSelection(const QByteArray& bytes, bool canUndo) {
  const QByteArray held = HeldBytesOf(bytes, false);
  // Measured after conversion and with the selection already taken away: a text of 90 with 20
  // selected and 25 bytes put in makes 95.
  CheckCapacity(TextLength() - SelLength() + held.size());
  view_->ReplaceSelection(View(held), canUndo ? PieceTable::Edit::Other : PieceTable::Edit::NoUndo);
}

void Memo::ReplaceEach(int from, int to, int length, const QByteArray& bytes,
                       const std::function<int()>& next) {
  // Converted once for all replacements. The view is given only a pointer and a size, so held has
  // to live until the call returns.
  const QByteArray held = HeldBytesOf(bytes, false);
  try {
    view_->ReplaceEach(
        from, to, length, View(held), [&next] { return TextView::Offset{next()}; }, capacity_);
  } catch (const std::length_error&) {
    // A length_error from the view is taken to mean that capacity_ would be exceeded, so callers
    // meet the same exception type as from SetText and ReplaceSelection.
    throw CapacityError();
  }
}

void Memo::ScrollToCaret() { view_->EnsureCaretVisible(); }

// ---------------------------------------------------------------------------------------------
// The line list

QList<QByteArray> Memo::Lines(int maxCount) const { return view_->DisplayedLines(maxCount); }

// Without wrap the list gets the text's own lines; with wrap it gets the lines as displayed, so
// one long line may become several.
void Memo::CopyLinesTo(LineList& list) const {
  if (!WordWrap()) {
    QByteArray text = Text();
    // With the last line ended too, LineList::SetText can keep a text of CR LF breaks as it is
    // instead of splitting it. The append detaches this copy, so the cached image stays unchanged.
    // An empty text stays a list of no lines.
    if (!text.isEmpty() && !text.endsWith("\r\n")) text.append("\r\n", 2);
    list.SetText(text);
  } else {
    list.Assign(Lines());
  }
}

// ---------------------------------------------------------------------------------------------
// Undo, read-only, clipboard

bool Memo::CanUndo() const { return view_->Table().CanUndo(); }
void Memo::Undo() { view_->Undo(); }
void Memo::Redo() { view_->Redo(); }
bool Memo::ReadOnly() const { return view_->ReadOnly(); }
void Memo::SetReadOnly(bool readOnly) { view_->SetReadOnly(readOnly); }

void Memo::CutToClipboard() { view_->Cut(); }
// The clipboard proper, not the mouse selection that X11 keeps beside it.
void Memo::CopyToClipboard() { view_->Copy(QClipboard::Clipboard); }
void Memo::PasteFromClipboard() { view_->Paste(QClipboard::Clipboard); }
void Memo::SelectAll() { view_->SelectAll(); }
void Memo::ClearSelection() { view_->DeleteSelection(); }

// ---------------------------------------------------------------------------------------------
// Wrap and scroll bars

bool Memo::WordWrap() const { return view_->Wrap(); }

void Memo::SetWordWrap(bool wrap) {
  // This overrides the horizontal setting of an earlier SetScrollBars, so a caller who wants
  // another combination has to call that afterwards.
  view_->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  view_->SetWrap(wrap);
}

bool Memo::HorizontalScrollBar() const {
  // The view's policy is the only record of the setting, so this tells what was asked for, not
  // whether there is anything to scroll.
  return view_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

bool Memo::VerticalScrollBar() const {
  return view_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void Memo::SetScrollBars(bool horizontal, bool vertical) {
  view_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

int Memo::ScrollMaximum() const { return view_->verticalScrollBar()->maximum(); }
// The scroll bar keeps the value within its range: a negative position goes to the top, one past
// ScrollMaximum() to the end.
void Memo::ScrollTo(int position) { view_->verticalScrollBar()->setValue(position); }

// ---------------------------------------------------------------------------------------------
// Font and colour

void Memo::SetPitch(FontPitch pitch) {
  pitch_ = pitch;
  view_->SetDrawFont(DisplayFont());
}

QFont Memo::DisplayFont() const {
  QFont f = font();
  // Only the family name "System" is replaced, by families chosen after the pitch. With any other
  // font pitch_ has no effect.
  if (f.family().compare(QLatin1String("System"), Qt::CaseInsensitive) != 0) return f;
  const bool variable = pitch_ == FontPitch::Variable;
  f.setFamilies(variable ? QStringList{QStringLiteral("Miriam CLM"), QStringLiteral("DejaVu Sans")}
                         : QStringList{QStringLiteral("Miriam Mono CLM"),
                                       QStringLiteral("DejaVu Sans Mono")});
  // The pitch and the style hint guide Qt's choice of a substitute when none of the named families
  // is installed.
  f.setFixedPitch(!variable);
  f.setStyleHint(variable ? QFont::SansSerif : QFont::TypeWriter);
  return f;
}

QFont Memo::DrawFont() const { return view_->DrawFont(); }

QColor Memo::TextColor() const { return view_->palette().color(QPalette::Text); }

void Memo::SetTextColor(const QColor& color) {
  // The palette is copied and one role changed, so the view's other colours stay as they are.
  QPalette p = view_->palette();
  p.setColor(QPalette::Text, color);
  view_->setPalette(p);
}

// ---------------------------------------------------------------------------------------------
// Direction

void Memo::SetRightAligned(bool right) {
  // The view takes both direction settings in one call, so each setter stores its own and passes
  // the other along unchanged.
  rightAligned_ = right;
  view_->SetDirection(rtlReading_, rightAligned_);
}

void Memo::SetRightToLeftReading(bool rtl) {
  rtlReading_ = rtl;
  view_->SetDirection(rtlReading_, rightAligned_);
}

// ---------------------------------------------------------------------------------------------
// The text area

int Memo::ClientWidth() const { return view_->viewport()->width(); }
int Memo::ClientHeight() const { return view_->viewport()->height(); }
QRect Memo::CaretRect() const { return view_->CaretRectAt(view_->Caret()); }
QRect Memo::OffsetRect(int offset) const { return view_->CaretRectAt(offset); }
int Memo::OffsetAt(QPoint point) const { return int(view_->OffsetAt(point)); }

void Memo::SetCaretShown(bool shown) {
  caretShown_ = shown;
  view_->SetCaretShown(shown);
}

// repaint draws before it returns, while the update below only asks for a paint, and Qt may merge
// several such requests into one.
void Memo::RepaintTextArea() { view_->viewport()->repaint(); }
void Memo::UpdateTextArea() { view_->viewport()->update(); }
QPixmap Memo::GrabTextArea() { return view_->viewport()->grab(); }

// ---------------------------------------------------------------------------------------------
// Keys

// Key messages are the editor's own: handed to Qt's key handling they would reach the input
// method's code, which under Wayland without a keyboard has no device to ask and crashes.
void Memo::SendKeyMessage(bool down, int virtualKey, quint32 lParam) {
  using Side = TextView::Side;
  // Bits 16 to 23 of lParam hold the scan code and bit 24 the extended-key flag: 0x00360001 gives
  // scan 0x36, not extended.
  const quint32 scan = (lParam >> 16) & 0xFF;
  const bool extended = (lParam >> 24) & 1;
  if (virtualKey == kVkControl) {
    view_->TrackCtrlShift(Qt::Key_Control, extended ? Side::Right : Side::Left, down, false);
  } else if (virtualKey == kVkShift) {
    // The two Shift keys are told apart by scan code, since the extended flag marks the right Ctrl
    // but not the right Shift.
    view_->TrackCtrlShift(Qt::Key_Shift, scan == 0x36 ? Side::Right : Side::Left, down, false);
  } else {
    // Other keys are reported as well, without a name or side, so the tracking of Ctrl and Shift
    // sees that another key came between. Of these only Home, when pressed, also acts on the text.
    view_->TrackCtrlShift(Qt::Key_unknown, Side::None, down, false);
    if (down && virtualKey == kVkHome) view_->Home();
  }
}

namespace {

// A key message posted to the editor.
class KeyMessageEvent : public QEvent {
 public:
  static QEvent::Type Kind() {
    // The type number is registered once, at the first use, and the same number then serves for
    // posting, delivering and recognising the messages.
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
  // Qt's queue takes ownership of the event and deletes it after delivery. The call returns before
  // the key is handled.
  QCoreApplication::postEvent(this, new KeyMessageEvent(down, virtualKey, lParam));
}

void Memo::DeliverPostedKeyMessages() {
  // Handles the waiting key messages before it returns, in the order they were posted; events of
  // other types stay in the queue.
  QCoreApplication::sendPostedEvents(this, KeyMessageEvent::Kind());
}

// Key and input-method events sent to the editor are the view's; posted key messages are the
// editor's own.
bool Memo::event(QEvent* event) {
  // The type is known only at run time, so it cannot be a case of the switch below.
  if (event->type() == KeyMessageEvent::Kind()) {
    const auto* message = static_cast<const KeyMessageEvent*>(event);
    SendKeyMessage(message->down, message->virtualKey, message->lParam);
    return true;
  }
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // One that the view did not take goes on to the parents, as from the view.
      if (view_->TakePassedOn(event)) break;
      [[fallthrough]];
    case QEvent::InputMethod:
      QCoreApplication::sendEvent(view_, event);
      // The inner sendEvent has already offered an untaken key to the parents, so accepting it
      // here keeps Qt from offering it to them a second time.
      event->accept();
      return true;
    default:
      break;
  }
  // A passed-on key also ends here; QWidget leaves a key it has no use for unaccepted, and Qt then
  // tries the parent.
  return QWidget::event(event);
}

void Memo::SetAccessibleName(const QString& name) {
  setAccessibleName(name);
  // The focus is in the view, so assistive tools ask the view for its name as well.
  view_->setAccessibleName(name);
}

}  // namespace platform
