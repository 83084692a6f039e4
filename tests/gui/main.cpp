// Widget tests: one QApplication on the offscreen platform for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "app/km_startup.h"
#include "platform/application.h"

namespace {

QtMessageHandler g_previous = nullptr;

// The offscreen platform warns about window hints it cannot honour; nothing to see.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("propagateSizeHints"))) return;
  if (g_previous) g_previous(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A window without a settings file beside its program reads and writes the user's own one:
  // give the run a configuration folder of its own.
  const QTemporaryDir config;
  if (!config.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  g_previous = qInstallMessageHandler(QuietHandler);
  QApplication app(argc, argv);
  InitResources();
  platform::SetUpApplication(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
