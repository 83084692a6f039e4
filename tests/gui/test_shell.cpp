// Commands that start other programs: the file search and the file manager's fallback.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include "app/km_main.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "tests/gui/fixture.h"

namespace {

using namespace gui_test;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using testing_support::ShownDialog;

// PATH, the current directory and the session bus address for one test, restored afterwards.
class ShellCommands : public MainForm {
 protected:
  void SetUp() override {
    MainForm::SetUp();
    savedPath_ = qgetenv("PATH");
    savedDir_ = QDir::currentPath();
    ASSERT_TRUE(QDir(dir.path()).mkpath("bin") && QDir(dir.path()).mkpath("cwd"));
  }
  void TearDown() override {
    qputenv("PATH", savedPath_);
    QDir::setCurrent(savedDir_);
    MainForm::TearDown();
  }
  // A stand-in program that writes its arguments, one a line, to `record` and exits.
  void Program(const QString& path, const QString& record) {
    WriteBytes(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() +
                         ".part'\n/bin/mv '" + record.toUtf8() + ".part' '" + record.toUtf8() +
                         "'\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // The record's contents once it appears, or "<missing>" after five seconds.
  static QByteArray WaitFor(const QString& record) {
    QDeadlineTimer deadline(5000);
    while (!QFileInfo::exists(record) && !deadline.hasExpired()) {
      QApplication::processEvents();
      QThread::msleep(20);
    }
    return ReadBytes(record);
  }

  QByteArray savedPath_;
  QString savedDir_;
};

TEST_F(ShellCommands, SearchFilesStartsTheCompanionFromPathNeverFromTheCurrentDirectory) {
  const QString record = Path("started");
  // In the current directory and in relative PATH entries: never started.
  Program(Path("cwd/sarkan"), record);
  QDir(Path("cwd")).mkpath("rel");
  Program(Path("cwd/rel/sarkan"), record);
  QDir::setCurrent(Path("cwd"));
  qputenv("PATH", (".:rel::" + Path("bin")).toUtf8());

  dialogs.messageBoxAnswers = {MsgResult::Ok};
  ASSERT_TRUE(Trigger(form->mnu_SearchFiles));
  const QList<ShownDialog> boxes = dialogs.Of(ShownDialog::Kind::MessageBox);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].caption, QStringLiteral("חיפוש טקסט בקבצים"));
  EXPECT_EQ(boxes[0].icon, MsgIcon::Information);
  EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
  EXPECT_EQ(boxes[0].text, QStringLiteral("להפעלת אפשרות זו דרוש הקובץ sarkan.") + u'\r' +
                               QStringLiteral("יש לוודא שהקובץ sarkan נמצא באותה התיקיה עם ") +
                               QFileInfo(platform::ExecutablePath()).fileName());

  // On an absolute PATH entry it starts, without arguments and without a message.
  Program(Path("bin/sarkan"), record);
  dialogs.shown.clear();
  ASSERT_TRUE(Trigger(form->mnu_SearchFiles));
  EXPECT_EQ(WaitFor(record), "\n");  // printf with no arguments writes one empty line
  EXPECT_TRUE(dialogs.shown.isEmpty());
  // Ctrl+G is its key.
  QFile::remove(record);
  PressKey(Qt::CTRL | Qt::Key_G);
  EXPECT_EQ(WaitFor(record), "\n");
}

// Without a session bus no file manager can answer: xdg-open opens the folder.
TEST_F(ShellCommands, ExploreFallsBackToXdgOpenOnTheFolder) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + Path("no-bus")).toUtf8());
  const QString record = Path("opened");
  Program(Path("bin/xdg-open"), record);
  qputenv("PATH", Path("bin").toUtf8());

  // Untitled: the program's folder.
  ASSERT_TRUE(Trigger(form->mnu_Explore));
  EXPECT_EQ(WaitFor(record), QFileInfo(platform::ExecutablePath()).absolutePath().toUtf8() + "\n");

  // A document opened under a relative name: its folder, completed against the current
  // directory.
  WriteBytes(Path("cwd/a.txt"), "text\r\n");
  QDir::setCurrent(Path("cwd"));
  form->OpenDocument(QStringLiteral("a.txt"));
  ASSERT_EQ(form->FFileName().ToQString(), "a.txt");
  QFile::remove(record);
  PressKey(Qt::CTRL | Qt::Key_E);
  EXPECT_EQ(WaitFor(record), QDir(Path("cwd")).canonicalPath().toUtf8() + "\n");
}

}  // namespace
