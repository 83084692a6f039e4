/*
 * Shows the built-in help text in a memo that fills a separate window. The constructor configures
 * the memo, encodes the text into it, connects its signals and finishes with FormCreate, which
 * applies word wrap and direction. Key presses and double clicks in the memo come back to the form
 * through those signals.
 */
#include "help/km_read.h"

#include <QFile>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "hebrew/km_heb.h"
#include "platform/application.h"
#include "platform/memo.h"
#include "platform/textcodec.h"

TReadMeForm* ReadMeForm = nullptr;

// The resource is compiled into this library; a reference keeps it in the link.
static void InitHelpResource() { Q_INIT_RESOURCE(help); }

namespace km_read {

// Gives an empty string when the resource cannot be opened.
QString HelpDocument() {
  InitHelpResource();
  QFile file(QStringLiteral(":/help/readme.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace km_read

TReadMeForm::TReadMeForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("ReadMeForm"));
  setWindowTitle(QStringLiteral("Kulmo - קרא אותי"));
  QFont font = platform::DesignWindowFont();
  font.setPixelSize(13);
  setFont(font);
  resize(462, 249);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rm_Memo1 = new platform::Memo(this);
  rm_Memo1->setObjectName(QStringLiteral("rm_Memo1"));
  rm_Memo1->setFont(platform::DesignEditorFont());
  rm_Memo1->SetReadOnly(true);
  rm_Memo1->SetScrollBars(false, true);
  rm_Memo1->SetWordWrap(false);
  // Shown through the code page like every document.
  rm_Memo1->SetText(platform::EncodeText(km_read::HelpDocument()));
  layout->addWidget(rm_Memo1);
  connect(rm_Memo1, &platform::Memo::KeyPressed, this, [this](QKeyEvent* key) {
    // Escape is recognised by key code, other keys by their text; keys that produce no text, such
    // as the arrows, are not passed on.
    if (key->key() == Qt::Key_Escape)
      rm_Memo1KeyPress(QChar(27));
    else if (!key->text().isEmpty())
      rm_Memo1KeyPress(key->text().at(0));
  });
  connect(rm_Memo1, &platform::Memo::DoubleClicked, this, &TReadMeForm::rm_Memo1DblClick);

  // Must come after rm_Memo1 is created, because it uses the memo.
  FormCreate();
}

TReadMeForm::~TReadMeForm() {
  if (ReadMeForm == this) ReadMeForm = nullptr;
}

void TReadMeForm::FormCreate() {
  rm_Memo1->SetWordWrap(true);
  km_heb::SetDirection(rm_Memo1, drRightToLeft);
}

void TReadMeForm::rm_Memo1KeyPress(QChar key) {
  // The form does not set WA_DeleteOnClose, so close() hides it and it can be shown again.
  if (key == QChar(27)) close();
}

void TReadMeForm::rm_Memo1DblClick() { rm_Memo1->RepaintTextArea(); }
