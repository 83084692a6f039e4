// Tests of windows on a real display server: one QApplication on the platform named by
// KULMO_TEST_PLATFORM ("xcb": the X server named by DISPLAY; "wayland": the compositor named by
// WAYLAND_DISPLAY), in a home of its own.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/km_startup.h"
#include "platform/application.h"
#include "tests/support/private_home.h"

int main(int argc, char** argv) {
  const testing_support::PrivateHome home;  // outlives the application
  qputenv("QT_QPA_PLATFORM", KULMO_TEST_PLATFORM);
  QApplication app(argc, argv);
  InitResources();
  platform::SetUpApplication(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
