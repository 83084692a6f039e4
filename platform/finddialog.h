#pragma once
// The modeless find and replace dialogs: Hebrew, laid out right to left, created hidden with
// their owner window and kept for the run. Their texts are Windows-1255 bytes, at most 255 of
// them; what the code page cannot hold is typed as '?'. Options are TFindOptions.
#include <QByteArray>
#include <QDialog>
#include <QList>
#include <functional>

#include "platform/findoptions.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {

// Find text, whole word, match case, up or down; Find next (the default button) and Cancel.
class FindDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr qsizetype kMaxText = 255;

  explicit FindDialog(QWidget* owner);

  QByteArray FindText() const { return findText_; }
  // Keeps the first kMaxText bytes (never half a line break).
  void SetFindText(const QByteArray& text);
  // The controls' options as they are now, with frReplace or frReplaceAll when the last press
  // was Replace or Replace all.
  TFindOptions Options() const;
  void SetOptions(TFindOptions options);
  // Shows the dialog with its find text selected, or brings it to the front when it is open.
  void Execute();

  QLineEdit* FindEdit = nullptr;
  QCheckBox* WholeWord = nullptr;
  QCheckBox* MatchCase = nullptr;
  QRadioButton* Up = nullptr;    // the find dialog only
  QRadioButton* Down = nullptr;  // the find dialog only
  QPushButton* FindNextButton = nullptr;
  QPushButton* CancelButton = nullptr;

 signals:
  // Find next was pressed.
  void Find();

 protected:
  // The parts both dialogs have, not yet laid out.
  struct Common {};
  FindDialog(QWidget* owner, const QString& caption, Common);
  // A text field that holds its text as bytes in `bytes`.
  QLineEdit* NewField(QByteArray& bytes);
  static void SetField(QLineEdit* field, QByteArray& bytes, const QByteArray& text);
  // The label of a field: its buddy, which gives the field its accessible name.
  QLabel* NewLabel(const QString& text, QLineEdit* field);
  // A button that searches, enabled while there is a find text: a press records `pressed` in the
  // options and then runs `report`.
  QPushButton* NewSearchButton(const QString& caption, TFindOptions pressed,
                               const std::function<void()>& report);
  void UpdateButtons();
  // The arrow keys on the direction buttons.
  bool eventFilter(QObject* watched, QEvent* event) override;

  TFindOptions pressed_ = 0;  // frReplace or frReplaceAll of the last press
  QByteArray findText_;
  QByteArray replaceText_;  // the replace dialog only
  QList<QPushButton*> searchButtons_;
};

// Find text, replace text, whole word, match case (always downward); Find next (the default
// button), Replace, Replace all and Cancel.
class ReplaceDialog : public FindDialog {
  Q_OBJECT

 public:
  explicit ReplaceDialog(QWidget* owner);

  QByteArray ReplaceText() const { return replaceText_; }
  void SetReplaceText(const QByteArray& text);

  QLineEdit* ReplaceEdit = nullptr;
  QPushButton* ReplaceButton = nullptr;
  QPushButton* ReplaceAllButton = nullptr;

 signals:
  // Replace or Replace all was pressed (Options() tells which).
  void Replace();
};

}  // namespace platform
