#include "app/km_startup.h"

#include <QApplication>

#include "app/km_main.h"
#include "app/km_param.h"
#include "platform/application.h"
#include "platform/dispatch.h"

void InitResources() { Q_INIT_RESOURCE(kulmo); }

int RunKulmo(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kulmo"));
  InitResources();
  platform::SetUpApplication(app);

  Tmainform form;  // FormCreate runs at the end of its construction
  form.show();     // FormShow runs before the window reaches the screen
  platform::Dispatch(&form, [] { km_param::ApplyCommandLine(); });
  return app.exec();
}
