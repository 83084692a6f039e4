// The main window's keys on a real X server, pressed by key code through XTEST with a group
// locked, so that the server's keymap decides what each key is: every shortcut of the command
// table runs in every layout group, a key with Alt types nothing and one with AltGr types its
// character.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/km_main.h"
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

bool setKeymap(const std::string& layouts) {
  return std::system(("timeout 10 setxkbmap -layout '" + layouts + "'").c_str()) == 0;
}

void lockGroup(int group) {
  XkbLockGroup(display(), XkbUseCoreKbd, unsigned(group));
  XSync(display(), False);
}

// The key code of a key symbol in the keymap as it is now. A connection of its own: Xlib's copy
// of the keymap on Qt's connection does not follow setxkbmap.
unsigned keycodeOf(KeySym sym) {
  Display* fresh = XOpenDisplay(nullptr);
  if (!fresh) return 0;
  const unsigned code = XKeysymToKeycode(fresh, sym);
  XCloseDisplay(fresh);
  return code;
}

// The keys held down in order, then released in reverse order.
void pressChord(const std::vector<unsigned>& codes) {
  for (unsigned code : codes) XTestFakeKeyEvent(display(), code, True, CurrentTime);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it)
    XTestFakeKeyEvent(display(), *it, False, CurrentTime);
  XFlush(display());
}

// The key symbol of a shortcut's key (a letter, a digit or a function key), in the Latin group.
KeySym symbolOf(Qt::Key key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return XK_a + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return XK_0 + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return XK_F1 + (key - Qt::Key_F1);
  return NoSymbol;
}

class WindowKeysX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
    ASSERT_NE(display(), nullptr);
    form_ = std::make_unique<Tmainform>();
    form_->show();
    // With no window manager to ask, Qt sets the X input focus itself.
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get(), kWaitMs));
    ASSERT_TRUE(form_->Memo1->hasFocus());
  }
  void TearDown() override { form_.reset(); }

  testing_support::ScriptedDialogs dialogs_;  // outlives the form
  std::unique_ptr<Tmainform> form_;
};

TEST_F(WindowKeysX11, EveryShortcutRunsWhateverGroupIsLocked) {
  Tmainform& form = *form_;
  // Every item enabled and visible: a selection, something to undo, a find text, eight recent
  // files.
  form.Memo1->SetText("abc");
  form.Memo1->SetSelection(0, 1);
  form.Memo1->ReplaceSelection("x", true);
  form.Memo1->SetSelection(0, 1);
  form.dlg_Find->SetFindText("b");
  for (int i = 1; i <= 8; ++i) form.AddRecentFile(QStringLiteral("/tmp/recent%1.txt").arg(i));
  // The commands themselves are not run (Ctrl+Q would close the window, Ctrl+N start another):
  // only whether the key reaches the command.
  for (const Tmainform::ShortcutItem& item : form.ShortcutItems())
    QObject::disconnect(item.action, &QAction::triggered, &form, nullptr);

  struct Case {
    const char* layouts;
    int group;
  };
  // Hebrew as the second group and as the first, locked; then the Latin group locked.
  for (const Case& c : {Case{"us,il", 1}, Case{"il,us", 0}, Case{"us,il", 0}, Case{"il,us", 1}}) {
    ASSERT_TRUE(setKeymap(c.layouts));
    lockGroup(c.group);
    const unsigned ctrl = keycodeOf(XK_Control_L);
    ASSERT_NE(ctrl, 0u);
    for (const Tmainform::ShortcutItem& item : form.ShortcutItems()) {
      const QKeyCombination shortcut = item.action->shortcut()[0];
      SCOPED_TRACE(std::string(c.layouts) + " group " + std::to_string(c.group) + ", " +
                   item.action->shortcut().toString().toStdString() + " (" +
                   item.action->objectName().toStdString() + ")");
      const unsigned key = keycodeOf(symbolOf(shortcut.key()));
      ASSERT_NE(key, 0u);
      ASSERT_TRUE(item.action->isEnabled() && item.action->isVisible());
      std::vector<unsigned> chord;
      if (shortcut.keyboardModifiers() & Qt::ControlModifier) chord.push_back(ctrl);
      chord.push_back(key);
      QSignalSpy ran(item.action, &QAction::triggered);
      pressChord(chord);
      EXPECT_TRUE(QTest::qWaitFor([&ran] { return ran.count() > 0; }, kWaitMs));
      QTest::qWait(20);  // a second run would show here
      EXPECT_EQ(ran.count(), 1);
    }
  }
}

TEST_F(WindowKeysX11, AKeyWithAltTypesNothingAndAltGrTypesItsCharacter) {
  ASSERT_TRUE(setKeymap("us,il"));
  const unsigned alt = keycodeOf(XK_Alt_L), altGr = keycodeOf(XK_ISO_Level3_Shift);
  ASSERT_NE(alt, 0u);
  ASSERT_NE(altGr, 0u) << "the Hebrew layout has no AltGr";
  struct Case {
    const char* what;
    int group;
    std::vector<unsigned> chord;
    QByteArray typed;  // after "abc"
  };
  // No menu has E, X or 1 as its letter in English, nor ס (the key X) in Hebrew.
  const Case cases[] = {
      {"Alt+E", 0, {alt, keycodeOf(XK_e)}, ""},
      {"Alt+X", 0, {alt, keycodeOf(XK_x)}, ""},
      {"Alt+1", 0, {alt, keycodeOf(XK_1)}, ""},
      {"Alt+Shift+E", 0, {alt, keycodeOf(XK_Shift_L), keycodeOf(XK_e)}, ""},
      {"Alt+samekh", 1, {alt, keycodeOf(XK_x)}, ""},
      {"AltGr+4 (new sheqel sign)", 1, {altGr, keycodeOf(XK_4)}, "\xA4"},
      {"AltGr+3 (euro sign)", 1, {altGr, keycodeOf(XK_3)}, "\x80"},
      {"E", 0, {keycodeOf(XK_e)}, "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lockGroup(c.group);
    form_->Memo1->SetText("abc");
    form_->Memo1->SetSelection(3, 0);
    pressChord(c.chord);
    // A key that types shows within the wait; one that does not leaves the text as it was.
    (void)QTest::qWaitFor([this] { return form_->Memo1->Text() != "abc"; },
                          c.typed.isEmpty() ? 300 : kWaitMs);
    EXPECT_EQ(form_->Memo1->Text(), "abc" + c.typed);
    EXPECT_TRUE(form_->isActiveWindow()) << "a menu or another window took the key";
  }
}

}  // namespace
