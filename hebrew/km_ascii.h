#pragma once
// The dialog that asks how a DOS Hebrew file is to be converted.
#include <QDialog>

class QLabel;
class QPushButton;

enum TConversion { cvRightToLeft = 0, cvLeftToRight = 1, cvNone = 2 };

class TAskASCIIForm : public QDialog {
  Q_OBJECT

 public:
  // Modal results of the buttons and of the close box.
  enum { mrOk = 1, mrCancel = 2, mrAbort = 3, mrYes = 6 };

  explicit TAskASCIIForm(QWidget* parent = nullptr);
  ~TAskASCIIForm() override;

  QLabel* Label2;
  QLabel* Label1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QPushButton* BitBtn3;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

// Created once at start-up, hidden.
extern TAskASCIIForm* AskASCIIForm;

namespace km_ascii {

// Shows the dialog modally under `caption`: the first button gives cvRightToLeft, the second
// cvLeftToRight, anything else (the third button, Escape, the close box) cvNone.
TConversion AskConversion(TAskASCIIForm* form, const QString& caption);

}  // namespace km_ascii
