// The editor's capacity counts the text as held, a line break as two bytes, and refuses input
// past it as an edit control with a text limit does.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "platform/errors.h"
#include "platform/memo.h"
#include "tests/gui/fixture.h"

namespace {

using gui_test::MainForm;
using platform::Memo;

void Key(Memo& memo, Qt::Key key, const QString& text = QString()) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&memo, &event);
}

TEST(Capacity, LineBreaksThatGrowCount) {
  Memo memo;
  memo.SetCapacity(10);
  memo.SetText("a\nb\nc\nd");  // 7 bytes on disk, 10 as held: fits
  EXPECT_EQ(memo.Text(), QByteArray("a\r\nb\r\nc\r\nd"));
  EXPECT_THROW(memo.SetText("a\nb\nc\nde"), platform::CapacityError);  // 8 on disk, 11 held
  EXPECT_EQ(memo.Text(), QByteArray("a\r\nb\r\nc\r\nd"));
  memo.SetSelection(6, 4);                                                       // "c\r\nd"
  EXPECT_THROW(memo.ReplaceSelection("x\ny\n", true), platform::CapacityError);  // 4 bytes, 6 held
  EXPECT_EQ(memo.Text(), QByteArray("a\r\nb\r\nc\r\nd"));
}

TEST(Capacity, TypingPastTheLimitIsRefused) {
  struct Case {
    const char* what;
    qsizetype capacity;
    QByteArray text;
    int selStart, selLength;
    Qt::Key key;
    QString typed;
    QByteArray after;
  };
  const Case cases[] = {
      {"a letter at the limit", 11, "123456789\r\n", 11, 0, Qt::Key_X, "x", "123456789\r\n"},
      {"a letter over a selection", 11, "123456789\r\n", 2, 1, Qt::Key_X, "x", "12x456789\r\n"},
      {"Enter with one byte left", 10, "123456789", 9, 0, Qt::Key_Return, "\r", "123456789"},
      {"Enter with two bytes left", 10, "12345678", 8, 0, Qt::Key_Return, "\r", "12345678\r\n"},
      {"a tab at the limit", 10, "1234567890", 10, 0, Qt::Key_Tab, "\t", "1234567890"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Memo memo;
    memo.SetCapacity(c.capacity);
    memo.SetText(c.text);
    memo.SetSelection(c.selStart, c.selLength);
    Key(memo, c.key, c.typed);
    EXPECT_EQ(memo.Text(), c.after);
  }
}

TEST(Capacity, PastedAndComposedTextIsCutToWhatFits) {
  Memo memo;
  memo.SetCapacity(10);
  memo.SetText("12345");
  memo.SetSelection(5, 0);
  QApplication::clipboard()->setText(QStringLiteral("ab\ncdef"));
  memo.PasteFromClipboard();
  EXPECT_EQ(memo.Text(), QByteArray("12345ab\r\nc"));

  memo.SetText("1234567");
  memo.SetSelection(7, 0);
  QInputMethodEvent compose;
  compose.setCommitString(QStringLiteral("\u05D0\u05D1\u05D2\u05D3"));
  QApplication::sendEvent(&memo, &compose);
  EXPECT_EQ(memo.Text(), QByteArray("1234567\xE0\xE1\xE2"));
}

TEST_F(MainForm, AFileThatGrowsPastTheCapacityOnLoadIsTooLarge) {
  const QString name = Path(QStringLiteral("lf.txt"));
  gui_test::WriteBytes(name, "a\nb\nc\nde");  // 8 bytes, 11 with CR LF
  form->Memo1->SetCapacity(10);
  dialogs.messageBoxAnswers = {platform::MsgResult::No};
  form->OpenDocument(name);
  const auto boxes = dialogs.Of(testing_support::ShownDialog::Kind::MessageBox);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].icon, platform::MsgIcon::Stop);
  EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("הקובץ גדול מדי לתוכנה זו.")));
  EXPECT_TRUE(form->FFileName().IsEmpty());
}

// A DOS Hebrew file whose breaks become CR LF past the capacity is refused before anything of it
// is shown: the earlier document, its name and its changes stay, and a save writes them to their
// own file.
TEST_F(MainForm, ADosFileThatGrowsPastTheCapacityLeavesTheEarlierDocument) {
  const QString earlier = Path(QStringLiteral("earlier.txt"));
  gui_test::WriteBytes(earlier, "earlier text\r\n");
  form->OpenDocument(earlier);
  Type(QStringLiteral("typed "));
  const QByteArray typed = form->Memo1->Text();
  ASSERT_EQ(typed, QByteArray("typed earlier text\r\n"));
  const QByteArray dos = QByteArray("\x80\x81\x82\x83\n").repeated(200);  // 1200 bytes held
  const QString dosName = Path(QStringLiteral("dos.txt"));
  gui_test::WriteBytes(dosName, dos);
  form->Memo1->SetCapacity(1100);

  dialogs.messageBoxAnswers = {platform::MsgResult::No};
  form->OpenDocument(dosName);
  EXPECT_TRUE(dialogs.Of(testing_support::ShownDialog::Kind::Modal).isEmpty())
      << "a conversion asked about for a file that cannot open";
  const auto boxes = dialogs.Of(testing_support::ShownDialog::Kind::MessageBox);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("הקובץ גדול מדי לתוכנה זו.")));
  EXPECT_EQ(form->Memo1->Text(), typed);
  EXPECT_EQ(form->FFileName().ToQString(), earlier);
  EXPECT_TRUE(form->Memo1->Modified());

  ASSERT_TRUE(Trigger(form->mnu_FileSave));
  EXPECT_EQ(gui_test::ReadBytes(earlier), typed);
  EXPECT_EQ(gui_test::ReadBytes(dosName), dos);
}

}  // namespace
