// The editor's text area as a person, an input method and a screen reader meet it: composed
// text, the accessible text and its changes, drops, a right-aligned line wider than the editor,
// a line of 10 MB and a text of nothing but line breaks.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "platform/memo.h"
#include "platform/virtualkeys.h"

namespace {

using platform::Memo;

const QByteArray kShalom = "\xF9\xEC\xE5\xED";  // שלום in Windows-1255

// Pixels darker than the background in `rect` of a picture of the text area.
int Ink(const QImage& image, QRect rect) {
  int n = 0;
  rect &= image.rect();
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++n;
  return n;
}

struct Shown {
  Memo memo;
  explicit Shown(int width = 400, int height = 200) {
    memo.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    memo.resize(width, height);
    memo.show();
    memo.activateWindow();
    memo.setFocus();
    memo.SetCaretShown(false);
  }
  QImage Picture() { return memo.GrabTextArea().toImage(); }
  QWidget* Area() { return memo.focusProxy(); }
};

TEST(MemoView, AnInputMethodComposesAtTheCaretAndCommitsHeldText) {
  Shown s;
  s.memo.SetText("ab");
  s.memo.SetSelection(1, 0);
  const int blank = Ink(s.Picture(), QRect(0, 0, s.memo.ClientWidth(), s.memo.ClientHeight()));

  // Composing: shown, not yet text.
  QInputMethodEvent composing(QStringLiteral("\u05E9\u05DC"), {});
  QApplication::sendEvent(&s.memo, &composing);
  EXPECT_EQ(s.memo.Text(), QByteArray("ab"));
  EXPECT_GT(Ink(s.Picture(), QRect(0, 0, s.memo.ClientWidth(), s.memo.ClientHeight())), blank)
      << "the composed letters are drawn";

  // Committed: held as Windows-1255, a character it lacks as '?', the caret after it.
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("\u05E9\u05DC\u05D5\u05DD\u0416"));
  QApplication::sendEvent(&s.memo, &commit);
  EXPECT_EQ(s.memo.Text(), "a" + kShalom + "?b");
  EXPECT_EQ(s.memo.SelStart(), 6);

  // What the input method reads back: the line and the caret in it.
  EXPECT_EQ(s.Area()->inputMethodQuery(Qt::ImSurroundingText).toString(),
            QStringLiteral("a\u05E9\u05DC\u05D5\u05DD?b"));
  EXPECT_EQ(s.Area()->inputMethodQuery(Qt::ImCursorPosition).toInt(), 6);
  EXPECT_TRUE(
      s.memo.rect().contains(s.Area()->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()));

  // At the capacity the commit is cut to what fits.
  s.memo.SetCapacity(s.memo.TextLength() + 2);
  QInputMethodEvent tooLong;
  tooLong.setCommitString(QStringLiteral("xyz"));
  QApplication::sendEvent(&s.memo, &tooLong);
  EXPECT_EQ(s.memo.Text(), "a" + kShalom + "?xyb");
}

// What a screen reader gets: the text, the caret and the selection read through the accessible
// interfaces as they change, and a change made through them.
TEST(MemoView, AScreenReaderReadsAndFollowsTheText) {
  Shown s;
  s.memo.SetText("first\r\n" + kShalom);
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(s.Area());
  ASSERT_NE(access, nullptr);
  QAccessibleTextInterface* text = access->textInterface();
  ASSERT_NE(text, nullptr);
  const QString shown = QStringLiteral("first\n\u05E9\u05DC\u05D5\u05DD");
  EXPECT_EQ(text->characterCount(), shown.size());
  EXPECT_EQ(text->text(0, text->characterCount()), shown);
  EXPECT_EQ(text->text(6, 8), QStringLiteral("\u05E9\u05DC"));
  s.memo.SetSelection(8, 2);  // a break is one character to the reader, two bytes here
  int from = -1, to = -1;
  text->selection(0, &from, &to);
  EXPECT_EQ(std::pair(from, to), std::pair(7, 9));

  QAccessibleEditableTextInterface* editable = access->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  editable->insertText(6, QStringLiteral("\u05D0"));
  EXPECT_EQ(s.memo.Text(), "first\r\n\xE0" + kShalom);

  // Typed and moved: the reader reads the new text at the new caret.
  s.memo.SetSelection(0, 0);
  QTest::keyClick(&s.memo, Qt::Key_X);
  QTest::keyClick(&s.memo, Qt::Key_End);
  EXPECT_EQ(text->text(0, 3), QStringLiteral("xfi"));
  EXPECT_EQ(text->cursorPosition(), 6);
  EXPECT_EQ(text->selectionCount(), 0);
  const QRect caret = text->characterRect(text->cursorPosition());
  EXPECT_TRUE(
      QRect(s.Area()->mapToGlobal(QPoint(0, 0)), s.Area()->size()).contains(caret.center()));
}

// Tab types a tab rather than moving the focus on; Ctrl or Alt with a letter types nothing.
TEST(MemoView, TabTypesAndCommandKeysDoNot) {
  QWidget window;
  auto* before = new QLineEdit(&window);
  auto* memo = new Memo(&window);
  auto* after = new QLineEdit(&window);
  window.setLayout(new QVBoxLayout);
  for (QWidget* w :
       {static_cast<QWidget*>(before), static_cast<QWidget*>(memo), static_cast<QWidget*>(after)})
    window.layout()->addWidget(w);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  memo->setFocus();
  ASSERT_TRUE(memo->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C);
  EXPECT_EQ(memo->Text(), QByteArray("\tc"));
  EXPECT_TRUE(memo->hasFocus());
}

// While wrapped, the vertical scroll bar counts rows: its range is that of every row, and its
// middle and its end show the middle and the end of the text.
TEST(MemoView, AWrappedTextScrollsByRows) {
  Shown s(300, 200);
  s.memo.SetWordWrap(true);
  QByteArray text;
  const QByteArray line = QByteArray("word ").repeated(20);  // 3 rows at this width
  for (int i = 0; i < 3000; ++i) text += line + "\r\n";
  s.memo.SetText(text);
  const QRect area(0, 0, s.memo.ClientWidth(), s.memo.ClientHeight());
  const int fit = area.height() / QFontMetrics(s.memo.DrawFont()).lineSpacing();
  EXPECT_NEAR(s.memo.ScrollMaximum(), 3 * 3000 - fit, 3 * 3000 / 10) << "rows, not lines";

  s.memo.ScrollTo(s.memo.ScrollMaximum() / 2);
  const int middle = s.memo.LineOfOffset(s.memo.OffsetAt(QPoint(5, 5)));
  EXPECT_NEAR(middle, 1500, 150);
  s.memo.ScrollTo(s.memo.ScrollMaximum());
  EXPECT_TRUE(area.contains(s.memo.OffsetRect(int(text.size()) - 3).center()))
      << "the last line shows at the end of the range";
  EXPECT_GT(s.memo.ScrollMaximum(), 3 * 3000 - fit - 20) << "the rows counted as laid out";
}

// A drag below the text area scrolls on and selects as it goes.
TEST(MemoView, DraggingPastTheEdgeScrollsAndSelects) {
  Shown s(300, 100);
  QByteArray text;
  for (int i = 0; i < 200; ++i) text += "line " + QByteArray::number(i) + "\r\n";
  s.memo.SetText(text);
  QWidget* area = s.Area()->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"));
  ASSERT_NE(area, nullptr);
  const auto send = [area](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), area->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(area, &e);
  };
  const QPoint start = s.memo.OffsetRect(0).center();
  send(QEvent::MouseButtonPress, start, Qt::LeftButton);
  send(QEvent::MouseMove, QPoint(start.x() + 20, area->height() + 40), Qt::LeftButton);
  const int rows = area->height() / QFontMetrics(s.memo.DrawFont()).lineSpacing();
  QTest::qWait(600);  // the automatic scroll steps on meanwhile
  send(QEvent::MouseButtonRelease, QPoint(start.x() + 20, area->height() + 40), Qt::NoButton);
  EXPECT_EQ(s.memo.SelStart(), 0);
  EXPECT_GT(s.memo.LineOfOffset(s.memo.SelLength()), rows + 3) << "scrolled on past the screen";
  EXPECT_TRUE(QRect(QPoint(0, 0), area->size()).contains(s.memo.CaretRect().center()));
}

// Text dropped on the text area goes where it was dropped, filtered like a paste.
TEST(MemoView, TextDroppedGoesWhereItFalls) {
  Shown s;
  s.memo.SetText("one two");
  const QPoint at = s.memo.OffsetRect(4).center();
  QMimeData data;
  data.setText(QStringLiteral("\u05D0\u0416 "));
  QWidget* target = s.Area()->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"));
  ASSERT_NE(target, nullptr);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  EXPECT_EQ(s.memo.Text(), QByteArray("one \xE0? two"));
}

// Pixels of the selection's colour in `rect`.
int Selected(const QImage& image, QRect rect, QColor highlight) {
  int n = 0;
  rect &= image.rect();
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (QColor(image.pixel(x, y)) == highlight) ++n;
  return n;
}

void RightToLeft(Memo& memo) {
  memo.SendKeyMessage(true, platform::kVkControl, 0x001D0001);
  memo.SendKeyMessage(true, platform::kVkShift, 0x00360001);
  memo.SendKeyMessage(false, platform::kVkShift, 0xC0360001);
  memo.SendKeyMessage(false, platform::kVkControl, 0xC01D0001);
}

// A right-aligned line wider than the editor: the view starts at its right end, and the caret,
// a selection of its last word (as Find makes) and the scroll bar reach its left end, drawn.
TEST(MemoView, ARightAlignedLineWiderThanTheEditorIsReachableToItsEnd) {
  Shown s(300, 120);
  s.memo.SetRightAligned(true);
  RightToLeft(s.memo);
  QByteArray line;
  for (int i = 0; i < 30; ++i) line += kShalom + " ";
  line += "\xF1\xE5\xF3";  // סוף, the end, leftmost
  s.memo.SetText(line + "\r\nshort");
  const QRect area(0, 0, s.memo.ClientWidth(), s.memo.ClientHeight());
  QImage picture = s.Picture();
  const int rightHalf = Ink(picture, QRect(area.width() / 2, 0, area.width() / 2, 20));
  EXPECT_GT(rightHalf, 0) << "the line's start is drawn at the right";

  s.memo.SetSelection(0, 0);
  QTest::keyClick(&s.memo, Qt::Key_End);
  ASSERT_EQ(s.memo.SelStart(), line.size());
  const QRect caret = s.memo.CaretRect();
  EXPECT_TRUE(area.contains(caret.center())) << caret.x() << "," << caret.y();
  picture = s.Picture();
  EXPECT_GT(Ink(picture, QRect(caret.x(), caret.y(), 30, caret.height())), 0)
      << "the end of the line is drawn right of the caret";

  // Found: the last word selected and shown whole.
  s.memo.SetSelection(int(line.size()) - 3, 3);
  picture = s.Picture();
  const QColor highlight = s.Area()->palette().color(QPalette::Highlight);
  const QRect word =
      s.memo.OffsetRect(int(line.size())).united(s.memo.OffsetRect(int(line.size()) - 3));
  EXPECT_TRUE(area.contains(word));
  EXPECT_GT(Selected(picture, word.adjusted(-2, 0, 2, 0), highlight), 0);

  // The scroll bar: at its left end the end of the line shows at the left edge.
  QScrollBar* h = qobject_cast<QAbstractScrollArea*>(s.Area())->horizontalScrollBar();
  h->setValue(h->minimum());
  EXPECT_LT(s.memo.OffsetRect(int(line.size())).x(), 10);
  h->setValue(h->maximum());
  EXPECT_GT(s.memo.OffsetRect(0).x(), area.width() - 10) << "the line's start at the right edge";
}

// A line of 10 MB opens, takes a key and goes to its end and back.
TEST(MemoView, ATenMegabyteLineTakesKeysAndGoesToItsEnds) {
  Shown s;
  QByteArray line(10 * 1000 * 1000, 'a');
  for (qsizetype i = 7; i < line.size(); i += 8) line[i] = ' ';
  s.memo.SetText(line);
  QTest::keyClick(&s.memo, Qt::Key_B);
  EXPECT_EQ(s.memo.SelStart(), 1);
  QTest::keyClick(&s.memo, Qt::Key_End);
  EXPECT_EQ(s.memo.SelStart(), line.size() + 1);
  const QRect area(0, 0, s.memo.ClientWidth(), s.memo.ClientHeight());
  EXPECT_TRUE(area.contains(s.memo.CaretRect().center()));
  EXPECT_GT(Ink(s.Picture(), QRect(0, 0, area.width(), 20)), 0) << "the line's end is drawn";
  QTest::keyClick(&s.memo, Qt::Key_Home);
  EXPECT_EQ(s.memo.SelStart(), 0);
  EXPECT_TRUE(area.contains(s.memo.CaretRect().center()));
  EXPECT_EQ(s.memo.Text().left(3), QByteArray("baa"));
}

// A long line is laid out in chunks of a few thousand characters, and an edit lays out again
// only the chunk it falls in. A point typed after a letter at the end of a chunk, or left after
// its letter where the next chunk began, stays with that letter: one step of the caret passes
// both, as it does in a short line. The line holds a letter at each column 1000 apart and its
// point after some; each case edits there and then steps from the letter.
TEST(MemoView, InALongLineAPointStaysWithItsLetterAcrossEdits) {
  const char kLamed = '\xEC', kShin = '\xF9', kQamats = '\xC8';
  struct Case {
    const char* what;
    int at;       // the edit's offset
    bool remove;  // deletes the character there selected, else types the point there
    int letter;   // where the caret then steps from
  };
  const Case cases[] = {
      {"a point typed after a letter", 2048, false, 2047},
      {"a point typed after a letter further on", 6144, false, 6143},
      {"a letter deleted before its point", 4096, true, 4095},
  };
  for (const Case& c : cases) {
    Shown s;
    QByteArray line(12000, 'x');
    for (int at = 0; at < line.size(); at += 1000) line[at] = ' ';
    for (const int at : {2047, 4095, 6143}) line[at] = kLamed;
    line[4096] = kShin;
    line[4097] = kQamats;
    s.memo.SetText(line);
    s.memo.SetSelection(c.at, c.remove ? 1 : 0);
    QByteArray expected = line;
    if (c.remove) {
      QTest::keyClick(&s.memo, Qt::Key_Delete);
      expected.remove(c.at, 1);
    } else {
      QInputMethodEvent point;
      point.setCommitString(QStringLiteral("\u05B8"));
      QApplication::sendEvent(&s.memo, &point);
      expected.insert(c.at, kQamats);
    }
    ASSERT_EQ(s.memo.Text(), expected) << c.what;
    s.memo.SetSelection(c.letter, 0);
    QTest::keyClick(&s.memo, Qt::Key_Right);
    EXPECT_EQ(s.memo.SelStart(), c.letter + 2) << c.what << ": the letter and its point one step";
    QTest::keyClick(&s.memo, Qt::Key_Left);
    EXPECT_EQ(s.memo.SelStart(), c.letter) << c.what;
  }
}

// In a long line an input method reads the text around the caret, not the whole line.
TEST(MemoView, AnInputMethodReadsTheTextAroundTheCaretOfALongLine) {
  Shown s;
  QByteArray line;
  for (int i = 0; line.size() < 100000; ++i) line += QByteArray::number(i) + ' ';
  s.memo.SetText(line);
  const int caret = 50003;
  s.memo.SetSelection(caret, 0);
  const QString around = s.Area()->inputMethodQuery(Qt::ImSurroundingText).toString();
  const int position = s.Area()->inputMethodQuery(Qt::ImCursorPosition).toInt();
  EXPECT_LT(around.size(), 20000);
  ASSERT_GE(position, 100);
  ASSERT_LE(position + 100, around.size());
  EXPECT_EQ(around.mid(position - 100, 200), QString::fromLatin1(line.mid(caret - 100, 200)));
  EXPECT_TRUE(s.Area()
                  ->inputMethodQuery(Qt::ImTextBeforeCursor)
                  .toString()
                  .endsWith(QString::fromLatin1(line.mid(caret - 100, 100))));
  EXPECT_TRUE(s.Area()
                  ->inputMethodQuery(Qt::ImTextAfterCursor)
                  .toString()
                  .startsWith(QString::fromLatin1(line.mid(caret, 100))));
}

// 128 MiB of line breaks and nothing else is a text like any other.
TEST(MemoView, NothingButLineBreaks) {
  Shown s;
  const qsizetype breaks = 64 * 1024 * 1024;
  s.memo.SetText(QByteArray("\r\n").repeated(breaks));
  EXPECT_EQ(s.memo.TextLength(), 2 * breaks);
  EXPECT_EQ(s.memo.Lines(3), (QList<QByteArray>{"", "", ""}));
  QTest::keyClick(&s.memo, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(s.memo.SelStart(), 2 * breaks);
  EXPECT_EQ(s.memo.LineOfOffset(s.memo.SelStart()), breaks);
  QTest::keyClick(&s.memo, Qt::Key_Backspace);
  EXPECT_EQ(s.memo.TextLength(), 2 * breaks - 2);
}
}  // namespace
