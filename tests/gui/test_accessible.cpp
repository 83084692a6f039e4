// What a screen reader reads as the names of the window's controls, through Qt's accessibility
// interfaces (the same ones its AT-SPI bridge serves).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>
#include <string>

#include "platform/finddialog.h"
#include "platform/updown.h"
#include "tests/gui/fixture.h"

namespace {

using namespace gui_test;

// As UTF-8, which a failure prints readably.
std::string NameOf(QObject* object) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  return accessible ? accessible->text(QAccessible::Name).toStdString() : "<no interface>";
}

TEST_F(MainForm, ButtonsAreNamedByTheirHintsWithoutTheirKeys) {
  const struct {
    QWidget* button;
    const char* name;
  } cases[] = {
      {form->tb_English, "אנגלית"},
      {form->tb_Hebrew, "עברית"},
      {form->btn_AltShift, "החלף שפה"},
      {form->tb_FileOpen, "פתח"},
      {form->tb_FileSave, "שמור"},
      {form->tb_Print, "הדפס"},
      {form->btn_NewWindow, "חלון נוסף"},
      {form->tb_Explore, "סייר"},
      {form->tb_Undo, "בטל"},
      {form->tb_Cut, "גזור"},
      {form->tb_Copy, "העתק"},
      {form->tb_Paste, "הדבק"},
      {form->tb_Today, "תאריך ושעה נוכחיים"},
      {form->tb_Calendar, "תאריכון"},
      {form->tb_Find, "חפש"},
      {form->tb_Next, "חפש את הבא"},
      {form->tb_Replace, "החלף"},
      {form->btn_DateInsert, "הכנס תאריך למסמך"},
      {form->btn_DateToday, "היום"},
      {form->DateTimePicker1, "בחר תאריך"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button->objectName().toStdString());
    EXPECT_EQ(NameOf(c.button), c.name);
  }
}

TEST_F(MainForm, FindAndReplaceFieldsAreNamedByTheirLabels) {
  EXPECT_EQ(NameOf(form->dlg_Find->FindEdit), "חפש את:");
  EXPECT_EQ(NameOf(form->dlg_Replace->FindEdit), "חפש את:");
  EXPECT_EQ(NameOf(form->dlg_Replace->ReplaceEdit), "החלף ב:");
}

TEST_F(MainForm, TheEditorIsNamedAfterTheDocumentAsItsNameChanges) {
  // The text area has the focus: it is what a screen reader names while the person types.
  QWidget* textArea = form->Memo1->focusProxy();
  ASSERT_NE(textArea, nullptr);
  const auto expectName = [&](const std::string& name) {
    EXPECT_EQ(NameOf(form->Memo1), name);
    EXPECT_EQ(NameOf(textArea), name);
  };
  expectName("מסמך");

  const QString notes = Path(QStringLiteral("notes.txt"));
  WriteBytes(notes, "text");
  form->OpenDocument(notes);
  expectName("מסמך notes.txt");

  dialogs.fileAnswers = {Path(QStringLiteral("other.txt"))};
  ASSERT_TRUE(Trigger(form->mnu_SaveAs));
  expectName("מסמך other.txt");

  ASSERT_TRUE(Trigger(form->mnu_FileNew));
  expectName("מסמך");
}

TEST_F(MainForm, TheSizeArrowsAreNamedByTheSizeHint) {
  const QList<QToolButton*> arrows = form->udFontSize->findChildren<QToolButton*>();
  ASSERT_EQ(arrows.size(), 2);
  for (int step = 0; step < 2; ++step) {
    const QString hint = form->udFontSize->toolTip();
    ASSERT_TRUE(hint.endsWith(QStringLiteral(" = גודל גופן"))) << hint.toStdString();
    EXPECT_EQ(NameOf(form->udFontSize), hint.toStdString());
    for (QToolButton* arrow : arrows) EXPECT_EQ(NameOf(arrow), hint.toStdString());
    arrows[0]->click();  // a bigger size, a new hint
    ASSERT_NE(form->udFontSize->toolTip(), hint);
  }
}

}  // namespace
