// What enters the main window from outside besides plain typing: keys with Alt, and drops on the
// editor (a file is opened, text is inserted).
#include <gtest/gtest.h>

#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "platform/caption.h"
#include "tests/gui/fixture.h"

namespace {

using gui_test::MainForm;
using gui_test::PrintTo;
using platform::MsgResult;
using testing_support::ShownDialog;

struct AltCase {
  const char* what;
  Qt::Key key;
  const char* text;  // UTF-8, as the keyboard gives it
  Qt::KeyboardModifiers modifiers;
  QByteArray typed;  // after "abc"
};

using AltKeys = gui_test::Rows<AltCase>;

// Through the shortcut map first, as a key from the keyboard goes.
TEST_P(AltKeys, AKeyWithAltTypesNothingUnlessItIsAltGr) {
  const AltCase& c = GetParam();
  form->Memo1->SetText("abc");
  form->Memo1->SetSelection(3, 0);
  QTest::sendKeyEvent(QTest::Click, form->Memo1, c.key, QString::fromUtf8(c.text), c.modifiers);
  EXPECT_EQ(form->Memo1->Text(), "abc" + c.typed);
}

INSTANTIATE_TEST_SUITE_P(Keys, AltKeys,
                         ::testing::Values(AltCase{"AltE", Qt::Key_E, "e", Qt::AltModifier, ""},
                                           AltCase{"Alt1", Qt::Key_1, "1", Qt::AltModifier, ""},
                                           AltCase{"AltShiftE", Qt::Key_E, "E",
                                                   Qt::AltModifier | Qt::ShiftModifier, ""},
                                           // Windows reports AltGr as Ctrl+Alt.
                                           AltCase{"CtrlAltE_AltGr", Qt::Key_E, "€",
                                                   Qt::ControlModifier | Qt::AltModifier, "\x80"},
                                           AltCase{"E", Qt::Key_E, "e", Qt::NoModifier, "e"}),
                         gui_test::RowName());

class Drops : public MainForm {
 protected:
  // A drag over the middle of the editor and its drop, delivered to the widget there as the
  // toolkit's drag manager delivers them. Whether the drop was taken.
  bool Drop(const QMimeData& data) {
    const QPoint middle = form->Memo1->rect().center();
    QWidget* target = form->Memo1->childAt(middle);
    if (!target) return false;
    const QPoint at = target->mapFrom(form->Memo1, middle);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) return false;
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QApplication::processEvents();  // what comes after the drop
    return drop.isAccepted();
  }
  // What a file manager hands over for files: their URLs, and the URLs as text.
  static void SetFiles(QMimeData& data, const QStringList& paths) {
    QList<QUrl> urls;
    QString text;
    for (const QString& p : paths) {
      urls << QUrl::fromLocalFile(p);
      text += urls.last().toString() + u'\n';
    }
    data.setUrls(urls);
    data.setText(text);
  }
};

TEST_F(Drops, OneFileIsOpenedAfterTheSaveQuestion) {
  const QString path = Path(QStringLiteral("dropped.txt"));
  gui_test::WriteBytes(path, "first\r\nsecond");
  form->mnu_AskSaveOnExit->setChecked(true);
  Type(QStringLiteral("abc"));
  QMimeData data;
  SetFiles(data, {path});

  dialogs.messageBoxAnswers = {MsgResult::Cancel};
  EXPECT_TRUE(Drop(data));
  ASSERT_EQ(dialogs.Of(ShownDialog::Kind::MessageBox).size(), 1) << "the save question first";
  EXPECT_EQ(form->Memo1->Text(), "abc") << "cancelled: the document stays";

  dialogs.messageBoxAnswers = {MsgResult::No};
  EXPECT_TRUE(Drop(data));
  EXPECT_EQ(form->Memo1->Text(), "first\r\nsecond");
  EXPECT_EQ(form->windowTitle(), platform::LiteralTitle(path));
  EXPECT_FALSE(form->Memo1->Modified());
  EXPECT_EQ(form->RecentFiles().value(0), path);
}

TEST_F(Drops, TextIsInsertedAndSeveralFilesAreRefused) {
  form->Memo1->SetText("abc");
  QMimeData text;
  text.setText(QStringLiteral("xyz"));
  EXPECT_TRUE(Drop(text));
  EXPECT_EQ(form->Memo1->Text(), "abcxyz");

  const QString a = Path(QStringLiteral("a.txt")), b = Path(QStringLiteral("b.txt"));
  gui_test::WriteBytes(a, "A");
  gui_test::WriteBytes(b, "B");
  QMimeData files;
  SetFiles(files, {a, b});
  EXPECT_FALSE(Drop(files));
  EXPECT_EQ(form->Memo1->Text(), "abcxyz") << "neither opened nor inserted as names";
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Kulmo"));
}

}  // namespace
