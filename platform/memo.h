#pragma once
// The multi-line edit control: a widget that holds single-byte Windows-1255 text. The text is
// kept in a piece table over the bytes given and drawn by a view of its own (TextView, private
// to platform/) that lays out only the lines it shows.
//
// What a Memo promises, whatever it is built on (callers use this API and nothing else):
// - Text is bytes. Text() is the whole text with CR LF line breaks. Every offset (selection,
//   lines, rectangles, points) is a byte offset into Text(), in which a line break counts two;
//   an offset between the CR and the LF of a break clamps to the end of its line.
// - A line of the text is the bytes between two line breaks, whatever the wrap; the text has one
//   line more than it has line breaks, so the last line may be empty. The line list (Lines) is
//   the lines as displayed instead: a wrapped line counts as several while word wrap is on, and
//   an empty last line is not one.
// - Every change of the text, typed or made by a call, emits Changed(). The modified flag is the
//   owner's: neither undo nor SetText touches it.
// - Text that enters from outside (typed, pasted, dropped, from an input method) and that
//   Windows-1255 cannot hold becomes '?' as it enters, so the screen never shows what a save
//   would not write. The capacity bounds the text as held: calls that would pass it throw
//   CapacityError and change nothing; a key that would pass it is refused, a paste cut to fit.
// - Alignment (flush left or right) and reading order are two states. Ctrl+Shift pressed alone
//   sets the reading order by the Shift key's side, from a person or from SendKeyMessage.
// - Key messages (SendKeyMessage, PostKeyMessage) act on the editor's own state, the Ctrl+Shift
//   pair and the caret, as those keys would; they never pass through the toolkit's input path.
// - A drop of one local file inserts nothing: FileDropped() comes with its name once the drop has
//   finished. A drop of text inserts the text; a drop of several files is refused.
// - Key and input-method events sent to the widget act as they would in its text area, which is
//   its focus proxy. KeyPressed() comes before the editor acts on a key; DoubleClicked() comes for
//   a double click in the text area.
// - The text area is the inside of the editor, without frame and scroll bars: ClientWidth(),
//   ClientHeight(), CaretRect(), OffsetRect(), OffsetAt() and GrabTextArea() are in its
//   coordinates.
// - The font set on the widget (setFont) and the pitch choose the face the text is drawn in,
//   DrawFont(); SetTextColor() its colour.
// - SetAccessibleName() names the editor for assistive technology, the text area included.
// - The wheel turned with Ctrl held over the text area scrolls nothing: WheelWithCtrl() comes
//   with the whole notches turned.
#include <functional>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <string_view>
#include <vector>

class QKeyEvent;

namespace platform {

class LineList;
class TextView;

class Memo : public QWidget {
  Q_OBJECT

 public:
  // The capacity in bytes of the text as held (a line break counts two), as an edit control's
  // text limit: SetText and ReplaceSelection throw CapacityError past it; typing that would pass
  // it is refused, and a paste or an input method's text is cut to what fits.
  // What int offsets allow; memory may run out before it.
  static constexpr qsizetype kCapacity = 0x7fffffff;
  void SetCapacity(qsizetype bytes) { capacity_ = bytes; }
  qsizetype Capacity() const { return capacity_; }

  explicit Memo(QWidget* parent = nullptr);
  ~Memo() override;

  // Whole text with CR LF line breaks: TextImage(), shared, not copied.
  QByteArray Text() const;
  // Replaces the whole text; lone CR and lone LF become line breaks (with `lfBreaksOnly`, LF alone
  // breaks a line and a CR is a character). Leaves nothing to undo.
  void SetText(const QByteArray& bytes, bool lfBreaksOnly = false);
  void Clear();
  // Length of Text() without building it.
  qsizetype TextLength() const;
  // The text in one piece, built on the first call after a change and kept until the next one.
  const QByteArray& TextImage() const;
  // Text() as stretches of bytes in order, without building it in one piece; valid until the
  // next change of the text.
  std::vector<std::string_view> TextPieces() const;
  // The text as the editor shows it, read from the display and not from the bytes: each byte as
  // the code page's character, a line break as '\n', a CR held as a character as
  // codepage::kHeldCr.
  QString ShownText() const;

  // The lines of the text, numbered from 0.
  struct LineSpan {
    int start = 0;        // offset of the line's first byte
    int length = 0;       // its bytes, the line break not counted
    int breakLength = 0;  // 2 for the CR LF that ends it, 0 for the last line
  };
  // The line that holds `offset` (clamped to the text).
  int LineOfOffset(int offset) const;
  // A line past the last is the empty span at the end of the text.
  LineSpan LineBounds(int line) const;
  QByteArray LineBytes(int line) const;

  // Selection as byte offsets into Text().
  int SelStart() const;
  int SelLength() const;
  // Start and length in one step; offsets past the end clamp to the end. Scrolls the caret into
  // view.
  void SetSelection(int start, int length);
  QByteArray SelText() const;
  // Replaces the selection. Without undo the undo history is cleared.
  void ReplaceSelection(const QByteArray& bytes, bool canUndo);
  // Replaces [from, to) with its own bytes in which `bytes` take the place of the `length` bytes
  // at each offset that `next` returns, in order, each range inside [from, to) and none before
  // the end of the one before, until it returns a negative offset: one edit without undo, as
  // many ReplaceSelection calls without undo would make it, the caret right after it. The
  // bytes between the ranges stay as they are (a CR held as a character included). Throws
  // CapacityError past the capacity, and changes nothing then.
  void ReplaceEach(int from, int to, int length, const QByteArray& bytes,
                   const std::function<int()>& next);
  void ScrollToCaret();

  // The line list: the lines as displayed, the first `maxCount` of them (all when negative);
  // lays out only the lines it needs.
  QList<QByteArray> Lines(int maxCount = -1) const;
  // The line list copied into `list` in one piece.
  void CopyLinesTo(LineList& list) const;

  // Set by the owner on every change (its change handler); cleared after loads and saves.
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  bool CanUndo() const;
  void Undo();
  void Redo();
  // A read-only editor takes no edits from a person; calls still change its text.
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);

  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void ClearSelection();  // deletes the selection, undoably
  // Selects the whole text and hands it to the primary selection where there is one.
  void SelectAll();

  // Word wrap at the editor's width; the horizontal scroll bar goes while it is on.
  bool WordWrap() const;
  void SetWordWrap(bool wrap);
  // Scroll bars always shown or never.
  bool HorizontalScrollBar() const;
  bool VerticalScrollBar() const;
  void SetScrollBars(bool horizontal, bool vertical);
  // The vertical scroll position's range, from 0 to ScrollMaximum(), and a position in it.
  int ScrollMaximum() const;
  void ScrollTo(int position);

  // The editor font's pitch, which QFont does not keep: it chooses the face shown for the design
  // face. Default is the pitch of a font that was set without one.
  enum class FontPitch { Default, Variable, Fixed };
  FontPitch Pitch() const { return pitch_; }
  void SetPitch(FontPitch pitch);
  // The face that the font as set and the pitch choose: the font as set, except that the design
  // face "System" is shown in a fixed or a proportional face with Hebrew as the pitch says.
  QFont DisplayFont() const;
  // The font the text is drawn in: DisplayFont() once a change of font or pitch has reached it.
  QFont DrawFont() const;
  // The colour of the text.
  QColor TextColor() const;
  void SetTextColor(const QColor& color);

  // Direction: alignment (flush left or right) and reading order are two separate states, as in
  // the platform's edit control. The reading order follows Ctrl+Shift pressed alone: with the
  // right Shift it becomes right to left, with the left Shift left to right, whichever Ctrl key
  // is held and whether the keys come from a person or from SendKeyMessage.
  bool RightAligned() const { return rightAligned_; }
  void SetRightAligned(bool right);
  bool RightToLeftReading() const { return rtlReading_; }

  // A key message as the edit control receives it: key down or up, a virtual key
  // (platform/virtualkeys.h) and the keystroke's lParam (scan code in bits 16..23, extended-key
  // flag in bit 24). Delivered before the call returns. Ctrl and Shift count for the Ctrl+Shift
  // pair, Home moves the caret as the Home key does; other keys only spoil a pair being pressed.
  void SendKeyMessage(bool down, int virtualKey, quint32 lParam);
  // The same message delivered later, from the event loop, after what is already queued.
  void PostKeyMessage(bool down, int virtualKey, quint32 lParam);
  // Delivers the posted key messages now.
  void DeliverPostedKeyMessages();

  // The text area: its size, the caret's rectangle and that of a caret at `offset`, and the
  // offset nearest to a point.
  int ClientWidth() const;
  int ClientHeight() const;
  QRect CaretRect() const;
  QRect OffsetRect(int offset) const;
  int OffsetAt(QPoint point) const;
  // The caret drawn or not (pictures of the text without a blinking caret).
  bool CaretShown() const { return caretShown_; }
  void SetCaretShown(bool shown);
  // The text area drawn now, or once control returns to the event loop; a picture of it.
  void RepaintTextArea();
  void UpdateTextArea();
  QPixmap GrabTextArea();

  // The name a screen reader gives the editor, on the widget and on its text area, which has the
  // focus.
  void SetAccessibleName(const QString& name);

 signals:
  // Every change of the text.
  void Changed();
  // A key pressed in the text area, before the editor acts on it.
  void KeyPressed(QKeyEvent* event);
  // A double click in the text area.
  void DoubleClicked();
  // One local file was dropped on the editor (never while it is read-only); its name as Qt gives
  // it.
  void FileDropped(const QString& fileName);
  // The wheel turned over the text area with Ctrl held, by `notches` whole notches: positive away
  // from the person, negative towards. Parts of a notch (a touchpad's) add up.
  void WheelWithCtrl(int notches);

 protected:
  bool event(QEvent* event) override;

 private:
  void CheckCapacity(qsizetype newLength) const;
  // Bytes the display text takes in the document: a line break is CR LF.
  static qsizetype HeldLength(const QString& text);
  // Bytes that typing or a paste may add in place of the selection.
  qsizetype Room() const;
  void SetRightToLeftReading(bool rtl);

  qsizetype capacity_ = kCapacity;
  FontPitch pitch_ = FontPitch::Default;
  bool modified_ = false;
  bool rightAligned_ = false;
  bool rtlReading_ = false;
  bool caretShown_ = true;

  friend class TextView;
  TextView* view_ = nullptr;
  // TextImage(): the text in one piece, as of the table's revision imageRevision_; dropped at
  // the next change.
  mutable QByteArray image_;
  mutable quint64 imageRevision_ = ~quint64{0};
};

}  // namespace platform
