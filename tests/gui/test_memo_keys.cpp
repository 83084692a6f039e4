// Where the caret goes: key sequences on a table of mixed lines (Hebrew, English, digits,
// points, wrapped and not), each case's caret and selection as the editor built on Qt's
// plain-text editor put them, which the editor's own view is held to. (Where that editor let a
// right-aligned line overflow outside the scroll range, the view differs on purpose:
// test_memo_view.cpp.)
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QTest>

#include "platform/memo.h"
#include "platform/virtualkeys.h"

namespace {

using platform::Memo;

// Line 0 "Hello world 123" at 0; line 1, Hebrew words, Latin and digits, at 17; line 2, a
// Hebrew word with points (shin, qamats, shin dot, lamed, vav, holam, final mem), at 35; line 3
// "ab" at 51; line 4 empty at 55; line 5, 83 bytes that wrap at 300 pixels, at 57.
const QByteArray kText =
    "Hello world 123\r\n"
    "\xF9\xEC\xE5\xED \xF2\xE5\xEC\xED abc 45\r\n"
    "\xF9\xC8\xD1\xEC\xE5\xC9\xED points\r\n"
    "ab\r\n"
    "\r\n" +
    QByteArray("word ").repeated(16) + "end";

enum Layout { Ltr, Rtl, RtlRight, Wrap, RtlWrap };

struct Case {
  Layout layout;
  const char* before;  // keys pressed before the selection is set by a call
  int start, length;   // the selection set by a call
  const char* keys;
  int gotStart, gotLength;
};

// "S-C-Right*3": Shift, Ctrl, the key, three times.
void Press(Memo& memo, const QString& keys) {
  static const QHash<QString, Qt::Key> names = {
      {"Left", Qt::Key_Left},   {"Right", Qt::Key_Right},   {"Up", Qt::Key_Up},
      {"Down", Qt::Key_Down},   {"Home", Qt::Key_Home},     {"End", Qt::Key_End},
      {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown}, {"BS", Qt::Key_Backspace},
      {"Del", Qt::Key_Delete}};
  for (QString token : keys.split(u' ', Qt::SkipEmptyParts)) {
    Qt::KeyboardModifiers mods;
    while (token.size() > 2 && token[1] == u'-') {
      mods |= token[0] == u'S' ? Qt::ShiftModifier : Qt::ControlModifier;
      token = token.mid(2);
    }
    int times = 1;
    if (const qsizetype star = token.indexOf(u'*'); star > 0) {
      times = token.mid(star + 1).toInt();
      token = token.left(star);
    }
    ASSERT_TRUE(names.contains(token)) << token.toStdString();
    for (int i = 0; i < times; ++i) QTest::keyClick(&memo, names[token], mods);
  }
}

void SetLayout(Memo& memo, Layout layout) {
  if (layout == Wrap || layout == RtlWrap) memo.SetWordWrap(true);
  if (layout == RtlRight) memo.SetRightAligned(true);
  if (layout == Rtl || layout == RtlRight || layout == RtlWrap) {
    // Right Shift with Ctrl: right to left.
    memo.SendKeyMessage(true, platform::kVkControl, 0x001D0001);
    memo.SendKeyMessage(true, platform::kVkShift, 0x00360001);
    memo.SendKeyMessage(false, platform::kVkShift, 0xC0360001);
    memo.SendKeyMessage(false, platform::kVkControl, 0xC01D0001);
    ASSERT_TRUE(memo.RightToLeftReading());
  }
}

const Case kCases[] = {
    // Characters, lines and the goal x.
    {Ltr, "", 0, 0, "Right*3 Down Down", 38, 0},
    {Ltr, "", 0, 0, "End Down Down Down", 53, 0},
    {Ltr, "", 3, 0, "Down*5 Up*2", 53, 0},
    {Ltr, "", 35, 0, "Right*4", 42, 0},
    {Ltr, "", 42, 0, "Left*3", 38, 0},
    {Ltr, "", 0, 0, "Left Up", 0, 0},
    {Ltr, "", 60, 0, "C-End Right Down", 140, 0},
    // Words.
    {Ltr, "", 0, 0, "C-Right*5", 22, 0},
    {Ltr, "", 17, 0, "C-Right*8", 51, 0},
    {Ltr, "", 35, 0, "C-Left*3", 27, 0},
    // Selections.
    {Ltr, "", 17, 0, "S-End S-Down", 17, 32},
    {Ltr, "", 0, 0, "S-Right*3 Right", 3, 0},
    {Ltr, "", 0, 0, "S-Right*3 Left", 0, 0},
    {Ltr, "", 5, 0, "S-Down*2 S-Up", 5, 16},
    {Ltr, "", 20, 0, "C-S-End C-S-Home", 0, 20},
    {Ltr, "", 0, 0, "PgDn", 57, 0},
    {Ltr, "", 140, 0, "S-PgUp", 15, 125},
    // Right to left: forward is to the left.
    {Rtl, "", 20, 0, "Right*3", 17, 0},
    {Rtl, "", 20, 0, "Left*3", 23, 0},
    {Rtl, "", 17, 0, "C-Left*2", 27, 0},
    {Rtl, "", 17, 0, "S-Left*5 Down", 35, 0},
    {RtlRight, "", 0, 0, "Down*2 End", 49, 0},
    {RtlRight, "", 51, 0, "Up Up Home", 17, 0},
    // Wrapped rows.
    {Wrap, "", 0, 0, "Down*6", 92, 0},
    {Wrap, "", 57, 0, "End", 91, 0},
    {Wrap, "", 57, 0, "Down End", 126, 0},
    {Wrap, "", 107, 0, "Home", 92, 0},
    {Wrap, "", 107, 0, "Up", 72, 0},
    {Wrap, "", 57, 0, "C-End Up Up", 70, 0},
    {RtlWrap, "", 57, 0, "End Down", 125, 0},
    // After a selection set by a call, Down and Up go from the caret, not from an x left by
    // an earlier key.
    {Ltr, "End", 17, 0, "Down", 47, 0},
    {Wrap, "End", 57, 0, "Down", 92, 0},
    {Ltr, "", 20, 0, "Down", 44, 0},
    {Ltr, "", 5, 3, "Down", 17, 0},
    {Ltr, "", 28, 0, "Up", 10, 0},
    {Ltr, "Right", 28, 0, "Up", 10, 0},
    {Rtl, "", 20, 0, "Down", 35, 0},
    {Rtl, "", 28, 0, "Up", 1, 0},
    {Wrap, "", 100, 0, "Up", 65, 0},
    {Wrap, "", 30, 0, "Down", 49, 0},
    {RtlRight, "", 30, 0, "Down", 49, 0},
    {RtlRight, "", 20, 0, "Up", 12, 0},
    {Ltr, "Down", 28, 0, "Up", 10, 0},
    // A selection and a move without Shift.
    {Ltr, "", 0, 0, "S-Right*3 C-Right", 6, 0},
    {Rtl, "", 20, 0, "S-Right*2 Right", 18, 0},
    {Rtl, "", 20, 0, "S-Right*2 Left", 20, 0},
    {Ltr, "", 20, 3, "Right", 23, 0},
    {Ltr, "", 20, 3, "Up", 2, 0},
};

std::string Describe(const Case& c) {
  return "layout " + std::to_string(c.layout) + ", before '" + c.before + "', from " +
         std::to_string(c.start) + "+" + std::to_string(c.length) + ", keys '" + c.keys + "'";
}

TEST(MemoKeys, CaretAndSelectionAfterKeySequences) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Describe(c));
    Memo memo;
    memo.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    memo.resize(300, 200);
    memo.show();
    SetLayout(memo, c.layout);
    memo.SetText(kText);
    Press(memo, QString::fromLatin1(c.before));
    memo.SetSelection(c.start, c.length);
    Press(memo, QString::fromLatin1(c.keys));
    EXPECT_EQ((std::pair{memo.SelStart(), memo.SelLength()}), (std::pair{c.gotStart, c.gotLength}));
  }
}

}  // namespace
