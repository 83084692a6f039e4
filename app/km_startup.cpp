#include "app/km_startup.h"

#include <QApplication>

#include "app/km_main.h"
#include "app/km_param.h"
#include "hebrew/km_ascii.h"
#include "help/km_read.h"
#include "platform/application.h"
#include "platform/dispatch.h"
#include "platform/memo.h"

void InitResources() { Q_INIT_RESOURCE(kulmo); }

void CreateSecondaryWindows(Tmainform* owner) {
  ReadMeForm = new TReadMeForm(owner);  // a window of its own: created hidden
  AskASCIIForm = new TAskASCIIForm(owner);
  AskASCIIForm->hide();
}

int RunKulmo(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kulmo"));
  InitResources();
  platform::SetUpApplication(app);

  Tmainform form;  // FormCreate runs at the end of its construction
  form.show();     // FormShow runs before the window reaches the screen
  CreateSecondaryWindows(&form);
  // A new editor reads left to right; the keyboard starts in US English before the command
  // line sets the editor's direction.
  form.StartKeyboardLayout();
  platform::Dispatch(&form, [&argc, argv] { km_param::ApplyCommandLine(argc, argv); });
  return app.exec();
}
