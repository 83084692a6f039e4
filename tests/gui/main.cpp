// Widget tests: one QApplication on the offscreen platform for the whole run, in a home of its
// own.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/km_startup.h"
#include "platform/application.h"
#include "tests/support/private_home.h"

namespace {

QtMessageHandler g_previous = nullptr;

// The offscreen platform warns about window hints it cannot honour; nothing to see.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("propagateSizeHints"))) return;
  if (g_previous) g_previous(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  const testing_support::PrivateHome home;  // outlives the application
  qputenv("QT_QPA_PLATFORM", "offscreen");
  g_previous = qInstallMessageHandler(QuietHandler);
  QApplication app(argc, argv);
  InitResources();
  platform::SetUpApplication(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
