// Saving and opening on real faults, as a person meets them: a full device, a file another
// program changed, names that are not regular files.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <QDir>
#include <QTemporaryDir>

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
// A write past it sends the signal that ends a process which does not ignore it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

// The file's modification time set back to `then`, as a copy that keeps times does.
void SetModificationTime(const QString& name, const struct stat& then) {
  const timespec times[2] = {then.st_atim, then.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), times, 0), 0);
}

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

// Empty when the file holds `expected`; else its size and the first byte that differs.
std::string Unlike(const QString& name, const QByteArray& expected) {
  const QByteArray got = ReadBytes(name);
  if (got == expected) return {};
  qsizetype at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return std::to_string(got.size()) + " bytes, " + std::to_string(expected.size()) +
         " expected, first unlike at " + std::to_string(at) + ": \"" +
         got.mid(at, 12).toStdString() + "\", expected \"" + expected.mid(at, 12).toStdString() +
         "\"";
}

// A Windows-1255 file edited here and there, at the start, across the bytes read and past their
// end, is saved with every edit where it was made, then again after an undo; the text is written
// from the editor's pieces as they are.
TEST_F(MainForm, AnEditedFileIsSavedWithEachEditWhereItWasMade) {
  QByteArray file;
  for (int i = 0; file.size() < (1200 << 10); ++i)
    file += "line " + QByteArray::number(i).rightJustified(6, '0') + " \xf9\xec\xe5\xed\r\n";
  const QString name = Path(QStringLiteral("edited.txt"));
  WriteBytes(name, file);
  form->OpenDocument(name);
  ASSERT_EQ(form->Memo1->Text(), file);
  struct Edit {
    int at, removed;
    QByteArray put;
  };
  const int middle = 18 * 30000 + 5;  // inside a line's number
  const Edit edits[] = {
      {0, 0, "top "},  {middle, 9000, "\xe0\r\nnew line"},       {middle + 12, 0, "x"},
      {4000, 200, ""}, {int(file.size()) - 30000, 0, "end\r\n"},
  };
  QByteArray expected = file;
  for (const Edit& e : edits) {
    ASSERT_LT(e.at + e.removed, expected.size());
    ASSERT_NE(expected.at(e.at), '\n');
    ASSERT_NE(expected.at(e.at + e.removed), '\n');
    form->Memo1->SetSelection(e.at, e.removed);
    form->Memo1->ReplaceSelection(e.put, true);
    expected.replace(e.at, e.removed, e.put);
  }
  PressKey(Qt::ControlModifier | Qt::Key_End);
  Type(QStringLiteral("שלום"));
  expected += "\xf9\xec\xe5\xed";
  ASSERT_TRUE(Trigger(form->mnu_FileSave));
  EXPECT_EQ(Unlike(name, expected), "");
  EXPECT_FALSE(form->Memo1->Modified());

  ASSERT_TRUE(Trigger(form->mnu_Undo));
  expected.chop(4);
  ASSERT_TRUE(Trigger(form->mnu_FileSave));
  EXPECT_EQ(Unlike(name, expected), "");
  EXPECT_TRUE(dialogs.shown.isEmpty());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("edited.txt")});
}

TEST_F(MainForm, AFileAnotherProgramChangedIsAskedAbout) {
  enum Change {
    kNone,
    kWritten,         // "their text"
    kOlderTime,       // only the modification time, set back
    kCopiedKeepTime,  // the same size written in place, the time set back (cp -p)
    kRenamedOver,     // another file of the same size and time renamed over it (rsync -t)
  };
  struct Case {
    const char* what;
    Change change;
    MsgResult answer;
    bool asked;
    QByteArray file;
    bool modified;
  };
  const Case cases[] = {
      {"unchanged", kNone, MsgResult::Yes, false, "mine", false},
      {"changed, No keeps theirs", kWritten, MsgResult::No, true, "their text", true},
      {"changed, Yes writes", kWritten, MsgResult::Yes, true, "mine", false},
      {"only its time changed", kOlderTime, MsgResult::No, true, "orig", true},
      {"copied over keeping size and time", kCopiedKeepTime, MsgResult::No, true, "ORIG", true},
      {"renamed over keeping size and time", kRenamedOver, MsgResult::No, true, "ORIG", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.shown.clear();
    const QString name = Path(QString::fromLatin1(c.what) + QStringLiteral(".txt"));
    WriteBytes(name, "orig");
    form->OpenDocument(name);
    struct stat opened {};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &opened), 0);
    // A later change time than the open's, on a clock that may tick in coarse steps.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    switch (c.change) {
      case kNone:
        break;
      case kWritten:
        WriteBytes(name, "their text");
        break;
      case kOlderTime: {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
        break;
      }
      case kCopiedKeepTime:
        WriteBytes(name, "ORIG");
        SetModificationTime(name, opened);
        break;
      case kRenamedOver: {
        const QString other = name + QStringLiteral(".new");
        WriteBytes(other, "ORIG");
        SetModificationTime(other, opened);
        ASSERT_EQ(
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(name).constData()), 0);
        break;
      }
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

  // A file of the kernel's own file systems says it is regular; reading it may block or change
  // the system.
  for (const QString& name :
       {fifo, QStringLiteral("/dev/zero"), folder, QStringLiteral("/proc/self/status")}) {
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

// A file whose size on disk says nothing (the files of a control-group file system say 0) is
// read to its end, and refused past the limit.
TEST(ReadFile, TheSizeOnDiskIsOnlyAHint) {
  QString name;
  for (const char* candidate :
       {"/sys/fs/cgroup/cgroup.procs", "/sys/fs/cgroup/unified/cgroup.procs",
        "/sys/fs/cgroup/pids/cgroup.procs"}) {
    struct stat st {};
    if (::stat(candidate, &st) == 0 && st.st_size == 0) name = QString::fromLatin1(candidate);
    if (!name.isEmpty()) break;
  }
  if (name.isEmpty()) GTEST_SKIP() << "no control-group file here";
  const QByteArray whole = platform::ReadFile(name, 1 << 20);
  EXPECT_TRUE(whole.startsWith("1\n")) << whole.left(20).toStdString();
  EXPECT_THROW(platform::ReadFile(name, 1), platform::CapacityError);
}

// A file large enough to be read in parts at once comes back byte for byte, and a limit one
// byte below its size still refuses it.
TEST(ReadFile, ALargeFileIsReadWholeInOrder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath(QStringLiteral("large.txt"));
  QByteArray bytes((40 << 20) + 12345, Qt::Uninitialized);
  std::uint32_t x = 1255;
  for (char& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  WriteBytes(name, bytes);
  EXPECT_TRUE(platform::ReadFile(name, bytes.size()) == bytes);
  EXPECT_THROW(platform::ReadFile(name, bytes.size() - 1), platform::CapacityError);
}

// The kernel's own files are refused before a byte is read (/proc/kmsg, for one, blocks, and
// reading it consumes the kernel's log).
TEST(ReadFile, TheKernelsOwnFilesAreRefused) {
  for (const char* name : {"/proc/self/status", "/sys/kernel/uevent_seqnum"}) {
    SCOPED_TRACE(name);
    struct stat st {};
    if (::stat(name, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    EXPECT_THROW(platform::ReadFile(QString::fromLatin1(name), 1 << 20), platform::FileOpenError);
  }
}

}  // namespace
