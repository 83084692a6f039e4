/*
 * Drives the main window as a user would, through menu commands, key presses and closing, and
 * checks what reaches the editor, the title, the disk and the dialogs. Each test queues the
 * answers its dialogs will get before it acts, since the window asks while the command is still
 * running; afterwards it reads the record of dialogs shown. Most file tests follow one path: bytes
 * are put on disk, a document is opened or edited, a command is triggered, and the file is read
 * back. The last tests grab widgets as images and compare where the ink falls or whether the look
 * has changed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

#include "app/km_main.h"
#include "app/km_param.h"
#include "platform/dialogs.h"
#include "platform/finddialog.h"
#include "platform/memo.h"
#include "platform/updown.h"
#include "tests/gui/fixture.h"
#include "tests/support/unwritable.h"

namespace {

using namespace gui_test;
using gui_test::PrintTo;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using testing_support::ShownDialog;
using testing_support::Unwritable;

// The message texts are compared whole, so the leading full stop belongs to the string.
const QString kCannotOpen = QStringLiteral(".סוג הקובץ לא ניתן לפתיחה בתוכנה זו");
const QString kSaveFailed = QStringLiteral("תקלה בשמירת הקובץ");
const QString kAskSave = QStringLiteral("האם לשמור שנויים בקובץ?");

// One row of the save question: the first three flags set the scene and the last two fields are
// the expected outcome. The number of answers is also the number of questions expected, so an
// empty list means that none may appear. In saveAs, nullopt stands for a cancelled file dialog.
struct AskCase {
  const char* what;
  bool option, modified, titled;
  std::deque<MsgResult> answers;
  std::deque<std::optional<QString>> saveAs;
  bool goOn;
  bool saved;
};

using AskSave = Rows<AskCase>;

TEST_P(AskSave, AsksAndSavesAsAnswered) {
  const AskCase& c = GetParam();
  const QString name = Path(QStringLiteral("doc.txt"));
  // The disk holds "old" and the editor "new", so reading "new" back can only be the result of a
  // save.
  WriteBytes(name, "old");
  form->SetFileName(c.titled ? name : QString());
  form->Memo1->SetText("new");
  // Set after the text, so that the row's value stands whatever loading the text did to the flag.
  form->Memo1->SetModified(c.modified);
  form->mnu_AskSaveOnExit->setChecked(c.option);
  dialogs.messageBoxAnswers = c.answers;
  // The rows hold bare file names; here they are placed in the test's folder, while a nullopt
  // passes through as a cancel.
  for (const auto& a : c.saveAs)
    dialogs.fileAnswers.push_back(a ? std::optional(Path(*a)) : std::nullopt);

  EXPECT_EQ(AskSaveChanges(), c.goOn);
  const auto boxes = dialogs.Of(ShownDialog::Kind::MessageBox);
  // Asserted before boxes[0] is read; with no answers queued it also proves that no question was
  // asked.
  ASSERT_EQ(boxes.size(), c.answers.size());
  if (!boxes.isEmpty()) {
    EXPECT_EQ(boxes[0].text, kAskSave);
    EXPECT_EQ(boxes[0].caption, c.titled ? name : QString());
    EXPECT_EQ(boxes[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNoCancel);
  }
  // An untitled document can only land in as.txt, which nothing creates beforehand. If Save As is
  // cancelled the file is missing, the comparison gives false, and that is what the row expects.
  const QString target = c.titled ? name : Path(QStringLiteral("as.txt"));
  EXPECT_EQ(ReadBytes(target) == "new", c.saved);
}

// The first two rows switch off one condition each, the option and then the modified flag, and
// either is enough to go on without asking. "No" goes on without saving, while a Yes whose Save As
// is cancelled must stop the caller just as Cancel does.
INSTANTIATE_TEST_SUITE_P(
    Answers, AskSave,
    ::testing::Values(AskCase{"OptionOff", false, true, true, {}, {}, true, false},
                      AskCase{"NotModified", true, false, true, {}, {}, true, false},
                      AskCase{"Cancel", true, true, true, {MsgResult::Cancel}, {}, false, false},
                      AskCase{"No", true, true, true, {MsgResult::No}, {}, true, false},
                      AskCase{"YesSaves", true, true, true, {MsgResult::Yes}, {}, true, true},
                      AskCase{"YesUntitledSaveAsCancelled",
                              true,
                              true,
                              false,
                              {MsgResult::Yes},
                              {std::nullopt},
                              false,
                              false},
                      AskCase{"YesUntitledSavedAs",
                              true,
                              true,
                              false,
                              {MsgResult::Yes},
                              {QStringLiteral("as.txt")},
                              true,
                              true}),
    RowName());

// Yes is not enough to go on: the save it starts fails because the folder was never made, and the
// command that asked must then stop, or the text would be lost.
TEST_F(MainForm, AFailedSaveInTheQuestionStopsTheCaller) {
  form->mnu_AskSaveOnExit->setChecked(true);
  form->SetFileName(Path(QStringLiteral("no/such/folder/doc.txt")));
  form->Memo1->SetText("keep me");
  form->Memo1->SetModified(true);

  dialogs.messageBoxAnswers = {MsgResult::Yes};
  ASSERT_TRUE(Trigger(form->mnu_FileNew));
  EXPECT_EQ(form->Memo1->Text(), QByteArray("keep me")) << "New went on after a failed save";
  ASSERT_EQ(dialogs.Of(ShownDialog::Kind::Message).size(), 1);
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Message)[0].text,
            kSaveFailed + u'\r' + form->FFileName().ToQString());

  // The failed save left the text modified, so closing asks again, and Cancel must keep the window
  // open.
  dialogs.messageBoxAnswers = {MsgResult::Cancel};
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
}

// A question that fails gives no answer, and that must not count as leave to close. The error is
// expected to end in one error dialog, with the window and its text still there.
TEST_F(MainForm, AnErrorInTheCloseQuestionKeepsTheWindowAndItsText) {
  form->mnu_AskSaveOnExit->setChecked(true);
  Type(QStringLiteral("unsaved"));
  dialogs.messageBoxFails = true;
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->Memo1->Text(), QByteArray("unsaved"));
  ASSERT_EQ(dialogs.Of(ShownDialog::Kind::Error).size(), 1);
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Error)[0].text, QStringLiteral("the message box failed"));
}

TEST_F(MainForm, OpenDocumentLoadsNamesAndClearsTheModifiedFlag) {
  const QString name = Path(QStringLiteral("lf.txt"));
  // The length is given because a NUL would otherwise end the literal: 14 bytes here. Each of the
  // two LF breaks becomes CR LF in the editor, which makes the 16 bytes expected below.
  WriteBytes(name, QByteArray("one\ntwo\0three\n", 14));
  form->OpenDocument(name);
  EXPECT_EQ(form->Memo1->Text(), QByteArray("one\r\ntwo\0three\r\n", 16));
  // The break at the end of the text does not count as a third line.
  EXPECT_EQ(form->Memo1->Lines().size(), 2);
  EXPECT_EQ(form->FFileName().ToQString(), name);
  EXPECT_EQ(form->windowTitle(), name);
  // The application title takes the file name alone, while the window title has the whole path.
  EXPECT_EQ(platform::AppTitle(), QStringLiteral("lf.txt"));
  EXPECT_FALSE(form->Memo1->Modified());
  EXPECT_FALSE(form->Memo1->CanUndo());
  EXPECT_EQ(form->Memo1->SelStart(), 0);

  // Every byte, NUL included, goes back to disk.
  ASSERT_TRUE(Trigger(form->mnu_FileSave));
  // The save writes the editor's CR LF breaks, so the file grows from 14 to 16 bytes.
  EXPECT_EQ(ReadBytes(name), QByteArray("one\r\ntwo\0three\r\n", 16));

  // A file with no bytes is still a document with a name: it opens without a message and is not
  // treated as untitled.
  const QString empty = Path(QStringLiteral("empty.txt"));
  WriteBytes(empty, "");
  form->OpenDocument(empty);
  EXPECT_EQ(form->Memo1->Text(), QByteArray());
  EXPECT_EQ(form->windowTitle(), empty);
  EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Takes a bare file name as its parameter, so it joins the window fixture with the parameter
// interface directly instead of using Rows.
class OpenFailure : public MainForm, public ::testing::WithParamInterface<const char*> {};

TEST_P(OpenFailure, KeepsTheCurrentDocument) {
  // A document is opened first so that the failure has a text, a name and a title it could wrongly
  // replace.
  const QString current = Path(QStringLiteral("current.txt"));
  WriteBytes(current, "current");
  form->OpenDocument(current);
  // Makes the "folder" case a name that exists but cannot be read as a file; "missing" is never
  // created.
  QDir(dir.path()).mkdir(QStringLiteral("folder"));

  const QString name = Path(QString::fromLatin1(GetParam()));
  form->OpenDocument(name);
  ASSERT_EQ(dialogs.shown.size(), 1);
  EXPECT_EQ(dialogs.shown[0].kind, ShownDialog::Kind::Message);
  EXPECT_EQ(dialogs.shown[0].text, name + u'\r' + kCannotOpen);
  EXPECT_EQ(form->Memo1->Text(), QByteArray("current"));
  EXPECT_EQ(form->FFileName().ToQString(), current);
  EXPECT_EQ(form->windowTitle(), current);
}

// A name that nothing has, and a folder.
INSTANTIATE_TEST_SUITE_P(Names, OpenFailure, ::testing::Values("missing", "folder"),
                         [](const auto& info) { return std::string(info.param); });

// Provides a file one byte over the editor's capacity and a fake WORDPAD.EXE to offer it to. The
// tests change PATH and the current directory, which belong to the whole process, so both are
// saved here and put back afterwards.
class TooLarge : public MainForm {
 protected:
  void SetUp() override {
    // The base comes first because Path() needs the test's folder.
    MainForm::SetUp();
    big = Path(QStringLiteral("big file.txt"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(platform::Memo::kCapacity + 1));  // sparse: costs no disk
    oldPath = qgetenv("PATH");
    oldCwd = QDir::currentPath();
  }
  void TearDown() override {
    // Restored before the base is torn down, since the tests point both of them into the test's
    // folder.
    qputenv("PATH", oldPath);
    QDir::setCurrent(oldCwd);
    MainForm::TearDown();
  }
  // A stand-in program that writes its first argument to `record`.
  void MakeFakeWordPad(const QString& folder, const QString& record) {
    QDir().mkpath(folder);
    const QString program = folder + QStringLiteral("/WORDPAD.EXE");
    // printf adds no line break, so the record can be compared with the path exactly. Only $1 is
    // written: a name split at its space would leave just the part before "file.txt".
    WriteBytes(program, "#!/bin/sh\nprintf '%s' \"$1\" > '" + record.toUtf8() + "'\n");
    // The script could not be started without the execute permission, which a newly written file
    // does not have.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString big;
  QByteArray oldPath;
  QString oldCwd;
};

TEST_F(TooLarge, AsksAndStopsOnNo) {
  form->Memo1->SetText("before");
  dialogs.messageBoxAnswers = {MsgResult::No};
  form->OpenDocument(big);
  // Counts dialogs of every kind, so No must lead to neither a second question nor a message.
  ASSERT_EQ(dialogs.shown.size(), 1);
  EXPECT_EQ(dialogs.shown[0].text,
            QStringLiteral("הקובץ גדול מדי לתוכנה זו.\rהאם לנסות לפתוח אותו בכתבן?"));
  EXPECT_EQ(dialogs.shown[0].caption, big);
  EXPECT_EQ(dialogs.shown[0].icon, MsgIcon::Stop);
  EXPECT_EQ(dialogs.shown[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(form->Memo1->Text(), QByteArray("before"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Kulmo"));
}

TEST_F(TooLarge, WordPadInTheCurrentDirectoryIsNeverStarted) {
  const QString record = Path(QStringLiteral("started"));
  MakeFakeWordPad(Path(QStringLiteral("cwd")), record);
  QDir::setCurrent(Path(QStringLiteral("cwd")));
  // PATH names a folder that is never made, so the only WORDPAD.EXE in reach is the one in the
  // current directory. Finding it there would be the failure; the "not found" message is expected
  // instead.
  qputenv("PATH", Path(QStringLiteral("empty")).toUtf8());
  dialogs.messageBoxAnswers = {MsgResult::Yes};
  form->OpenDocument(big);
  ASSERT_EQ(dialogs.Of(ShownDialog::Kind::Message).size(), 1);
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Message)[0].text,
            QStringLiteral("WORDPAD.EXE לא מוצא את"));
  // A program started by mistake needs time to write its record; checking at once could miss it.
  QThread::msleep(200);
  EXPECT_FALSE(QFile::exists(record));
}

TEST_F(TooLarge, WordPadOnThePathGetsTheNameAsOneArgument) {
  const QString record = Path(QStringLiteral("started"));
  // Both the program's folder and the file's name contain a space, so a command line joined
  // without quoting would fail here.
  MakeFakeWordPad(Path(QStringLiteral("bin dir")), record);
  qputenv("PATH", Path(QStringLiteral("bin dir")).toUtf8());
  dialogs.messageBoxAnswers = {MsgResult::Yes};
  form->OpenDocument(big);
  EXPECT_TRUE(dialogs.Of(ShownDialog::Kind::Message).isEmpty());
  // The program runs on its own, so its record is polled every 20 ms for up to 10 seconds. The
  // loop compares the whole content, not mere existence, because the file can be seen while it is
  // still empty.
  QElapsedTimer t;
  t.start();
  while (ReadBytes(record) != big.toUtf8() && t.elapsed() < 10000) QThread::msleep(20);
  EXPECT_EQ(ReadBytes(record), big.toUtf8());
}

const QString kExtensionQuestion = QStringLiteral("שם הקובץ שנתת אינו כולל סיומת.") + u'\r' +
                                   QStringLiteral("האם להוסיף לו את הסיומת TXT?");

// The name picked in the dialog, the answers to the extension question, and the file that must be
// written. No answers means that the question must not appear.
struct SaveAsCase {
  const char* chosen;
  std::deque<MsgResult> answers;
  const char* written;
};

// Lets the test framework print a row by its chosen name rather than as raw bytes.
void PrintTo(const SaveAsCase& c, std::ostream* os) { *os << c.chosen; }

using SaveAs = Rows<SaveAsCase>;

TEST_P(SaveAs, AsksForTheExtensionOfANameWithout) {
  const SaveAsCase& c = GetParam();
  const QString chosen = Path(QString::fromLatin1(c.chosen));
  form->Memo1->SetText("text");
  // Set so that the cleared flag checked below can only come from the save.
  form->Memo1->SetModified(true);
  dialogs.fileAnswers = {chosen};
  dialogs.messageBoxAnswers = c.answers;
  ASSERT_TRUE(Trigger(form->mnu_SaveAs));
  const auto boxes = dialogs.Of(ShownDialog::Kind::MessageBox);
  ASSERT_EQ(boxes.size(), c.answers.size());
  if (!boxes.isEmpty()) {
    EXPECT_EQ(boxes[0].text, chosen + u'\r' + kExtensionQuestion);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("הוספת סיומת"));
    EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
  }
  const QString written = Path(QString::fromLatin1(c.written));
  EXPECT_EQ(ReadBytes(written), QByteArray("text"));
  EXPECT_EQ(form->windowTitle(), written);
  EXPECT_FALSE(form->Memo1->Modified());
  // The dialog opens on the document's own name next time.
  dialogs.shown.clear();
  // This second dialog is cancelled; it is run only to see which name it was opened with.
  dialogs.fileAnswers = {std::nullopt};
  ASSERT_TRUE(Trigger(form->mnu_SaveAs));
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::File)[0].caption, written);
}

// A name ending in a dot counts as having an extension, so "dot." is saved as it stands. The added
// extension is in capitals: "notes" becomes "notes.TXT".
INSTANTIATE_TEST_SUITE_P(Names, SaveAs,
                         ::testing::Values(SaveAsCase{"a.txt", {}, "a.txt"},
                                           SaveAsCase{"notes", {MsgResult::Yes}, "notes.TXT"},
                                           SaveAsCase{"plain", {MsgResult::No}, "plain"},
                                           SaveAsCase{"dot.", {}, "dot."}));

TEST_F(MainForm, AnAppendedExtensionThatNamesAFileAsksBeforeOverwriting) {
  WriteBytes(Path(QStringLiteral("notes.TXT")), "precious");
  form->Memo1->SetText("text");
  dialogs.fileAnswers = {Path(QStringLiteral("notes"))};
  // Yes adds the extension, which turns "notes" into the existing "notes.TXT"; No then refuses to
  // overwrite it. The file dialog saw only "notes", so the second question has to come from the
  // window.
  dialogs.messageBoxAnswers = {MsgResult::Yes, MsgResult::No};
  ASSERT_TRUE(Trigger(form->mnu_SaveAs));
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::MessageBox).size(), 2);
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("notes.TXT"))), QByteArray("precious"));
  // Refusing the overwrite must not fall back to the name without the extension.
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("notes"))));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Kulmo"));
}

TEST_F(MainForm, SaveDialogsRefuseANameInAMissingFolder) {
  const QString missing = Path(QStringLiteral("no such folder/doc.txt"));
  for (QAction* command : {form->mnu_SaveAs, form->mnu_SaveAscii}) {
    SCOPED_TRACE(command->objectName().toStdString());
    // Cleared for each command, or the second would be counted together with the first one's
    // dialogs.
    dialogs.shown.clear();
    form->Memo1->SetText("text");
    form->Memo1->SetModified(true);
    dialogs.fileAnswers = {missing, std::nullopt};  // refused, then the dialog is cancelled
    ASSERT_TRUE(Trigger(command));
    ASSERT_EQ(dialogs.Of(ShownDialog::Kind::Refusal).size(), 1);
    EXPECT_TRUE(dialogs.Of(ShownDialog::Kind::Refusal)[0].text.contains(
        Path(QStringLiteral("no such folder"))));
    EXPECT_TRUE(dialogs.Of(ShownDialog::Kind::Message).isEmpty()) << "no failed write";
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kulmo"));
    EXPECT_TRUE(form->FFileName().IsEmpty());
    EXPECT_TRUE(form->Memo1->Modified());
  }
}

TEST_F(MainForm, SaveUntitledRunsSaveAs) {
  form->Memo1->SetText("x");
  // The cancelled dialog leaves the document untitled, which the unchanged title shows.
  dialogs.fileAnswers = {std::nullopt};
  ASSERT_TRUE(Trigger(form->mnu_FileSave));
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::File).size(), 1);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Kulmo"));
}

TEST_F(MainForm, AFailedSaveReportsAndKeepsTheOldFileWhole) {
  const QString name = Path(QStringLiteral("locked.txt"));
  WriteBytes(name, "old text");
  // Locked before it is opened: locking changes the file's change time, as another program's
  // write does.
  Unwritable lock(name.toStdString());
  // Permissions do not stop root, so where the lock has no effect the test would prove nothing.
  if (!lock.Works()) GTEST_SKIP() << "cannot make a file unwritable for root here";
  form->OpenDocument(name);
  form->Memo1->SetText("new text");
  form->Memo1->SetModified(true);

  ASSERT_TRUE(Trigger(form->mnu_FileSave));
  ASSERT_EQ(dialogs.Of(ShownDialog::Kind::Message).size(), 1);
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Message)[0].text, kSaveFailed + u'\r' + name);
  EXPECT_TRUE(form->Memo1->Modified());
  EXPECT_EQ(ReadBytes(name), QByteArray("old text"));

  // Save As into it: the message, and the window still takes the name.
  form->SetFileName(QString());
  dialogs.fileAnswers = {name};
  ASSERT_TRUE(Trigger(form->mnu_SaveAs));
  // The record was not cleared, so two means one message from Save and one from Save As.
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Message).size(), 2);
  EXPECT_EQ(form->windowTitle(), name);
  EXPECT_TRUE(form->Memo1->Modified());
  EXPECT_EQ(ReadBytes(name), QByteArray("old text"));
}

// The folder is locked but the file in it is not, so no new file can be made beside it. The save
// must then write into the existing file, and without any message.
TEST_F(MainForm, SaveInAFolderThatIsNotWritableWritesInPlace) {
  QDir(dir.path()).mkdir(QStringLiteral("ro"));
  const QString name = Path(QStringLiteral("ro/doc.txt"));
  WriteBytes(name, "old");
  // The file and its permissions come before the lock, as nothing can be created in the folder
  // afterwards.
  QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
  Unwritable lock(Path(QStringLiteral("ro")).toStdString());
  if (!lock.Works()) GTEST_SKIP() << "cannot make a folder unwritable for root here";
  form->OpenDocument(name);
  form->Memo1->SetText("new");
  ASSERT_TRUE(Trigger(form->mnu_FileSave));
  EXPECT_TRUE(dialogs.shown.isEmpty());
  EXPECT_EQ(ReadBytes(name), QByteArray("new"));
}

TEST_F(MainForm, NewKeepsNothingButTheWindow) {
  const QString name = Path(QStringLiteral("n.txt"));
  WriteBytes(name, "abc");
  form->OpenDocument(name);
  ASSERT_TRUE(Trigger(form->mnu_FileNew));
  EXPECT_EQ(form->Memo1->Text(), QByteArray());
  EXPECT_FALSE(form->Memo1->Modified());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Kulmo"));
  EXPECT_EQ(platform::AppTitle(), QStringLiteral("Kulmo"));
  EXPECT_TRUE(form->FFileName().IsEmpty());
}

TEST_F(MainForm, TypingMarksTheDocumentModified) {
  EXPECT_FALSE(form->Memo1->Modified());
  Type(QStringLiteral("a"));
  EXPECT_TRUE(form->Memo1->Modified());
  // Undo brings back the empty text, yet the flag must stay set.
  form->Memo1->Undo();
  EXPECT_TRUE(form->Memo1->Modified()) << "undo is a change too";
}

TEST_F(MainForm, ShortcutsObeyTheMenuStateButToolbarButtonsAreNeverDisabled) {
  QSignalSpy cut(form->mnu_Cut, &QAction::triggered);
  QSignalSpy next(form->mnu_Next, &QAction::triggered);
  QSignalSpy undo(form->mnu_Undo, &QAction::triggered);
  QSignalSpy save(form->mnu_optSaveNow, &QAction::triggered);

  // Loading a text leaves no selection and nothing to undo, and no search text is set, so all
  // three commands start out disabled.
  form->Memo1->SetText("abc");
  PressKey(Qt::CTRL | Qt::Key_X);
  PressKey(Qt::Key_F3);
  PressKey(Qt::CTRL | Qt::Key_Z);
  EXPECT_EQ(cut.count(), 0) << "Ctrl+X with an empty selection";
  EXPECT_EQ(next.count(), 0) << "F3 with no search text";
  EXPECT_EQ(undo.count(), 0) << "Ctrl+Z right after loading";
  EXPECT_FALSE(form->mnu_Cut->isEnabled());
  // With the menu item disabled, the key could still reach the editor and run its built-in cut or
  // undo; the unchanged text shows that it did not.
  EXPECT_EQ(form->Memo1->Text(), QByteArray("abc")) << "the editor's own key binding ran";
  for (QToolButton* b : {form->tb_Cut, form->tb_Next, form->tb_Undo}) EXPECT_TRUE(b->isEnabled());

  // Gives each command something to work on. Typing x over the selected "a" makes "xbc" and an
  // undo step, and "b" is there for F3 to find.
  form->Memo1->SetSelection(0, 1);
  form->dlg_Find->SetFindText("b");
  Type(QStringLiteral("x"));  // replaces the selection: something to undo
  // Typing dropped the selection, so it is made again; Ctrl+X would otherwise still be disabled.
  form->Memo1->SetSelection(0, 1);
  PressKey(Qt::CTRL | Qt::Key_X);
  PressKey(Qt::Key_F3);
  PressKey(Qt::CTRL | Qt::Key_Z);
  EXPECT_EQ(cut.count(), 1);
  EXPECT_EQ(next.count(), 1);
  EXPECT_EQ(undo.count(), 1);

  // Options items have no update step and are always enabled.
  EXPECT_TRUE(form->mnu_optSaveNow->isEnabled());
  EXPECT_FALSE(form->N17->isEnabled());
}

TEST_F(MainForm, StatusTextFallsBackToTheCreditLine) {
  form->SetStatusText(QStringLiteral("...מדפיס"));
  EXPECT_EQ(form->StatusPanels[1]->text(), QStringLiteral("...מדפיס"));
  form->SetStatusText(QString());
  EXPECT_EQ(form->StatusPanels[1]->text(), Tmainform::CreditLine());
  // The text and its fallback belong to panel 1 alone; panel 0 stays empty.
  EXPECT_TRUE(form->StatusPanels[0]->text().isEmpty());
}

// Both status panels show their text against their right edge, Hebrew or not.
TEST_F(MainForm, StatusTextSitsAtTheRightOfItsPanel) {
  struct Case {
    int panel;
    QString text;
  };
  const Case cases[] = {
      {1, QStringLiteral("...מדפיס")},
      {1, QStringLiteral("Printing")},
      {0, QStringLiteral("UTF-8")},
      {0, QStringLiteral("עברית")},
  };
  for (const Case& c : cases) {
    QLabel* panel = form->StatusPanels[c.panel];
    panel->setText(c.text);
    QApplication::processEvents();
    // Only the contents are grabbed, so the panel's frame is not taken for ink.
    EXPECT_EQ(FlushOf(panel->grab(panel->contentsRect()).toImage()), Flush::Right)
        << c.panel << ' ' << c.text.toStdString();
  }
}

// A right-to-left menu is the mirror of the same menu laid out left to right: each item's caption
// and shortcut stand as far from the frame on their side as they do there.
TEST_F(MainForm, MenuTextsAreTheMirrorOfALeftToRightMenu) {
  QMenu* menu = form->mnu_File;
  ASSERT_EQ(menu->layoutDirection(), Qt::RightToLeft);
  const QList<QAction*> items = {form->mnu_FileOpen, form->mnu_SaveAs, form->mnu_FileNew,
                                 form->mnu_LoadAscii, form->mnu_Quit};
  // Each item's room between its frame and its first and last inked columns.
  const auto marginsOf = [&](Qt::LayoutDirection direction) {
    // The same menu object is laid out both ways, so the size is worked out again for each
    // direction, and the caller sets right to left again at the end.
    menu->setLayoutDirection(direction);
    menu->resize(menu->sizeHint());
    const QImage image = menu->grab().toImage();
    QList<std::pair<int, int>> margins;
    for (QAction* action : items) {
      const QRect row = menu->actionGeometry(action).adjusted(2, 2, -2, -2);  // inside the frame
      const Ink ink = InkOf(image.copy(row));
      // Both margins count blank columns: in a row 100 wide whose last inked column is 89, the
      // right margin is 100 - 1 - 89 = 10.
      margins.append({ink.left, row.width() - 1 - ink.right});
    }
    return margins;
  };
  const auto rightToLeft = marginsOf(Qt::RightToLeft);
  const auto leftToRight = marginsOf(Qt::LeftToRight);
  menu->setLayoutDirection(Qt::RightToLeft);
  for (int i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i]->objectName().toStdString());
    // Left is compared with right because of the mirroring; one pixel of rounding is allowed.
    EXPECT_NEAR(rightToLeft[i].first, leftToRight[i].second, 1);
    EXPECT_NEAR(rightToLeft[i].second, leftToRight[i].first, 1);
    EXPECT_GT(rightToLeft[i].first, 4) << "ink against the left frame";
  }
}

// The bar that ends each line is drawn at one place: every letter, Hebrew included, takes the
// same width, in a face that has the Hebrew letters.
TEST_F(MainForm, TheEditorDrawsHebrewAndLatinInOneFixedPitch) {
  platform::Memo* memo = form->Memo1;
  // Ten narrow letters, ten wide ones and ten Hebrew ones, each run ended by a bar. In a
  // proportional face the first two bars would already stand far apart.
  memo->SetText(B("iiiiiiiiii|\r\nmmmmmmmmmm|\r\n{E0}{E0}{E0}{E0}{E0}{E0}{E0}{E0}{E0}{E0}|"));
  memo->SetSelection(0, 0);
  // The caret stands at the start of the first line and would be counted as ink there.
  memo->SetCaretShown(false);
  const QImage image = memo->GrabTextArea().toImage();
  // Sampled at the bottom middle, below the three short lines, so the check does not depend on a
  // particular background colour.
  const int background = qGray(image.pixel(image.width() / 2, image.height() - 1));
  QList<int> barAt, inkFrom;
  for (int line = 0; line < 3; ++line) {
    const QRect band = memo->OffsetRect(memo->LineBounds(line).start);
    // Starting values for a line with no ink: they stay at the image width and -1, and the "lines
    // are drawn" check then fails instead of passing by chance.
    int left = image.width(), right = -1;
    for (int y = std::max(0, band.top()); y <= band.bottom() && y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (std::abs(qGray(image.pixel(x, y)) - background) > 80)
          left = std::min(left, x), right = std::max(right, x);
    // The bar is the last character, so the rightmost ink is taken as its place.
    barAt << right;
    inkFrom << left;
  }
  EXPECT_GT(barAt[0] - inkFrom[0], 50) << "the lines are drawn";
  EXPECT_EQ(barAt[1], barAt[0]) << "m and i take one width";
  EXPECT_EQ(barAt[2], barAt[0]) << "a Hebrew letter takes the width of a Latin one";
  EXPECT_LT(inkFrom[2], barAt[2] - 50) << "the Hebrew letters are drawn";
  // Equal widths alone could come from a substitute font, so the face itself is asked for a Hebrew
  // letter.
  EXPECT_TRUE(QFontMetrics(memo->font()).inFont(QChar(0x05D0)))
      << "the editor's face has the Hebrew letters";
}

TEST_F(MainForm, ACommandLineSelectionInAFileStaysSelectedAndInView) {
  QByteArray text;  // "line 000" to "line 299", ten bytes a line
  for (int i = 0; i < 300; ++i)
    text += "line " + QByteArray::number(i).rightJustified(3, '0') + "\r\n";
  const QString name = Path(QStringLiteral("long.txt"));
  WriteBytes(name, text);
  km_param::ApplyCommandLine({"/sel:2505_3", name.toStdString()});
  // Work left pending by the start runs here; the selection and the scroll position must survive
  // it.
  QApplication::processEvents();  // the event loop starts
  EXPECT_EQ(form->Memo1->SelText(), QByteArray("250"));
  EXPECT_TRUE(QRect(0, 0, form->Memo1->ClientWidth(), form->Memo1->ClientHeight())
                  .contains(form->Memo1->CaretRect()));
}

TEST_F(MainForm, RaisedButtonsAreTheCommandButtonsAlone) {
  // The arrows and the extension button are tool buttons too, so a change made to that whole class
  // would reach them. The extension button is found by the object name Qt gives it.
  auto* arrow = form->udFontSize->findChild<QToolButton*>();
  auto* extension =
      form->ToolBar1->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(extension, nullptr);
  // The three pictures are taken before the switch, as the flat look to compare with.
  const QImage flatButton = form->tb_Cut->grab().toImage();
  const QImage flatArrow = arrow->grab().toImage();
  const QImage flatExtension = extension->grab().toImage();
  form->SetToolBarFlat(false);
  EXPECT_NE(form->tb_Cut->grab().toImage(), flatButton) << "a command button is drawn raised";
  EXPECT_EQ(arrow->grab().toImage(), flatArrow) << "the up-down arrows keep their look";
  EXPECT_EQ(extension->grab().toImage(), flatExtension) << "the extension button keeps its look";
}

}  // namespace
