// Keyboard layouts on a real X server: the XKB group the server locks, the name read back, and
// the text a physical key types into a Qt widget afterwards.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "hebrew/km_heb.h"
#include "platform/keyboard.h"

// X11 headers last: their macros (None, Bool, Status, ...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr int kWaitMs = 5000;

Display* display() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

// Replaces the server's keymap, as a user's keyboard settings would.
bool setKeymap(const std::string& layouts, const std::string& variants) {
  const std::string command =
      "timeout 10 setxkbmap -layout '" + layouts + "' -variant '" + variants + "'";
  return std::system(command.c_str()) == 0;
}

// The group locked on the core keyboard, read from the server; -1 when it cannot be read.
int lockedGroup() {
  XkbStateRec state{};
  return XkbGetState(display(), XkbUseCoreKbd, &state) == Success ? state.group : -1;
}

void lockGroup(int group) {
  XkbLockGroup(display(), XkbUseCoreKbd, unsigned(group));
  XSync(display(), False);
}

std::optional<QString> id(const char* text) { return QString::fromLatin1(text); }

class KeyboardX11 : public ::testing::Test {
 protected:
  // One window for the whole run, given the focus once.
  static void SetUpTestSuite() {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !display()) return;
    edit_ = new QLineEdit;
    edit_->show();
    // With no window manager to ask, Qt sets the X input focus itself.
    edit_->activateWindow();
    (void)QTest::qWaitForWindowActive(edit_, kWaitMs);  // SetUp checks the focus
    keycode_ = XKeysymToKeycode(display(), XK_t);
  }
  static void TearDownTestSuite() {
    delete edit_;
    edit_ = nullptr;
  }

  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
    ASSERT_NE(display(), nullptr);
    ASSERT_TRUE(edit_->isActiveWindow() && edit_->hasFocus()) << "the line edit has no focus";
    ASSERT_NE(keycode_, 0) << "no key types 't'";
    ASSERT_TRUE(setKeymap("us,il", ""));
    lockGroup(0);
  }

  // Presses and releases the physical key 't' (the key is sent as a keycode, so the server's
  // group decides what it types) and returns the text it put into the focused line edit.
  static QString typeT() {
    edit_->clear();
    XTestFakeKeyEvent(display(), keycode_, True, CurrentTime);
    XTestFakeKeyEvent(display(), keycode_, False, CurrentTime);
    XFlush(display());
    (void)QTest::qWaitFor([] { return !edit_->text().isEmpty(); }, kWaitMs);  // empty if not
    return edit_->text();
  }

  static inline QLineEdit* edit_ = nullptr;
  static inline unsigned keycode_ = 0;
};

TEST_F(KeyboardX11, LoadLocksTheLayoutsGroupAndKeysTypeInIt) {
  struct Case {
    const char* layouts;
    const char* variants;
    int startGroup;
    const char* nameBefore;
    const char* load;
    bool loads;
    int groupAfter;
    const char* nameAfter;
    const char* typed;
  };
  const Case cases[] = {
      {"us,il", "", 0, "00000409", "0000040D", true, 1, "0000040D", "א"},
      {"us,il", "", 1, "0000040D", "00000409", true, 0, "00000409", "t"},
      {"us,il", "", 0, "00000409", "0000040d", true, 1, "0000040D", "א"},
      {"us,il", "", 1, "0000040D", "0000040D", true, 1, "0000040D", "א"},
      // No Hebrew group: nothing changes.
      {"us", "", 0, "00000409", "0000040D", false, 0, "00000409", "t"},
      {"us", "", 0, "00000409", "00000409", true, 0, "00000409", "t"},
      // Only a Hebrew variant: it is taken (phonetic 't' is tav).
      {"us,il", ",phonetic", 0, "00000409", "0000040D", true, 1, "0000040D", "ת"},
      // Plain Hebrew is preferred to a variant listed before it.
      {"il,us,il", "phonetic,,", 1, "00000409", "0000040D", true, 2, "0000040D", "א"},
      // Other languages read as neither layout.
      {"us,de", "", 1, "00000407", "00000409", true, 0, "00000409", "t"},
      {"us,ch", "", 1, "00000000", "0000040D", false, 1, "00000000", "t"},
      // Without "English (US)" the English layout is the first English group, else the first
      // that is not Hebrew; a "us" group of any variant reads as US English.
      {"us,il", "intl,", 1, "0000040D", "00000409", true, 0, "00000409", "t"},
      {"us,il", "dvorak,", 1, "0000040D", "00000409", true, 0, "00000409", "y"},
      {"il,us", ",dvorak", 1, "00000409", "0000040D", true, 0, "0000040D", "א"},
      {"gb,il", "", 1, "0000040D", "00000409", true, 0, "00000409", "t"},
      {"il,de,gb", "", 0, "0000040D", "00000409", true, 2, "00000409", "t"},
      {"de,il", "", 1, "0000040D", "00000409", true, 0, "00000409", "t"},
      {"us,gb,il", "", 1, "00000809", "00000409", true, 0, "00000409", "t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layouts) + " (" + c.variants + ") group " +
                 std::to_string(c.startGroup) + ", load " + c.load);
    ASSERT_TRUE(setKeymap(c.layouts, c.variants));
    lockGroup(c.startGroup);
    ASSERT_EQ(lockedGroup(), c.startGroup);
    EXPECT_EQ(platform::ActiveKeyboardLayoutName(), id(c.nameBefore));

    EXPECT_EQ(platform::LoadKeyboardLayout(QString::fromLatin1(c.load)), c.loads);
    EXPECT_EQ(lockedGroup(), c.groupAfter);
    EXPECT_EQ(platform::ActiveKeyboardLayoutName(), id(c.nameAfter));
    EXPECT_EQ(typeT(), QString::fromUtf8(c.typed));
  }
}

TEST_F(KeyboardX11, UnknownIdentifierFailsAndKeepsTheLayout) {
  lockGroup(1);
  for (const char* unknown : {"00000407", "0000040", "0000040D0", " 0000040D", "Hebrew", ""}) {
    SCOPED_TRACE(std::string("load \"") + unknown + "\"");
    EXPECT_FALSE(platform::LoadKeyboardLayout(QString::fromLatin1(unknown)));
    EXPECT_EQ(lockedGroup(), 1);
    EXPECT_EQ(platform::ActiveKeyboardLayoutName(), id("0000040D"));
  }
  EXPECT_EQ(typeT(), QStringLiteral("א"));
}

TEST_F(KeyboardX11, ToggleGoesFromUsEnglishToHebrewAndFromAnyOtherToUsEnglish) {
  struct Case {
    const char* layouts;
    const char* variants;
    int startGroup;
    int groupAfter;
  };
  const Case cases[] = {
      {"us,il", "", 0, 1},     // US English -> Hebrew
      {"us,il", "", 1, 0},     // Hebrew -> US English
      {"us,il,de", "", 2, 0},  // a third layout -> US English
      {"us", "", 0, 0},        // no Hebrew group: nothing changes
      // Keymaps without a group named "English (US)".
      {"us,il", "intl,", 0, 1},
      {"us,il", "intl,", 1, 0},
      {"us,il", "dvorak,", 0, 1},
      {"us,il", "dvorak,", 1, 0},
      {"gb,il", "", 0, 1},
      {"gb,il", "", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layouts) + " (" + c.variants + ") group " +
                 std::to_string(c.startGroup));
    ASSERT_TRUE(setKeymap(c.layouts, c.variants));
    lockGroup(c.startGroup);
    km_heb::ToggleKeyboardLayout();
    EXPECT_EQ(lockedGroup(), c.groupAfter);
  }
}

// The start-up switch to English and the direction's layouts.
TEST_F(KeyboardX11, DirectionLayoutsLockTheHebrewAndTheEnglishGroup) {
  struct Case {
    const char* layouts;
    const char* variants;
    int hebrew, english;
  };
  const Case cases[] = {
      {"us,il", "", 1, 0}, {"us,il", "intl,", 1, 0}, {"us,il", "dvorak,", 1, 0},
      {"gb,il", "", 1, 0}, {"il,us", ",intl", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layouts) + " (" + c.variants + ")");
    ASSERT_TRUE(setKeymap(c.layouts, c.variants));
    lockGroup(c.english);
    km_heb::SetKeyboardLayout(drRightToLeft);
    EXPECT_EQ(lockedGroup(), c.hebrew);
    km_heb::SetKeyboardLayout(drLeftToRight);
    EXPECT_EQ(lockedGroup(), c.english);
  }
}

}  // namespace
