// A screen reader follows the editor: each edit and caret move is reported to assistive
// technology as it happens, with where it happened and the text it changed (in characters, a
// line break counting one). Run inside a D-Bus session with the accessibility bus
// (tests/support/run_with_accessibility_bus.sh), where Qt reports them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include "platform/memo.h"

namespace {

struct Reported {
  QAccessible::Event type;
  int position;
  QString text;
  bool operator==(const Reported&) const = default;
};

QList<Reported> g_reported;

void Record(QAccessibleEvent* e) {
  Reported got{e->type(), -1, {}};
  if (e->type() == QAccessible::TextInserted) {
    auto* inserted = static_cast<QAccessibleTextInsertEvent*>(e);
    got.position = inserted->changePosition();
    got.text = inserted->textInserted();
  } else if (e->type() == QAccessible::TextRemoved) {
    auto* removed = static_cast<QAccessibleTextRemoveEvent*>(e);
    got.position = removed->changePosition();
    got.text = removed->textRemoved();
  } else if (e->type() == QAccessible::TextCaretMoved) {
    got.position = static_cast<QAccessibleTextCursorEvent*>(e)->cursorPosition();
  } else {
    return;
  }
  g_reported.append(got);
}

TEST(MemoAccess, EditsAndCaretMovesAreReportedAsTheyHappen) {
  platform::Memo memo;
  memo.show();
  memo.SetText("ab\r\ncd");
  // Qt turns accessibility on once it has reached the accessibility bus.
  QElapsedTimer waited;
  waited.start();
  while (!QAccessible::isActive() && waited.elapsed() < 10000) QTest::qWait(20);
  ASSERT_TRUE(QAccessible::isActive()) << "no accessibility bus";
  QAccessible::installUpdateHandler(Record);
  g_reported.clear();
  memo.SetSelection(4, 0);  // the second line's start: character 3
  QTest::keyClick(&memo, Qt::Key_X);
  QTest::keyClick(&memo, Qt::Key_Left);
  QTest::keyClick(&memo, Qt::Key_Left);
  QTest::keyClick(&memo, Qt::Key_Backspace);
  QAccessible::installUpdateHandler(nullptr);

  const QList<Reported> expected = {
      {QAccessible::TextCaretMoved, 3, {}},
      {QAccessible::TextInserted, 3, QStringLiteral("x")},
      {QAccessible::TextCaretMoved, 4, {}},
      {QAccessible::TextCaretMoved, 2, {}},
      {QAccessible::TextRemoved, 1, QStringLiteral("b")},
  };
  for (const Reported& e : expected)
    EXPECT_TRUE(g_reported.contains(e))
        << int(e.type) << " at " << e.position << " '" << e.text.toStdString() << "'";
  QAccessibleTextInterface* text =
      QAccessible::queryAccessibleInterface(memo.focusProxy())->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("a\nxcd"));
  EXPECT_EQ(text->cursorPosition(), 1);
}

}  // namespace
