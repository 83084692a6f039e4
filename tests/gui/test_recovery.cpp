// Recovery files: text discarded without being saved is written aside first, whichever command
// discards it; nothing is written where nothing would be lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "app/km_main.h"
#include "hebrew/km_ascii.h"
#include "help/km_read.h"
#include "platform/memo.h"
#include "tests/gui/fixture.h"

namespace {

using namespace gui_test;
using platform::MsgResult;
using testing_support::ShownDialog;

QString Folder() { return qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/kulmo"); }

QStringList Kept() { return QDir(Folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

unsigned ModeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A window whose document is a UTF-8 file with LF breaks, typed in.
class Recovery : public MainForm {
 public:
  using MainForm::Trigger;
  QString doc, other;

 protected:
  void SetUp() override {
    QFile::remove(Folder());
    QDir(Folder()).removeRecursively();
    MainForm::SetUp();
    doc = Path(QStringLiteral("doc.txt"));
    WriteBytes(doc, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n");  // "שלום" and LF, in UTF-8
    other = Path(QStringLiteral("other.txt"));
    WriteBytes(other, "other\r\n");
  }
  void OpenTyped() {
    form->OpenDocument(doc);
    ASSERT_EQ(form->Memo1->Text(), QByteArray("\xF9\xEC\xE5\xED\r\n"));
    Type(QStringLiteral("x"));
    ASSERT_TRUE(form->Memo1->Modified());
  }
  // The typed document as its file's form holds it.
  static QByteArray TypedInItsForm() { return "x\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n"; }
};

struct Discard {
  const char* what;
  std::function<void(Recovery&, Tmainform&, testing_support::ScriptedDialogs&)> run;
};
using gui_test::PrintTo;

class EveryDiscard : public Recovery, public ::testing::WithParamInterface<Discard> {};

TEST_P(EveryDiscard, WritesTheTextInItsFormFirst) {
  OpenTyped();
  GetParam().run(*this, *form, dialogs);
  EXPECT_TRUE(dialogs.Of(ShownDialog::Kind::MessageBox).isEmpty()) << "no question";
  const QStringList kept = Kept();
  ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
  EXPECT_TRUE(kept[0].endsWith(QStringLiteral("_doc.txt"))) << kept[0].toStdString();
  const QString file = Folder() + u'/' + kept[0];
  EXPECT_EQ(ReadBytes(file), TypedInItsForm());
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(ModeOf(Folder()), 0700u);
}

INSTANTIATE_TEST_SUITE_P(
    Recovery, EveryDiscard,
    ::testing::Values(Discard{"Close",
                              [](Recovery&, Tmainform& f, auto&) { ASSERT_TRUE(f.close()); }},
                      Discard{"New",
                              [](Recovery& t, Tmainform& f, auto&) {
                                ASSERT_TRUE(t.Trigger(f.mnu_FileNew));
                                EXPECT_EQ(f.Memo1->Text(), QByteArray());
                              }},
                      Discard{"Open",
                              [](Recovery& t, Tmainform& f, auto& d) {
                                d.fileAnswers = {t.other};
                                ASSERT_TRUE(t.Trigger(f.mnu_FileOpen));
                                EXPECT_EQ(f.Memo1->Text(), QByteArray("other\r\n"));
                              }},
                      Discard{"RecentFile",
                              [](Recovery& t, Tmainform& f, auto&) {
                                f.AddRecentFile(t.other);
                                f.AddRecentFile(t.doc);
                                ASSERT_TRUE(t.Trigger(f.mnu_lf[1]));
                                EXPECT_EQ(f.Memo1->Text(), QByteArray("other\r\n"));
                              }},
                      Discard{"DosImport",
                              [](Recovery& t, Tmainform& f, auto& d) {
                                d.fileAnswers = {t.other};
                                d.modalAnswers = {TAskASCIIForm::mrAbort};
                                ASSERT_TRUE(t.Trigger(f.mnu_LoadAscii));
                                EXPECT_EQ(f.Memo1->Text(), QByteArray("other\r\n"));
                              }}),
    RowName());

TEST_F(Recovery, NothingIsWrittenWhereNothingIsLost) {
  // A new document never typed in; one typed empty again.
  ASSERT_TRUE(Trigger(form->mnu_FileNew));
  Type(QStringLiteral("a"));
  form->Memo1->SelectAll();
  PressKey(Qt::Key_Delete);
  ASSERT_TRUE(form->Memo1->Modified());
  ASSERT_TRUE(Trigger(form->mnu_FileNew));
  // A saved document.
  OpenTyped();
  ASSERT_TRUE(Trigger(form->mnu_FileSave));
  ASSERT_FALSE(form->Memo1->Modified());
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(QFileInfo::exists(Folder()));
}

TEST_F(Recovery, OneFileForTheSameTextAndTheQuestionStillAsked) {
  // A DOS import cancelled at its file dialog has discarded nothing yet; the close then does
  // not write the same text again.
  OpenTyped();
  dialogs.fileAnswers = {std::nullopt};
  ASSERT_TRUE(Trigger(form->mnu_LoadAscii));
  ASSERT_TRUE(form->Memo1->Modified());
  ASSERT_TRUE(form->close());
  EXPECT_EQ(Kept().size(), 1);

  // With the save question on, No discards the text, and it is kept too.
  form->show();
  Type(QStringLiteral("y"));
  form->mnu_AskSaveOnExit->setChecked(true);
  dialogs.messageBoxAnswers = {MsgResult::No};
  EXPECT_TRUE(form->close());
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::MessageBox).size(), 1);
  const QStringList kept = Kept();
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(ReadBytes(Folder() + u'/' + kept[1]), "yx\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n");
}

TEST_F(Recovery, AFailedWriteSaysSoAndKeepsTheWindowUnlessToldOtherwise) {
  // The folder's name is taken by a file: no recovery file can be made, for root neither.
  WriteBytes(Folder(), "in the way");
  OpenTyped();
  dialogs.messageBoxAnswers = {MsgResult::Yes};
  EXPECT_FALSE(form->close());
  ASSERT_EQ(dialogs.Of(ShownDialog::Kind::MessageBox).size(), 1);
  const ShownDialog asked = dialogs.Of(ShownDialog::Kind::MessageBox)[0];
  EXPECT_TRUE(asked.text.contains(Folder())) << asked.text.toStdString();
  EXPECT_EQ(asked.buttons, platform::MsgButtons::YesNo);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->Memo1->Text(), QByteArray("x\xF9\xEC\xE5\xED\r\n"));
  EXPECT_TRUE(form->Memo1->Modified());

  // New and Open stop the same way, and No lets the close go on.
  dialogs.messageBoxAnswers = {MsgResult::Yes};
  ASSERT_TRUE(Trigger(form->mnu_FileNew));
  EXPECT_EQ(form->Memo1->Text(), QByteArray("x\xF9\xEC\xE5\xED\r\n"));
  dialogs.messageBoxAnswers = {MsgResult::No};
  EXPECT_TRUE(form->close());
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::MessageBox).size(), 3);
}

TEST(RecoveryHelp, TheHelpWindowSaysWhereTheFilesAre) {
  const QString help = km_read::HelpDocument();
  EXPECT_TRUE(help.contains(QStringLiteral("~/.local/state/kulmo")));
  EXPECT_TRUE(help.contains(QStringLiteral("XDG_STATE_HOME")));
  EXPECT_TRUE(help.contains(QStringLiteral("%LOCALAPPDATA%\\Kulmo\\recovery")));
}

}  // namespace
