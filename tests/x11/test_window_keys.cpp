// The main window's keys on a real X server, pressed by key code through XTEST with a group
// locked, so that the server's keymap decides what each key is: every shortcut of the command
// table runs in every layout group, a key with Alt types nothing and one with AltGr types its
// character.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <string>
#include <vector>

#include "app/km_main.h"
#include "hebrew/km_heb.h"
#include "platform/memo.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/xtest_keys.h"

// X11 headers last: their macros (None, Bool, Status, ...) clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using testing_support::KeycodeOf;
using testing_support::LockGroup;
using testing_support::PressChord;
using testing_support::SetKeymap;

constexpr int kWaitMs = 5000;

Display* display() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

unsigned Key(KeySym sym) { return KeycodeOf(display(), sym); }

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
  testing_support::ReadyEveryShortcut(*form_);
  struct Case {
    const char* layouts;
    int group;
  };
  // Hebrew as the second group and as the first, locked; then the Latin group locked.
  for (const Case& c : {Case{"us,il", 1}, Case{"il,us", 0}, Case{"us,il", 0}, Case{"il,us", 1}}) {
    ASSERT_TRUE(SetKeymap(display(), c.layouts));
    LockGroup(display(), c.group);
    testing_support::ExpectEveryShortcutRuns(
        *form_, display(), std::string(c.layouts) + " group " + std::to_string(c.group));
  }
}

TEST_F(WindowKeysX11, AKeyWithAltTypesNothingAndAltGrTypesItsCharacter) {
  ASSERT_TRUE(SetKeymap(display(), "us,il"));
  const unsigned alt = Key(XK_Alt_L), altGr = Key(XK_ISO_Level3_Shift);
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
      {"Alt+E", 0, {alt, Key(XK_e)}, ""},
      {"Alt+X", 0, {alt, Key(XK_x)}, ""},
      {"Alt+1", 0, {alt, Key(XK_1)}, ""},
      {"Alt+Shift+E", 0, {alt, Key(XK_Shift_L), Key(XK_e)}, ""},
      {"Alt+samekh", 1, {alt, Key(XK_x)}, ""},
      {"AltGr+4 (new sheqel sign)", 1, {altGr, Key(XK_4)}, "\xA4"},
      {"AltGr+3 (euro sign)", 1, {altGr, Key(XK_3)}, "\x80"},
      {"E", 0, {Key(XK_e)}, "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LockGroup(display(), c.group);
    form_->Memo1->SetText("abc");
    form_->Memo1->SetSelection(3, 0);
    PressChord(display(), c.chord);
    // A key that types shows within the wait; one that does not leaves the text as it was.
    (void)QTest::qWaitFor([this] { return form_->Memo1->Text() != "abc"; },
                          c.typed.isEmpty() ? 300 : kWaitMs);
    EXPECT_EQ(form_->Memo1->Text(), "abc" + c.typed);
    EXPECT_TRUE(form_->isActiveWindow()) << "a menu or another window took the key";
  }
}

TEST_F(WindowKeysX11, CtrlShiftZRedoesAndLeavesTheReadingOrder) {
  const unsigned ctrl = Key(XK_Control_L), z = Key(XK_z);
  const unsigned leftShift = Key(XK_Shift_L), rightShift = Key(XK_Shift_R);
  ASSERT_TRUE(ctrl && z && leftShift && rightShift);
  struct Case {
    const char* what;
    const char* layouts;
    int group;
    bool rightToLeft;  // the reading order before, which the Ctrl+Shift pair alone would turn
    std::vector<unsigned> chord;
  };
  const Case cases[] = {
      {"left Shift, right to left", "us,il", 0, true, {ctrl, leftShift, z}},
      {"right Shift, left to right", "us,il", 0, false, {ctrl, rightShift, z}},
      {"Hebrew group, left Shift", "us,il", 1, true, {ctrl, leftShift, z}},
      {"Hebrew group, right Shift", "us,il", 1, false, {ctrl, rightShift, z}},
      {"Shift before Ctrl", "us,il", 0, false, {rightShift, ctrl, z}},
      // Shift with the key Z types a capital Cyrillic letter there: the key is still Z.
      {"Russian group", "us,ru", 1, true, {ctrl, leftShift, z}},
  };
  platform::Memo* memo = form_->Memo1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetKeymap(display(), c.layouts));
    LockGroup(display(), c.group);
    km_heb::SetDirection(memo, c.rightToLeft ? drRightToLeft : drLeftToRight);
    memo->SetText("abc");
    memo->SetSelection(0, 3);
    memo->ReplaceSelection("xyz", true);
    memo->Undo();
    ASSERT_EQ(memo->Text(), "abc");
    PressChord(display(), c.chord);
    EXPECT_TRUE(QTest::qWaitFor([memo] { return memo->Text() == "xyz"; }, kWaitMs));
    QTest::qWait(100);  // the releases arrive
    EXPECT_EQ(memo->RightToLeftReading(), c.rightToLeft);
    EXPECT_EQ(memo->Text(), "xyz") << "redone once";
  }
  // The pair alone still turns the reading order: the keys themselves reach the editor.
  km_heb::SetDirection(memo, drLeftToRight);
  PressChord(display(), {ctrl, rightShift});
  EXPECT_TRUE(QTest::qWaitFor([memo] { return memo->RightToLeftReading(); }, kWaitMs));
}

}  // namespace
