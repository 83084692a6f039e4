// Wayland tests: one QApplication on the wayland platform, a client of the compositor named by
// WAYLAND_DISPLAY, in a home of its own.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/km_startup.h"
#include "platform/application.h"
#include "tests/support/private_home.h"

int main(int argc, char** argv) {
  const testing_support::PrivateHome home;  // outlives the application
  qputenv("QT_QPA_PLATFORM", "wayland");
  QApplication app(argc, argv);
  InitResources();
  platform::SetUpApplication(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
