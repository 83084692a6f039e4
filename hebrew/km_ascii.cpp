/*
 * Asks which way a file is to be converted, through a fixed-size form with three stacked buttons.
 * The constructor ties each button to a result code that its click hands to done(). Escape and
 * Enter are turned into clicks on those same buttons, while the close box ends with a code of its
 * own. AskConversion titles the form it is given, runs it modally and maps the code to a
 * TConversion.
 */
#include "hebrew/km_ascii.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/application.h"
#include "platform/caption.h"
#include "platform/dialogs.h"

TAskASCIIForm* AskASCIIForm = nullptr;

namespace {

// The texts are stored for a left-to-right line (the colon first); the mark keeps it so.
QString LeftToRight(const QString& text) { return QChar(0x200E) + text; }

}  // namespace

TAskASCIIForm::TAskASCIIForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AskASCIIForm"));
  setWindowTitle(QStringLiteral("ASCII המרת קובץ"));
  setFixedSize(265, 202);
  QFont font = platform::DesignWindowFont();
  font.setPixelSize(11);
  setFont(font);

  Label2 = new QLabel(LeftToRight(QStringLiteral("ASCII  המרת קובץ")), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  QFont title = font;
  title.setPixelSize(13);
  title.setBold(true);
  title.setUnderline(true);
  Label2->setFont(title);
  // Without AlignAbsolute Qt would swap left and right under a right-to-left layout.
  Label2->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
  Label2->setGeometry(8, 8, 249, 20);

  Label1 = new QLabel(LeftToRight(QStringLiteral(":בחר באופן המתאים להמרת הקובץ לפי תוכנו")), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
  Label1->setGeometry(8, 34, 249, 18);

  struct Button {
    // Address of the member that receives the button, so one loop can fill all three.
    QPushButton** field;
    const char* name;
    QString text;
    const char* picture;
    int result;
  };
  const Button buttons[] = {
      {&BitBtn1, "BitBtn1", QStringLiteral("   סדר קריאה מימין לשמאל"), ":/icons/conv_rtl.svg",
       mrOk},
      {&BitBtn2, "BitBtn2", QStringLiteral("   סדר קריאה משמאל לימין"), ":/icons/conv_ltr.svg",
       mrYes},
      {&BitBtn3, "BitBtn3", QStringLiteral("ללא המרה"), nullptr, mrAbort},
  };
  int top = 62;
  for (const Button& b : buttons) {
    auto* button = new QPushButton(LeftToRight(b.text), this);
    button->setObjectName(QLatin1String(b.name));
    if (b.picture) {
      button->setIcon(QIcon(QLatin1String(b.picture)));
      button->setIconSize(QSize(16, 16));
    }
    button->setGeometry(22, top, 220, 30);
    // Buttons in a dialog are auto-default unless told otherwise; switched off, they leave Enter
    // to keyPressEvent.
    button->setAutoDefault(false);
    // Copied because the lambda outlives the local array that b refers to.
    const int result = b.result;
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    *b.field = button;
    // 30 for the button and a gap of 14: tops at 62, 106 and 150.
    top += 44;
  }
  // Enter presses the focused button; the first one has the focus when the dialog opens.
  BitBtn1->setDefault(false);
}

TAskASCIIForm::~TAskASCIIForm() {
  // Another instance being destroyed leaves the global pointer alone.
  if (AskASCIIForm == this) AskASCIIForm = nullptr;
}

void TAskASCIIForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Set on each showing, since a hidden form remembers the button focused last time.
  BitBtn1->setFocus();
}

void TAskASCIIForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // Ends with mrAbort, where QDialog's own Escape handling would reject with 0.
      BitBtn3->click();  // the cancel button
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
        focused->click();
        return;
      }
      break;
    default:
      break;
  }
  QDialog::keyPressEvent(event);
}

void TAskASCIIForm::closeEvent(QCloseEvent* event) {
  // done() hides the form and ends the modal run itself, so the close event is refused.
  event->ignore();
  done(mrCancel);
}

namespace km_ascii {

TConversion AskConversion(TAskASCIIForm* form, const QString& caption) {
  form->setWindowTitle(platform::LiteralTitle(caption));
  switch (platform::CurrentDialogs().ExecuteModal(*form)) {
    case TAskASCIIForm::mrOk:
      return cvRightToLeft;
    case TAskASCIIForm::mrYes:
      return cvLeftToRight;
    default:
      return cvNone;
  }
}

}  // namespace km_ascii
