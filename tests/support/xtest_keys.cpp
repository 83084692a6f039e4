/*
 * Drives the main window's shortcuts with fake key events sent through the X server.
 * ReadyEveryShortcut comes first, so that the actions can fire without running their commands.
 * ExpectEveryShortcutRuns then turns each shortcut into key codes, presses them and counts the
 * action's triggered signals.
 */
#include "tests/support/xtest_keys.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>

#include "app/km_main.h"
#include "platform/finddialog.h"
#include "platform/memo.h"

// X11 headers last: their macros (None, Bool, Status, ...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace testing_support {

namespace {

constexpr int kWaitMs = 5000;

// The key symbol of a shortcut's key (a letter, a digit or a function key) in the Latin group.
KeySym SymbolOf(Qt::Key key) {
  // The offset carries over, as both ranges are consecutive: Qt::Key_C is Key_A + 2 and gives
  // XK_c. The symbol is the unshifted one; Shift is a key of its own in the chord.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return XK_a + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return XK_0 + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return XK_F1 + (key - Qt::Key_F1);
  return NoSymbol;
}

}  // namespace

bool SetKeymap(Display* dpy, const std::string& layouts) {
  const std::string command = "timeout 10 setxkbmap -display '" + std::string(XDisplayString(dpy)) +
                              "' -layout '" + layouts + "'";
  // A run cut off by timeout also exits with a nonzero status, and so counts as failure.
  return std::system(command.c_str()) == 0;
}

void LockGroup(Display* dpy, int group) {
  XkbLockGroup(dpy, XkbUseCoreKbd, unsigned(group));
  // Waits until the server has handled the lock, so that keys pressed afterwards, on another
  // connection too, meet the new group.
  XSync(dpy, False);
}

unsigned KeycodeOf(Display* dpy, KeySymbol sym) {
  Display* fresh = XOpenDisplay(XDisplayString(dpy));
  if (!fresh) return 0;
  const unsigned code = XKeysymToKeycode(fresh, sym);
  XCloseDisplay(fresh);
  return code;
}

void PressChord(Display* dpy, const std::vector<unsigned>& codes) {
  // For Ctrl+S: Ctrl down, S down, S up, Ctrl up. The flush sends the events without waiting for
  // their effect, so the caller has to wait.
  for (unsigned code : codes) XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it)
    XTestFakeKeyEvent(dpy, *it, False, CurrentTime);
  XFlush(dpy);
}

void ReadyEveryShortcut(Tmainform& form) {
  form.Memo1->SetText("abc");
  form.Memo1->SetSelection(0, 1);
  // "abc" becomes "xbc", which leaves an edit to undo; the selection is then set afresh.
  form.Memo1->ReplaceSelection("x", true);
  form.Memo1->SetSelection(0, 1);
  form.dlg_Find->SetFindText("b");
  for (int i = 1; i <= 8; ++i) form.AddRecentFile(QStringLiteral("/tmp/recent%1.txt").arg(i));
  // Cuts only the connections received by the form. The signal is still emitted, so a QSignalSpy
  // can count it.
  for (const Tmainform::ShortcutItem& item : form.ShortcutItems())
    QObject::disconnect(item.action, &QAction::triggered, &form, nullptr);
}

void ExpectEveryShortcutRuns(Tmainform& form, Display* dpy, const std::string& trace) {
  const struct {
    Qt::KeyboardModifier modifier;
    KeySym sym;
  } modifierKeys[] = {{Qt::ControlModifier, XK_Control_L},
                      {Qt::ShiftModifier, XK_Shift_L},
                      {Qt::AltModifier, XK_Alt_L}};
  for (const Tmainform::ShortcutItem& item : form.ShortcutItems()) {
    const QKeyCombination shortcut = item.action->shortcut()[0];
    SCOPED_TRACE(trace + ", " + item.action->shortcut().toString().toStdString() + " (" +
                 item.action->objectName().toStdString() + ")");
    std::vector<unsigned> chord;
    for (const auto& m : modifierKeys) {
      if (!(shortcut.keyboardModifiers() & m.modifier)) continue;
      chord.push_back(KeycodeOf(dpy, m.sym));
      // A failed ASSERT leaves the function, so the remaining shortcuts go unpressed; the EXPECTs
      // below let the loop go on.
      ASSERT_NE(chord.back(), 0u);
    }
    chord.push_back(KeycodeOf(dpy, SymbolOf(shortcut.key())));
    ASSERT_NE(chord.back(), 0u);
    ASSERT_TRUE(item.action->isEnabled() && item.action->isVisible());
    QSignalSpy ran(item.action, &QAction::triggered);
    PressChord(dpy, chord);
    // Runs the event loop, which delivers the key events, and returns at the first trigger or
    // after kWaitMs.
    EXPECT_TRUE(QTest::qWaitFor([&ran] { return ran.count() > 0; }, kWaitMs));
    QTest::qWait(20);  // a second run would show here
    EXPECT_EQ(ran.count(), 1);
  }
}

}  // namespace testing_support
