#pragma once
// The multi-line edit control: a QPlainTextEdit that holds single-byte Windows-1255 text.
// Text, selection offsets and lines are bytes; a line break is CR LF and counts two in offsets.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPlainTextEdit>

namespace platform {

class LineList;

// The virtual keys that key messages carry.
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_HOME = 0x24;

class Memo : public QPlainTextEdit {
  Q_OBJECT

 public:
  // The capacity in bytes of the text as held (a line break counts two), as an edit control's
  // text limit: SetText, ReplaceSelection and AppendLine throw CapacityError past it; typing
  // that would pass it is refused, and a paste or an input method's text is cut to what fits.
  static constexpr qsizetype kCapacity = qsizetype{128} * 1024 * 1024;
  qsizetype Capacity() const { return capacity_; }
  void SetCapacity(qsizetype bytes) { capacity_ = bytes; }

  explicit Memo(QWidget* parent = nullptr);

  // Whole text with CR LF line breaks: the editor's byte image, shared, not copied.
  QByteArray Text() const;
  // Replaces the whole text; lone CR and lone LF become line breaks (with `lfBreaksOnly`, LF alone
  // breaks a line and a CR is a character). Leaves nothing to undo.
  void SetText(const QByteArray& bytes, bool lfBreaksOnly = false);
  // SetText in two steps, for a caller that acts between them: the text as the editor will hold
  // it ('\n' for line breaks), checked against the capacity first, then placing `bytes` as that
  // text.
  QString TextToPlace(const QByteArray& bytes, bool lfBreaksOnly = false) const;
  void PlaceText(const QByteArray& bytes, const QString& text, bool lfBreaksOnly = false);
  void Clear();
  // Length of Text() without building it.
  qsizetype TextLength() const;
  // Text() without a reference of its own: valid until the next change of the text.
  const QByteArray& TextImage() const;

  // Selection as byte offsets into Text(). Setting the start collapses the selection there.
  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int offset);
  void SetSelLength(int length);
  // Start and length in one step; offsets past the end clamp to the end. Scrolls the caret into
  // view.
  void SetSelection(int start, int length);
  QByteArray SelText() const;
  // Replaces the selection. Without undo the undo history is cleared.
  void ReplaceSelection(const QByteArray& bytes, bool canUndo);

  // The line list: the lines as displayed (a wrapped line counts as several while word wrap is
  // on). An empty last line after a final line break is not a line.
  int LineCount() const;
  // The first `maxCount` lines (all when negative); lays out only the blocks it needs.
  QList<QByteArray> Lines(int maxCount = -1) const;
  QByteArray Line(int index) const;
  // The line list copied into `list` in one piece.
  void CopyLinesTo(LineList& list) const;
  // Adds a line at the end, as a line list does: the text ends with a line break afterwards.
  void AppendLine(const QByteArray& line);

  // Set by the owner on every change (its change handler); cleared after loads and saves.
  bool Modified() const;
  void SetModified(bool modified);
  bool CanUndo() const;
  void Undo();

  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void ClearSelection();  // deletes the selection, undoably
  void SelectAll();

  bool WordWrap() const;
  void SetWordWrap(bool wrap);

  // The editor font's pitch, which QFont does not keep: it chooses the face shown for the design
  // face. Default is the pitch of a font that was set without one.
  enum class FontPitch { Default, Variable, Fixed };
  FontPitch Pitch() const { return pitch_; }
  void SetPitch(FontPitch pitch);
  // The face drawn: the font as set, except that the design face "System" is shown in a fixed or
  // a proportional face with Hebrew as the pitch says.
  QFont DisplayFont() const;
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

  // A key message as the edit control receives it: key down or up, a virtual key and the
  // keystroke's lParam (scan code in bits 16..23, extended-key flag in bit 24). Delivered
  // before the call returns.
  void SendKeyMessage(bool down, int virtualKey, quint32 lParam);

  // Byte offset <-> document position.
  int OffsetOfPosition(int position) const;
  int PositionOfOffset(int offset) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  // Plain text only, built in one piece: what copy, cut and the primary selection hand over.
  QMimeData* createMimeDataFromSelection() const override;
  void changeEvent(QEvent* event) override;

 private:
  void CheckCapacity(qsizetype newLength) const;
  // Bytes the display text takes in the document: a line break is CR LF.
  static qsizetype HeldLength(const QString& text);
  // Bytes that typing or a paste may add in place of the selection.
  qsizetype Room() const;
  void ApplyTextOption();
  void SetRightToLeftReading(bool rtl);
  void TrackCtrlShift(QKeyEvent* event, bool down);
  void DropSelectionText();

  qsizetype capacity_ = kCapacity;
  FontPitch pitch_ = FontPitch::Default;
  // The selection's text last handed to the clipboard, while the document is unchanged: copy and
  // the primary selection then share one string.
  mutable QString selectionText_;
  mutable int selectionRevision_ = -1, selectionFrom_ = 0, selectionTo_ = 0;
  bool modified_ = false;
  bool rightAligned_ = false;
  bool rtlReading_ = false;
  // The Ctrl+Shift pair being pressed: which keys are down, and whether anything else was.
  enum class Side { None, Left, Right };
  Side ctrlDown_ = Side::None;
  Side shiftDown_ = Side::None;
  bool pairSpoiled_ = false;
  bool pairComplete_ = false;
  // The text as bytes, kept current through every change of the document (contentsChange):
  // built from the bytes given to SetText and patched where the document changed since. Edits
  // leave a gap of unused bytes at gapAt_, so that keys typed near each other move only the
  // bytes between them; TextImage() closes it.
  void ApplyChange(int position, int removed, int added);
  void RebuildImage() const;
  void MoveGap(qsizetype at);
  void CloseGap() const;
  static constexpr qsizetype kGap = 64 * 1024;
  mutable QByteArray image_;
  mutable qsizetype imageBreaks_ = 0;  // line breaks in the image (CR LF pairs)
  qsizetype gapAt_ = 0;
  mutable qsizetype gapSize_ = 0;
  bool settingText_ = false;  // SetText builds the image itself
};

}  // namespace platform
