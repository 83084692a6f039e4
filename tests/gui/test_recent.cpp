// The recent-files list as the file menu shows it.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include "app/km_main.h"
#include "platform/memo.h"
#include "tests/gui/fixture.h"
#include "tests/support/unwritable.h"

namespace {

using namespace gui_test;
using testing_support::ShownDialog;

// Drives the main form through opens, Save As, menu picks and shortcuts, and checks the order,
// captions and state of the eight recent-file items after each. Tests make real files with File,
// act on the form, then compare Captions, read from the menu items, with Numbered, built from the
// expected paths, or compare the stored paths through RecentFiles. Captions also checks the menu's
// own rules on each call, so a broken slot fails whichever test reads the list.
class Recent : public MainForm {
 protected:
  QString File(const QString& name, const QByteArray& text = "text") {
    const QString path = Path(name);
    WriteBytes(path, text);
    return path;
  }
  // The captions of the items in use, top to bottom; each one's path must be its caption's.
  QStringList Captions() {
    QStringList captions;
    // Slots count from 1 in FRecent but from 0 in mnu_lf, so slot 1 must be the same action as
    // mnu_lf[0].
    for (int i = 1; i <= 8; ++i) {
      QAction* item = Seam().FRecent()[i];
      EXPECT_EQ(item, form->mnu_lf[i - 1]);
      if (!item->isVisible()) {
        EXPECT_FALSE(item->isEnabled()) << "a free item is disabled: " << i;
        continue;
      }
      // Each visible item needs all earlier slots visible too: with slot 2 hidden and slot 3
      // shown, the size is 1 where 2 is expected.
      EXPECT_EQ(captions.size(), i - 1) << "entries without a gap";
      captions << item->text();
    }
    return captions;
  }
  // Builds "&1. " plus the path for the first entry. An "&" inside a path is not doubled here, so
  // such a path needs its caption written out by hand.
  static QStringList Numbered(const QStringList& paths) {
    QStringList captions;
    for (int i = 0; i < paths.size(); ++i)
      captions << QStringLiteral("&%1. ").arg(i + 1) + paths[i];
    return captions;
  }
};

TEST_F(Recent, OpensMoveToTheFrontAndTheOldestDropsOut) {
  EXPECT_FALSE(form->mnu_lastfiles->menuAction()->isEnabled()) << "empty list: submenu disabled";
  QStringList paths;
  // Nine files, one more than the list holds, so opening them all must push out paths[0], the
  // first opened.
  for (int i = 1; i <= 9; ++i) paths << File(QStringLiteral("f%1.txt").arg(i));

  dialogs.fileAnswers.push_back(paths[0]);
  ASSERT_TRUE(Trigger(form->mnu_FileOpen));
  EXPECT_TRUE(form->mnu_lastfiles->menuAction()->isEnabled());
  EXPECT_EQ(Captions(), Numbered({paths[0]}));

  for (int i = 1; i < 9; ++i) form->OpenDocument(paths[i]);
  EXPECT_EQ(Captions(), Numbered({paths[8], paths[7], paths[6], paths[5], paths[4], paths[3],
                                  paths[2], paths[1]}));

  // Five entries: the fourth goes to the head, the first three move down, the fifth stays.
  form->InitRecentFiles();
  // Each add goes to the head, so adding from paths[4] down to paths[0] leaves paths[0] first and
  // paths[4] last.
  for (int i = 4; i >= 0; --i) form->AddRecentFile(paths[i]);
  form->OpenDocument(paths[3]);
  EXPECT_EQ(Captions(), Numbered({paths[3], paths[0], paths[1], paths[2], paths[4]}));
  // Opening the entry already at the head must neither move nor duplicate anything.
  form->OpenDocument(paths[3]);
  EXPECT_EQ(Captions(), Numbered({paths[3], paths[0], paths[1], paths[2], paths[4]}));
}

TEST_F(Recent, PathsCompareByteForByte) {
  const QString lower = File(QStringLiteral("a.txt"));
  // The folder has to exist, or the system could not resolve "Docs/.." and the second spelling
  // would not open a.txt. Both spellings name one file yet stay two entries.
  QDir().mkpath(Path(QStringLiteral("Docs")));
  const QString spelled = Path(QStringLiteral("Docs/../a.txt"));
  const QString withAmp = File(QStringLiteral("R&D.txt"));
  form->OpenDocument(lower);
  form->OpenDocument(spelled);
  form->OpenDocument(withAmp);
  EXPECT_EQ(form->RecentFiles(), (QStringList{withAmp, spelled, lower}));
  // The "&" of a path is shown, not taken for an access key.
  EXPECT_EQ(Seam().FRecent()[1]->text(), QStringLiteral("&1. ") + Path(QStringLiteral("R&&D.txt")));
}

TEST_F(Recent, ChoosingAnEntryOpensItOrSaysItIsGone) {
  const QString one = File(QStringLiteral("one.txt"), "first");
  const QString two = File(QStringLiteral("two.txt"), "second");
  form->OpenDocument(one);
  form->OpenDocument(two);
  ASSERT_EQ(form->RecentFiles(), (QStringList{two, one}));

  ASSERT_TRUE(Trigger(Seam().FRecent()[2]));
  EXPECT_EQ(form->Memo1->Text(), QByteArray("first"));
  EXPECT_EQ(form->RecentFiles(), (QStringList{one, two}));

  // A deleted file: the message, nothing asked although the text is changed, nothing moved.
  form->mnu_AskSaveOnExit->setChecked(true);
  // Makes the text differ from the file while the save question is switched on; otherwise the
  // empty MessageBox list below would prove nothing.
  Type(QStringLiteral("x"));
  ASSERT_TRUE(QFile::remove(two));
  ASSERT_TRUE(Trigger(Seam().FRecent()[2]));
  ASSERT_EQ(dialogs.Of(ShownDialog::Kind::Message).size(), 1);
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Message)[0].text,
            QStringLiteral("!!הקובץ לא נמצא") + u'\r' + two);
  EXPECT_TRUE(dialogs.Of(ShownDialog::Kind::MessageBox).isEmpty());
  EXPECT_EQ(form->Memo1->Text(), QByteArray("xfirst"));
  EXPECT_EQ(form->FFileName().ToQString(), one);
  EXPECT_EQ(form->RecentFiles(), (QStringList{one, two}));
}

TEST_F(Recent, ShortcutsRunOnlyItemsInUse) {
  const QString one = File(QStringLiteral("one.txt"), "first");
  const QString two = File(QStringLiteral("two.txt"), "second");
  form->OpenDocument(one);
  form->OpenDocument(two);
  // Only two entries exist, so slot 3 is free: its shortcut must leave the text alone and show no
  // dialog, not even the message for a missing file.
  PressKey(Qt::CTRL | Qt::Key_3);
  EXPECT_EQ(form->Memo1->Text(), QByteArray("second"));
  EXPECT_TRUE(dialogs.shown.isEmpty());
  PressKey(Qt::CTRL | Qt::Key_2);
  EXPECT_EQ(form->Memo1->Text(), QByteArray("first"));
  EXPECT_EQ(form->RecentFiles(), (QStringList{one, two}));
}

TEST_F(Recent, SaveAsPutsTheNameAtTheHeadEvenWhenTheWriteFails) {
  const QString one = File(QStringLiteral("one.txt"));
  const QString two = File(QStringLiteral("two.txt"));
  form->OpenDocument(one);
  form->OpenDocument(two);
  // The chosen name is already in slot 2, so it must move to the head without leaving a second
  // copy.
  dialogs.fileAnswers.push_back(one);
  ASSERT_TRUE(Trigger(form->mnu_SaveAs));
  EXPECT_EQ(form->RecentFiles(), (QStringList{one, two}));

  const QString locked = File(QStringLiteral("locked.txt"));
  testing_support::Unwritable lock(locked.toStdString());
  // Where the file cannot be locked the write would succeed, so the test stops here, with the
  // checks above already made.
  if (!lock.Works()) GTEST_SKIP() << "no immutable flag on this file system";
  dialogs.fileAnswers.push_back(locked);
  ASSERT_TRUE(Trigger(form->mnu_SaveAs));
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Message).size(), 1) << "the write failed";
  EXPECT_EQ(form->RecentFiles(), (QStringList{locked, one, two}));
}

}  // namespace
