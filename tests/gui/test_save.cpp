// Saving and opening on real faults, as a person meets them: a full device, a file another
// program changed, names that are not regular files.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "platform/errors.h"
#include "platform/textfile.h"
#include "tests/gui/fixture.h"

namespace {

using namespace gui_test;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using testing_support::ShownDialog;

const QString kSaveFailed = QStringLiteral("תקלה בשמירת הקובץ");
const QString kChanged = QStringLiteral("הקובץ שונה מחוץ לתוכנה מאז שנפתח או נשמר.") + u'\r' +
                         QStringLiteral("האם להחליף אותו בכל זאת?");

// Files of this process cannot grow past `bytes` while it lives: a full device, without root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  sighandler_t old_;
  bool ok_ = false;
};

TEST_F(MainForm, SaveOnAFullDeviceSaysSoAndKeepsBothTexts) {
  const QString name = Path(QStringLiteral("notes.txt"));
  WriteBytes(name, "old text");
  form->OpenDocument(name);
  // Less than the toolkit's write buffer: a write that only fills a buffer would seem to succeed.
  const QByteArray text = QByteArray("new line\r\n").repeated(1200);
  form->Memo1->SetText(text);
  form->Memo1->SetModified(true);
  {
    FileSizeLimit full(4096);
    ASSERT_TRUE(full.ok());
    ASSERT_TRUE(Trigger(form->mnu_FileSave));
  }
  const auto messages = dialogs.Of(ShownDialog::Kind::Message);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0].text, kSaveFailed + u'\r' + name);
  EXPECT_TRUE(form->Memo1->Modified());
  EXPECT_EQ(form->Memo1->Text(), text);
  EXPECT_EQ(ReadBytes(name), QByteArray("old text"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("notes.txt")});
}

TEST_F(MainForm, AFileAnotherProgramChangedIsAskedAbout) {
  struct Case {
    const char* what;
    QByteArray other;  // what the other program writes; empty: nothing
    bool sameSizeOlderTime;
    MsgResult answer;
    bool asked;
    QByteArray file;
    bool modified;
  };
  const Case cases[] = {
      {"unchanged", "", false, MsgResult::Yes, false, "mine", false},
      {"changed, No keeps theirs", "their text", false, MsgResult::No, true, "their text", true},
      {"changed, Yes writes", "their text", false, MsgResult::Yes, true, "mine", false},
      {"only its time changed", "", true, MsgResult::No, true, "orig", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.shown.clear();
    const QString name = Path(QString::fromLatin1(c.what) + QStringLiteral(".txt"));
    WriteBytes(name, "orig");
    form->OpenDocument(name);
    if (!c.other.isEmpty()) WriteBytes(name, c.other);
    if (c.sameSizeOlderTime) {
      QFile f(name);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                QFileDevice::FileModificationTime));
    }
    form->Memo1->SetText("mine");
    form->Memo1->SetModified(true);
    dialogs.messageBoxAnswers = {c.answer};
    ASSERT_TRUE(Trigger(form->mnu_FileSave));

    const auto boxes = dialogs.Of(ShownDialog::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), c.asked ? 1 : 0);
    if (c.asked) {
      EXPECT_EQ(boxes[0].text, kChanged);
      EXPECT_EQ(boxes[0].caption, name);
      EXPECT_EQ(boxes[0].icon, MsgIcon::Question);
      EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
    }
    EXPECT_TRUE(dialogs.Of(ShownDialog::Kind::Message).isEmpty());
    EXPECT_EQ(ReadBytes(name), c.file);
    EXPECT_EQ(form->Memo1->Modified(), c.modified);
    if (!c.modified) {
      // The file as saved is the one known now: the next save asks nothing.
      dialogs.shown.clear();
      form->Memo1->SetModified(true);
      ASSERT_TRUE(Trigger(form->mnu_FileSave));
      EXPECT_TRUE(dialogs.shown.isEmpty());
    }
  }
}

TEST_F(MainForm, WhatIsNotARegularFileCannotBeOpened) {
  const QString fifo = Path(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString folder = Path(QStringLiteral("folder.txt"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
  const QString current = Path(QStringLiteral("current.txt"));
  WriteBytes(current, "current text");
  form->OpenDocument(current);

  for (const QString& name : {fifo, QStringLiteral("/dev/zero"), folder}) {
    SCOPED_TRACE(name.toStdString());
    dialogs.shown.clear();
    dialogs.fileAnswers = {name};  // typed into the open dialog
    ASSERT_TRUE(Trigger(form->mnu_FileOpen));
    const auto messages = dialogs.Of(ShownDialog::Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text,
              name + u'\r' + QStringLiteral(".סוג הקובץ לא ניתן לפתיחה בתוכנה זו"));
    EXPECT_EQ(form->Memo1->Text(), QByteArray("current text"));
    EXPECT_EQ(form->FFileName().ToQString(), current);
  }
}

// A file whose size on disk says nothing (the kernel's files say 0) is read to its end, and
// refused past the limit.
TEST(ReadFile, TheSizeOnDiskIsOnlyAHint) {
  const QString status = QStringLiteral("/proc/self/status");
  const QByteArray whole = platform::ReadFile(status, 1 << 20);
  EXPECT_TRUE(whole.startsWith("Name:"));
  EXPECT_THROW(platform::ReadFile(status, 10), platform::CapacityError);
}

}  // namespace
