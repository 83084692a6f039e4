#pragma once
// The text area inside a Memo: Qt's plain-text editor with the edit control's rules for what
// enters it (the code-page filter, the capacity), Ctrl+Shift tracking, and the clipboard's text
// built in one piece. Private to platform/: nothing outside it sees this widget.
#include <QPlainTextEdit>
#include <QString>

namespace platform {

class Memo;

class MemoEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit MemoEdit(Memo& memo);

  // A key event that this widget did not take and Qt passes on to its parent, the Memo: once
  // asked, forgotten.
  bool TakePassedOn(const QEvent* event);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  // A file dropped is opened by the Memo's owner, not inserted (Memo::FileDropped).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Plain text only, built in one piece: what copy, cut and the primary selection hand over.
  QMimeData* createMimeDataFromSelection() const override;
  void changeEvent(QEvent* event) override;
  // With Ctrl held: Memo::WheelWithCtrl instead of scrolling or zooming.
  void wheelEvent(QWheelEvent* event) override;

 private:
  friend class Memo;

  enum class Side { None, Left, Right };
  // A key that goes down or up, for the Ctrl+Shift pair: Qt::Key_Control, Qt::Key_Shift (with
  // the key's side) or any other key.
  void TrackCtrlShift(int key, Side side, bool down, bool autoRepeat);
  void TrackCtrlShift(QKeyEvent* event, bool down);
  // The Home key with the Ctrl and Shift keys held as tracked.
  void Home();
  // A drag or drop of local files: accepted for one file while the editor takes edits (the Memo
  // announces its drop), refused for several; false for anything else, which is the text's.
  bool HandledAsFiles(QDropEvent* event, QString* fileName = nullptr);
  void DropSelectionText();

  Memo& memo_;
  const QEvent* passedOn_ = nullptr;
  // The selection's text last handed to the clipboard, while the document is unchanged: copy and
  // the primary selection then share one string.
  mutable QString selectionText_;
  mutable int selectionRevision_ = -1, selectionFrom_ = 0, selectionTo_ = 0;
  // The Ctrl+Shift pair being pressed: which keys are down, and whether anything else was.
  Side ctrlDown_ = Side::None;
  Side shiftDown_ = Side::None;
  bool pairSpoiled_ = false;
  bool pairComplete_ = false;
  // The part of a notch turned with Ctrl held that has not yet made a whole one.
  int ctrlWheelRest_ = 0;
};

}  // namespace platform
