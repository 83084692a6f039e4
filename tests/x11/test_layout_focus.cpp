// The keyboard layout per application on a real X server, where the locked group is shared by
// every client: the program's group while it has the focus (its own dialogs included), the
// group found before it took the keyboard once another program has the focus.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <memory>

#include "app/km_main.h"
#include "hebrew/km_heb.h"
#include "platform/finddialog.h"
#include "platform/memo.h"
#include "tests/support/scripted_dialogs.h"

// X11 headers last: their macros (None, Bool, Status, ...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int kWaitMs = 5000;

Display* display() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

int lockedGroup() {
  XkbStateRec state{};
  return XkbGetState(display(), XkbUseCoreKbd, &state) == Success ? state.group : -1;
}

// The locked group once it is `expected`, or as it is when the wait runs out.
int groupOnceItIs(int expected) {
  (void)QTest::qWaitFor([expected] { return lockedGroup() == expected; }, kWaitMs);
  return lockedGroup();
}

// Another program: a window of a connection of its own, which takes the focus when asked.
class OtherProgram {
 public:
  OtherProgram() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 600, 0, 100, 100, 0, 0, 0);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~OtherProgram() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  bool Ok() const { return display_ != nullptr; }
  // The X input focus to this window; true once the program has noticed that it lost it.
  bool TakeFocus() {
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    return QTest::qWaitFor(
        [] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, kWaitMs);
  }
  // The X input focus to a window of the program under test, as a click on it would give it (Qt
  // itself asks with the time of the last event it saw, which the server may find too old).
  void GiveFocusTo(QWidget* window) {
    XSetInputFocus(display_, Window(window->winId()), RevertToParent, CurrentTime);
    XSync(display_, False);
  }
  void LockGroup(int group) {
    XkbLockGroup(display_, XkbUseCoreKbd, unsigned(group));
    XSync(display_, False);
  }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
};

TEST(LayoutPerApplication, TheProgramsGroupWhileItHasTheFocusTheOtherProgramsAfter) {
  ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
  ASSERT_EQ(std::system("timeout 10 setxkbmap -layout us,il,de"), 0);
  OtherProgram other;
  ASSERT_TRUE(other.Ok());
  ASSERT_TRUE(other.TakeFocus());
  other.LockGroup(2);  // a person's German in the other program

  testing_support::ScriptedDialogs dialogs;
  const auto form = std::make_unique<Tmainform>();
  form->show();
  // The start-up switch to US English, before the window has the focus: nothing changes yet.
  km_heb::SetKeyboardLayout(drLeftToRight);
  QTest::qWait(100);
  EXPECT_EQ(lockedGroup(), 2);

  other.GiveFocusTo(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kWaitMs));
  EXPECT_EQ(groupOnceItIs(0), 0) << "the program's US English";
  form->btn_AltShift->click();
  EXPECT_EQ(groupOnceItIs(1), 1) << "the program's own switch to Hebrew";
  const unsigned t = XKeysymToKeycode(display(), XK_t);
  XTestFakeKeyEvent(display(), t, True, CurrentTime);
  XTestFakeKeyEvent(display(), t, False, CurrentTime);
  XFlush(display());
  EXPECT_TRUE(QTest::qWaitFor([&form] { return !form->Memo1->Text().isEmpty(); }, kWaitMs));
  EXPECT_EQ(form->Memo1->Text(), QByteArray("\xE0")) << "the key T types alef";

  // The program's own dialog keeps its group.
  form->dlg_Find->Execute();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form->dlg_Find, kWaitMs));
  QTest::qWait(600);  // longer than Qt waits before it calls a lost focus the application's
  EXPECT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
  EXPECT_EQ(lockedGroup(), 1);

  ASSERT_TRUE(other.TakeFocus());
  EXPECT_EQ(groupOnceItIs(2), 2) << "the other program's German, given back";

  other.GiveFocusTo(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kWaitMs));
  EXPECT_EQ(groupOnceItIs(1), 1) << "the program's Hebrew again";

  // What another program locks while it has the focus is its own.
  ASSERT_TRUE(other.TakeFocus());
  EXPECT_EQ(groupOnceItIs(2), 2);
  other.LockGroup(0);
  other.GiveFocusTo(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kWaitMs));
  EXPECT_EQ(groupOnceItIs(1), 1);
  ASSERT_TRUE(other.TakeFocus());
  EXPECT_EQ(groupOnceItIs(0), 0) << "the group the other program chose last";
}

}  // namespace
