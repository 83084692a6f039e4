// The about box, the help window and the help document.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QGlyphRun>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextLayout>

#include "app/km_main.h"
#include "help/km_read.h"
#include "platform/dialogs.h"
#include "platform/memo.h"
#include "platform/textcodec.h"
#include "tests/gui/fixture.h"

namespace {

using namespace gui_test;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using testing_support::ShownDialog;

// Notes the main window's caption and the application title while a message box is open.
class CaptionRecorder : public testing_support::ScriptedDialogs {
 public:
  QStringList captionsWhileOpen;
  MsgResult MessageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                       MsgButtons buttons) override {
    captionsWhileOpen << mainform->windowTitle() << platform::AppTitle();
    return ScriptedDialogs::MessageBox(parent, text, caption, icon, buttons);
  }
};

class AboutBox : public MainForm {
 protected:
  CaptionRecorder recorder;  // installed after the fixture's own dialogs
};

TEST_F(AboutBox, ShowsKulmoWhileOpenThenTheDocumentAgain) {
  const QString doc = Path("notes.txt");
  WriteBytes(doc, "some English notes\r\n");
  form->OpenDocument(doc);
  struct Case {
    const char* how;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"menu item", [&] { ASSERT_TRUE(Trigger(form->mnu_about)); }},
      {"status bar double-click",
       [&] {
         QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(form->StatusBar1, &click);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    recorder.shown.clear();
    recorder.captionsWhileOpen.clear();
    recorder.messageBoxAnswers = {MsgResult::Ok};
    c.open();
    ASSERT_EQ(recorder.shown.size(), 1);
    const ShownDialog& box = recorder.shown[0];
    EXPECT_EQ(box.caption, "Kulmo");
    EXPECT_EQ(box.icon, MsgIcon::None);
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
    const QStringList lines = box.text.split(u'\r');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Kulmo  גרסה: 1.25"));
    EXPECT_TRUE(lines[1].isEmpty() && lines[2].isEmpty());
    // The credit and contact lines name no person's telephone number or e-mail address.
    for (int i = 3; i < 6; ++i) {
      EXPECT_FALSE(lines[i].isEmpty());
      EXPECT_FALSE(lines[i].contains(QRegularExpression(QStringLiteral("[0-9@]")))) << i;
    }
    EXPECT_EQ(recorder.captionsWhileOpen, QStringList({"Kulmo", "Kulmo"}));
    EXPECT_EQ(form->windowTitle(), doc);
    EXPECT_EQ(platform::AppTitle(), "notes.txt");
    EXPECT_EQ(form->FFileName().ToQString(), doc);
  }
}

TEST_F(AboutBox, UntitledStaysKulmo) {
  recorder.messageBoxAnswers = {MsgResult::Ok};
  ASSERT_TRUE(Trigger(form->mnu_about));
  EXPECT_EQ(recorder.captionsWhileOpen, QStringList({"Kulmo", "Kulmo"}));
  EXPECT_EQ(form->windowTitle(), "Kulmo");
  EXPECT_EQ(platform::AppTitle(), "Kulmo");
  EXPECT_TRUE(form->FFileName().IsEmpty());
}

using HelpWindow = MainForm;

TEST_F(HelpWindow, CreatedHiddenWithItsDesign) {
  ASSERT_NE(ReadMeForm, nullptr);
  EXPECT_FALSE(ReadMeForm->isVisible());
  EXPECT_EQ(ReadMeForm->windowTitle(), QStringLiteral("Kulmo - קרא אותי"));
  EXPECT_EQ(ReadMeForm->size(), QSize(462, 249));
  platform::Memo* memo = ReadMeForm->rm_Memo1;
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_TRUE(memo->RightAligned());
  EXPECT_TRUE(memo->RightToLeftReading());
  EXPECT_FALSE(memo->HorizontalScrollBar());
  EXPECT_TRUE(memo->VerticalScrollBar());

  ReadMeForm->show();
  QApplication::processEvents();
  EXPECT_EQ(memo->geometry(), ReadMeForm->rect());  // the memo fills the window
  // Long paragraph lines wrap at the window's width: more lines on the screen than in the text.
  const int realLines = int(memo->Text().count("\r\n"));
  EXPECT_GT(memo->Lines().size(), realLines + 20);
  // Typing changes nothing.
  const QByteArray before = memo->Text();
  for (const Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Delete}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_A ? "a" : "");
    QApplication::sendEvent(memo, &press);
  }
  EXPECT_EQ(memo->Text(), before);
  EXPECT_TRUE(ReadMeForm->isVisible());
}

TEST_F(HelpWindow, F1ShowsEscHidesScrollPositionKept) {
  PressKey(Qt::Key_F1);
  QApplication::processEvents();
  ASSERT_TRUE(ReadMeForm->isVisible());
  EXPECT_TRUE(form->isVisible());  // not modal: the main window stays beside it

  platform::Memo* memo = ReadMeForm->rm_Memo1;
  ASSERT_GT(memo->ScrollMaximum(), 10);
  memo->ScrollTo(memo->ScrollMaximum() / 2);
  QApplication::processEvents();
  // The text at the top of the window.
  const auto top = [memo] { return memo->OffsetAt(QPoint(2, 2)); };
  const int position = top();
  ASSERT_GT(position, 1000);

  // F1 again while shown: it stays shown where it was.
  PressKey(Qt::Key_F1);
  QApplication::processEvents();
  EXPECT_TRUE(ReadMeForm->isVisible());
  EXPECT_EQ(top(), position);

  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  QApplication::sendEvent(ReadMeForm->rm_Memo1, &esc);
  QApplication::processEvents();
  EXPECT_FALSE(ReadMeForm->isVisible());
  ASSERT_NE(ReadMeForm, nullptr);  // hidden, not destroyed

  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(Trigger(form->mnu_ReadMe));
  EXPECT_TRUE(ReadMeForm->isVisible());
  EXPECT_EQ(top(), position);
}

// The help document's layout, read from the help window as it shows it.
TEST_F(HelpWindow, DocumentLayout) {
  const QString shown = platform::DecodeText(ReadMeForm->rm_Memo1->Text());
  // Every character has its byte in the code page: nothing was shown as '?'.
  EXPECT_EQ(shown, km_read::HelpDocument());
  EXPECT_EQ(platform::DecodeText(platform::EncodeText(shown)), shown);

  QStringList lines = shown.split(u'\n');
  if (lines.last().isEmpty()) lines.removeLast();
  const auto underline = [](const QString& text, QChar c) { return QString(text.size(), c); };

  ASSERT_GT(lines.size(), 10);
  EXPECT_EQ(lines[0], QStringLiteral("Kulmo, גרסה 1.25"));
  EXPECT_EQ(lines[1], underline(lines[0], u'='));
  EXPECT_TRUE(lines[2].isEmpty());
  EXPECT_FALSE(lines[3].isEmpty());  // the greeting
  EXPECT_TRUE(lines[4].isEmpty());
  EXPECT_EQ(lines[5], QStringLiteral("תוכן מסמך זה:"));
  EXPECT_TRUE(lines[6].isEmpty());

  const QStringList headings = {
      QStringLiteral("מדריך מקוצר"),      QStringLiteral("מבוא"),
      QStringLiteral("התקנה/הסרה"),       QStringLiteral("אופן השימוש"),
      QStringLiteral("העתקה של התוכנה"),  QStringLiteral("אחריות המשתמש"),
      QStringLiteral("גרסאות של התוכנה"), QStringLiteral("סיכום"),
  };
  for (int i = 0; i < headings.size(); ++i) EXPECT_EQ(lines.value(7 + i), " * " + headings[i]);

  const QString separator(45, u'*');
  QStringList found;
  int history = -1, summary = -1;
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i].isEmpty() || lines[i].count(u'*') != lines[i].size()) continue;
    SCOPED_TRACE(i);
    ASSERT_EQ(lines[i], separator);
    ASSERT_LT(i + 3, lines.size());
    EXPECT_TRUE(lines[i - 1].isEmpty());
    EXPECT_TRUE(lines[i + 1].isEmpty());
    EXPECT_TRUE(lines[i + 2].endsWith(u':'));
    EXPECT_EQ(lines[i + 3], underline(lines[i + 2], u'~'));
    found << lines[i + 2].chopped(1);
    if (found.last() == headings[6]) history = i;
    if (found.last() == headings[7]) summary = i;
  }
  EXPECT_EQ(found, headings);

  // The version history: newest first from 1.25 down to 1.00, each underlined with "=".
  ASSERT_GT(history, 0);
  ASSERT_GT(summary, history);
  QStringList versions;
  for (int i = history; i < summary; ++i) {
    if (!QRegularExpression(QStringLiteral("^1\\.[0-9]{2}$")).match(lines[i]).hasMatch()) continue;
    versions << lines[i];
    EXPECT_EQ(lines.value(i + 1), underline(lines[i], u'=')) << lines[i].toStdString();
    for (int j = i + 2; j < summary && !lines[j].isEmpty(); ++j)
      EXPECT_TRUE(lines[j].startsWith(u'+') || lines[j].startsWith(u'-')) << j;
  }
  ASSERT_GE(versions.size(), 2);
  EXPECT_EQ(versions.first(), "1.25");
  EXPECT_EQ(versions.last(), "1.00");
  for (int i = 1; i < versions.size(); ++i) EXPECT_LT(versions[i], versions[i - 1]);
  const QString historyText = lines.mid(history, summary - history).join(u'\n');
  for (const char* topic :
       {"8", "F7", "F8", "Esc", "Ctrl+M", "Ctrl+P", "F12", "/T-", "/W", "/MIN", "/MAX", "/H", "/E"})
    EXPECT_TRUE(historyText.contains(QLatin1String(topic))) << topic;

  // The closing lines.
  const int n = int(lines.size());
  EXPECT_TRUE(lines[n - 4].isEmpty());
  EXPECT_TRUE(lines[n - 3].contains(QLatin1String("1.25")));
  EXPECT_TRUE(lines[n - 2].isEmpty());
  EXPECT_EQ(lines[n - 1], QStringLiteral(" *** סוף המסמך ***"));
}

// Paths, commands and options read left to right in the right-to-left help window: laid out
// as the window lays each line out, every character of such a run stands to the right of the one
// before it. A run is a stretch of ASCII (and left-to-right marks) without blanks that holds a
// letter or digit and a path or command sign, without the sentence's own punctuation around it and
// the hyphen that joins it to a Hebrew prefix ("ו-").
TEST_F(HelpWindow, PathsAndCommandsReadLeftToRight) {
  const QFont font = ReadMeForm->rm_Memo1->DrawFont();
  const QChar lrm(0x200E);
  const QRegularExpression run(QStringLiteral("[!-~\\x{200E}]+"));
  const QString signs = QStringLiteral("/~'=*_[]<");
  int checked = 0;
  for (const QString& line : km_read::HelpDocument().split(u'\n')) {
    QTextLayout layout(line, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (auto it = run.globalMatch(line); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      int from = int(m.capturedStart()), to = int(m.capturedEnd());
      while (to > from && QStringLiteral(",.;:)\"").contains(line[to - 1])) --to;
      while (from < to && QStringLiteral("(\"").contains(line[from])) ++from;
      if (from < to && line[from] == u'-' && from > 0 &&
          line[from - 1].script() == QChar::Script_Hebrew)
        ++from;
      const QString token = line.mid(from, to - from);
      const auto any = [&token](auto test) {
        return std::any_of(token.begin(), token.end(), test);
      };
      if (!any([](QChar c) { return c.isLetterOrNumber(); }) ||
          !any([&signs](QChar c) { return signs.contains(c); }))
        continue;
      ++checked;
      qreal previous = -1e9;
      for (int i = from; i < to; ++i) {
        if (line[i] == lrm) continue;
        const QList<QGlyphRun> glyphs = layout.glyphRuns(i, 1);
        if (glyphs.isEmpty() || glyphs[0].positions().isEmpty()) continue;
        const qreal x = glyphs[0].positions()[0].x();
        EXPECT_GT(x, previous) << "\"" << token.toStdString() << "\" at its character "
                               << i - from + 1 << " in: " << line.toStdString();
        if (x <= previous) break;
        previous = x;
      }
    }
  }
  EXPECT_GT(checked, 20);
}

}  // namespace
