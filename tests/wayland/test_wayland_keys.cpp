// The main window's shortcuts as a Wayland client, keys pressed by key code on the X server that
// weston's X11 back end takes its keys, keymap and locked group from: every shortcut of the
// command table runs in every layout group, the keymap changed while the program runs.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/km_main.h"
#include "platform/memo.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/xtest_keys.h"

// X11 headers last: their macros (None, Bool, Status, ...) clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

constexpr int kWaitMs = 5000;

struct DisplayCloser {
  void operator()(Display* dpy) const { XCloseDisplay(dpy); }
};
using XServer = std::unique_ptr<Display, DisplayCloser>;

// Gives the X input focus to the compositor's window, which then takes the server's keys.
bool FocusCompositor(Display* dpy) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) return false;
  Window compositor = 0;
  for (unsigned i = 0; i < count && !compositor; ++i) {
    XClassHint hint{};
    if (!XGetClassHint(dpy, children[i], &hint)) continue;
    if (hint.res_class && std::string(hint.res_class) == "Weston Compositor")
      compositor = children[i];
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  XFree(children);
  if (!compositor) return false;
  XSetInputFocus(dpy, compositor, RevertToPointerRoot, CurrentTime);
  XSync(dpy, False);
  return true;
}

// Waits until the key of the Hebrew letter samekh (X in US English) types `typed` in the editor:
// the compositor has sent the keymap and the group to the program.
bool WaitForSamekhKey(Tmainform& form, Display* dpy, const QByteArray& typed) {
  const unsigned key = testing_support::KeycodeOf(dpy, XK_hebrew_samech);
  return key && QTest::qWaitFor(
                    [&] {
                      form.Memo1->SetText("");
                      testing_support::PressChord(dpy, {key});
                      (void)QTest::qWaitFor([&form] { return !form.Memo1->Text().isEmpty(); }, 500);
                      return form.Memo1->Text() == typed;
                    },
                    kWaitMs);
}

TEST(WaylandKeys, EveryShortcutRunsWhateverGroupIsLocked) {
  ASSERT_TRUE(QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
  const XServer x(XOpenDisplay(std::getenv("KULMO_TEST_X_DISPLAY")));
  ASSERT_TRUE(x) << "no X server named by KULMO_TEST_X_DISPLAY";
  testing_support::ScriptedDialogs dialogs;
  const auto form = std::make_unique<Tmainform>();
  form->show();
  ASSERT_TRUE(FocusCompositor(x.get()));
  // Activated by the compositor when it gives the window its keyboard.
  ASSERT_TRUE(QTest::qWaitFor([&form] { return form->isActiveWindow(); }, kWaitMs));

  struct Case {
    const char* layouts;
    int group;
    QByteArray samekhKey;  // what the key of samekh types then
  };
  // Hebrew as the second group and as the first, locked; then the Latin group locked; then a
  // Latin group whose letters sit on other keys: in Dvorak Z is the key that types '.' in Hebrew,
  // a key the compositor's first keymap names '/'.
  const Case cases[] = {{"us,il", 1, "\xF1"},
                        {"il,us", 0, "\xF1"},
                        {"us,il", 0, "x"},
                        {"il,us", 1, "x"},
                        {"il,us(dvorak)", 0, "\xF1"}};
  for (const Case& c : cases) {
    const std::string trace = std::string(c.layouts) + " group " + std::to_string(c.group);
    SCOPED_TRACE(trace);
    ASSERT_TRUE(testing_support::SetKeymap(x.get(), c.layouts));
    testing_support::LockGroup(x.get(), c.group);
    ASSERT_TRUE(WaitForSamekhKey(*form, x.get(), c.samekhKey));
    testing_support::ReadyEveryShortcut(*form);
    testing_support::ExpectEveryShortcutRuns(*form, x.get(), trace);
  }
}

}  // namespace
