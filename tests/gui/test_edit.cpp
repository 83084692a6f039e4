// Editing commands and the calendar panel, run as a person runs them.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QToolButton>

#include "platform/textcodec.h"
#include "tests/gui/fixture.h"
#include "util/km_util.h"

namespace {

using gui_test::PrintTo;

using namespace gui_test;

class Edit : public MainForm {
 protected:
  void SetText(const QByteArray& text, int selStart = 0, int selLength = 0) {
    form->Memo1->SetText(text);
    form->Memo1->SetSelection(selStart, selLength);
  }
  QByteArray Text() const { return form->Memo1->Text(); }
  bool Undo() { return Trigger(form->mnu_Undo); }
  static QString Today() {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
  }
};

TEST_F(Edit, DeleteWordDeletesTheRunAtTheCaretAndUndoBringsItBack) {
  struct Case {
    QByteArray text;
    int caret;
    QByteArray after;
  };
  const Case cases[] = {
      {"abc def", 0, " def"},
      {"abc def", 3, "abcdef"},
      {"abc def", 4, "abc "},
      {"abc def", 7, "abc def"},  // after the last character
      {"", 0, ""},
      {"abc", 2, "ab"},
      {"one  \r\n\r\n  two", 3, "onetwo"},  // the line break and blanks up to the next word
      {"\xE0\xE1\xE2 x", 1, "\xE0 x"},      // Hebrew letters make words
      {"a--b", 1, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + " @" + std::to_string(c.caret));
    SetText(c.text, c.caret);
    form->Memo1->SetModified(false);
    EXPECT_TRUE(Trigger(form->mnu_DelWord));
    EXPECT_EQ(Text(), c.after);
    EXPECT_EQ(form->Memo1->SelStart(), c.caret);
    if (c.after == c.text) continue;
    EXPECT_TRUE(form->Memo1->Modified());
    EXPECT_TRUE(Undo());
    EXPECT_EQ(Text(), c.text);
  }
}

TEST_F(Edit, DeleteLineRemovesTheCaretsTextLine) {
  const QByteArray wide = QByteArray("word ").repeated(80);  // wraps into several lines
  struct Case {
    const char* what;
    QByteArray text;
    int caret;
    bool wrap;
    QByteArray after;
    int caretAfter;
  };
  const Case cases[] = {
      {"middle line", "one\r\ntwo\r\nthree", 6, false, "one\r\nthree", 5},
      {"first line", "one\r\ntwo", 0, false, "two", 0},
      {"last line, no final break", "one\r\ntwo", 7, false, "one\r\n", 5},
      {"empty line after the final break", "one\r\n", 5, false, "one\r\n", 5},
      {"empty middle line", "a\r\n\r\nb", 3, false, "a\r\nb", 3},
      {"wrap on, a wrapped line above", wide + "\r\nsecond\r\nthird", int(wide.size()) + 4, true,
       wide + "\r\nthird", int(wide.size()) + 2},
      {"wrap on, inside a wrapped line", "x\r\n" + wide + "\r\ny", 300, true, "x\r\ny", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->Memo1->SetWordWrap(c.wrap);
    SetText(c.text, c.caret);
    EXPECT_TRUE(Trigger(form->mnu_DelLine));
    EXPECT_EQ(Text(), c.after);
    EXPECT_EQ(form->Memo1->SelStart(), c.caretAfter);
    EXPECT_EQ(form->Memo1->SelLength(), 0);
  }
}

TEST_F(Edit, DeleteWordAndLineWithASelectionOnlyCollapseIt) {
  for (QAction* action : {form->mnu_DelWord, form->mnu_DelLine}) {
    SCOPED_TRACE(action->objectName().toStdString());
    SetText("one two\r\nthree", 4, 7);
    EXPECT_TRUE(Trigger(action));
    EXPECT_EQ(Text(), "one two\r\nthree");
    EXPECT_EQ(form->Memo1->SelStart(), 4);
    EXPECT_EQ(form->Memo1->SelLength(), 0);
    EXPECT_TRUE(Trigger(action));  // the second press deletes
    EXPECT_NE(Text(), "one two\r\nthree");
  }
}

TEST_F(Edit, DateAndDeleteLineCannotBeUndone) {
  for (QAction* action : {form->mnu_Date, form->mnu_DelLine}) {
    SCOPED_TRACE(action->objectName().toStdString());
    SetText("one\r\ntwo", 8);
    Type(QStringLiteral("x"));
    const QByteArray before = Text();
    EXPECT_TRUE(Trigger(action));
    const QByteArray after = Text();
    EXPECT_NE(after, before);
    EXPECT_FALSE(Undo()) << "Undo is disabled";
    form->Memo1->Undo();  // and the editor has nothing to take back
    EXPECT_EQ(Text(), after);
  }
}

TEST_F(Edit, CtrlShiftZRedoesOneStepOfWhatUndoTookBackAndCtrlYStillDeletesTheLine) {
  SetText("one\r\ntwo");
  form->Memo1->ReplaceSelection("A", true);
  form->Memo1->SetSelection(9, 0);
  form->Memo1->ReplaceSelection("B", true);
  PressKey(Qt::CTRL | Qt::Key_Z);
  PressKey(Qt::CTRL | Qt::Key_Z);
  ASSERT_EQ(Text(), "one\r\ntwo");
  form->Memo1->SetModified(false);
  PressKey(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
  EXPECT_EQ(Text(), "Aone\r\ntwo");
  EXPECT_TRUE(form->Memo1->Modified()) << "a redo is a change of the document";
  PressKey(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
  EXPECT_EQ(Text(), "Aone\r\ntwoB");
  PressKey(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
  EXPECT_EQ(Text(), "Aone\r\ntwoB") << "nothing more to redo";
  form->Memo1->SetSelection(0, 0);
  PressKey(Qt::CTRL | Qt::Key_Y);
  EXPECT_EQ(Text(), "twoB");
}

TEST_F(Edit, TheDateTextReplacesTheSelection) {
  SetText("before SELECTED after", 7, 8);
  EXPECT_TRUE(Trigger(form->mnu_Date));
  const QString text = platform::DecodeText(Text());
  // One blank, the short date, three blanks, hours, minutes and seconds, no time zone, one blank.
  const QRegularExpression shape(QStringLiteral("^before  ") + QRegularExpression::escape(Today()) +
                                 QStringLiteral("   (\\d{1,2}:\\d{2}:\\d{2}(?: ?[AP]M)?)  after$"));
  const QRegularExpressionMatch match = shape.match(text);
  ASSERT_TRUE(match.hasMatch()) << text.toStdString();
  EXPECT_EQ(form->Memo1->SelStart(), int(text.indexOf(QStringLiteral("  after"))) + 1);
  EXPECT_TRUE(form->Memo1->Modified());
}

TEST_F(Edit, ClipboardCommands) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("old"));
  SetText("one\r\n\xE0\xE1 two", 3);

  EXPECT_FALSE(Trigger(form->mnu_Cut)) << "nothing selected: Cut is disabled";
  form->tb_Cut->click();  // the toolbar button runs the command, which has nothing to cut
  EXPECT_EQ(Text(), "one\r\n\xE0\xE1 two");
  EXPECT_EQ(clipboard->text(), QStringLiteral("old"));

  EXPECT_TRUE(Trigger(form->mnu_Copy));  // nothing selected: the whole text
  EXPECT_EQ(clipboard->text(), QStringLiteral("one\nאב two"));
  EXPECT_EQ(form->Memo1->SelStart(), 0);
  EXPECT_EQ(form->Memo1->SelLength(), Text().size());

  form->Memo1->SetSelection(5, 2);
  EXPECT_TRUE(Trigger(form->mnu_Cut));
  EXPECT_EQ(Text(), "one\r\n two");
  EXPECT_EQ(clipboard->text(), QStringLiteral("אב"));

  clipboard->setText(QStringLiteral("xжy\r\nz"));  // what the code page has no byte for is '?'
  form->Memo1->SetSelection(0, 3);
  EXPECT_TRUE(Trigger(form->mnu_Paste));
  EXPECT_EQ(Text(), "x?y\r\nz\r\n two");

  EXPECT_TRUE(Trigger(form->mnu_SellectAll));
  EXPECT_EQ(form->Memo1->SelText(), Text());
  EXPECT_TRUE(Trigger(form->mnu_Copy));
  EXPECT_EQ(platform::EncodeText(clipboard->text()), Text());
}

// ---------------------------------------------------------------------------------------------
// Calendar panel

class Calendar : public Edit {
 protected:
  void KeyInPicker(int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QApplication::processEvents();
  }
  bool Shown() const { return !form->DatePanel->isHidden(); }
};

TEST_F(Calendar, F6OpensAndClosesThePanelWithCheckMarkAndPressedButton) {
  form->Memo1->setFocus();
  for (bool open : {true, false, true, false}) {
    SCOPED_TRACE(open);
    PressKey(Qt::Key_F6);
    QApplication::processEvents();
    EXPECT_EQ(Shown(), open);
    EXPECT_EQ(form->mnu_Calendar->isChecked(), open);
    EXPECT_EQ(form->tb_Calendar->isChecked(), open);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(open
                    ? (focus == form->DateTimePicker1 || form->DateTimePicker1->isAncestorOf(focus))
                    : form->Memo1->hasFocus());
  }
  form->tb_Calendar->click();  // the toolbar button, the same way
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(form->tb_Calendar->isChecked());
  form->tb_Calendar->click();
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(form->tb_Calendar->isChecked());
}

TEST_F(Calendar, OpeningShowsTodayAndTheTodayButtonFollowsTheDate) {
  EXPECT_TRUE(Trigger(form->mnu_Calendar));
  form->DateTimePicker1->setDate(QDate(2001, 2, 3));  // as the user changes it
  EXPECT_TRUE(form->btn_DateToday->isEnabled());
  form->btn_DateToday->click();
  EXPECT_EQ(form->DateTimePicker1->date(), QDate::currentDate());
  EXPECT_FALSE(form->btn_DateToday->isEnabled());

  form->DateTimePicker1->setDate(QDate(2001, 2, 3));
  EXPECT_TRUE(Trigger(form->mnu_Calendar));  // closed
  EXPECT_TRUE(Trigger(form->mnu_Calendar));  // and open again: today
  EXPECT_EQ(form->DateTimePicker1->date(), QDate::currentDate());
  EXPECT_FALSE(form->btn_DateToday->isEnabled());
}

TEST_F(Calendar, EnterInsertsTheDateBeforeTheSelectionAndEscClosesThePanel) {
  SetText("one two", 4, 3);
  EXPECT_TRUE(Trigger(form->mnu_Calendar));
  form->DateTimePicker1->setDate(QDate(2001, 2, 3));
  const QString date = QLocale::system().toString(QDate(2001, 2, 3), QLocale::ShortFormat);
  KeyInPicker(Qt::Key_Return, QStringLiteral("\r"));
  KeyInPicker(Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(platform::DecodeText(Text()),
            QStringLiteral("one  ") + date + QStringLiteral("  ") + date + QStringLiteral(" two"));
  EXPECT_EQ(form->Memo1->SelLength(), 0);
  EXPECT_TRUE(Shown());
  EXPECT_FALSE(form->Memo1->hasFocus()) << "the focus stays in the picker";

  KeyInPicker(Qt::Key_Escape, QStringLiteral("\x1b"));
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(form->mnu_Calendar->isChecked());
  EXPECT_TRUE(form->Memo1->hasFocus());
  EXPECT_FALSE(form->windowState() & Qt::WindowMinimized) << "the picker's Esc does not minimize";
}

// The date field shows the whole of every date (each month, each day of the week) in the
// locale's short format, where the design put it; the buttons keep their distances from it; its
// background is the panel's.
struct DateLocale {
  const char* what;
  const char* locale;
};

class DateField : public Rows<DateLocale> {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLatin1String(GetParam().locale)));
    Rows<DateLocale>::SetUp();
  }
  void TearDown() override {
    Rows<DateLocale>::TearDown();
    QLocale::setDefault(QLocale::system());
  }
};

TEST_P(DateField, ShowsTheWholeDate) {
  ASSERT_TRUE(Trigger(form->mnu_Calendar));
  form->Memo1->setFocus();  // no caret or selection in the field
  QDateEdit* field = form->DateTimePicker1;
  auto* edit = field->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(field->x(), 32);
  EXPECT_EQ(form->btn_DateInsert->x(), field->geometry().right() + 1 + 7);
  EXPECT_EQ(form->btn_DateToday->x(), form->btn_DateInsert->x() + 32);

  const QFontMetrics metrics(edit->font());
  for (int month = 1; month <= 12; ++month)
    for (int day = 22; day <= 28; ++day) {
      field->setDate(QDate(2024, month, day));
      QApplication::processEvents();
      const QImage drawn = edit->grab().toImage();
      const Ink ink = InkOf(drawn);
      const QString shown = edit->text();
      ASSERT_FALSE(shown.isEmpty());
      // Cut, the text would lose a character or more at one side (a few faint pixels at its ends
      // are not ink).
      EXPECT_GE(ink.right - ink.left + 5, metrics.boundingRect(shown).width())
          << shown.toStdString() << " in " << edit->width() << " pixels";
      EXPECT_EQ(drawn.pixelColor(1, 1), form->DatePanel->palette().color(QPalette::Window));
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, DateField,
                         ::testing::Values(DateLocale{"C", "C"}, DateLocale{"German", "de_DE"},
                                           DateLocale{"Hebrew", "he_IL"},
                                           DateLocale{"American", "en_US"},
                                           DateLocale{"Korean", "ko_KR"}),
                         RowName{});

}  // namespace
