// The settings file: what a save writes, what a load applies, and the Options menu.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QScreen>

#include "app/km_main.h"
#include "platform/memo.h"
#include "platform/shell.h"
#include "print/km_print.h"
#include "tests/gui/fixture.h"
#include "tests/support/unwritable.h"

namespace {

using namespace gui_test;
using testing_support::ShownDialog;

// What the file system sees happen to one file of a folder: each time it is opened and each time
// another file is renamed onto its name. (Closes are watched too: inotify merges an event with
// an identical one just before it, and a close between two opens keeps them apart.)
class FileWatch {
 public:
  // The watch is put on the folder, not on the file: a watch on the file would follow the old
  // inode and miss a new file renamed onto the name. IN_NONBLOCK is what lets Take() stop when no
  // event is left instead of waiting for the next one.
  FileWatch(const QString& folder, const QString& name)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(name.toStdString()) {
    EXPECT_GE(::inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                                  IN_OPEN | IN_CLOSE | IN_MOVED_TO),
              0);
  }
  // Closing the inotify descriptor drops its watch too.
  ~FileWatch() { ::close(fd_); }
  struct Seen {
    int opened = 0, replaced = 0;
  };
  // What happened since the last call.
  Seen Take() {
    // Reads until the queue is empty, where the non-blocking read gives -1 and ends the loop.
    // Events are therefore counted once, and the next call starts from nothing.
    Seen seen;
    // Aligned for the event header, since the records are read in place through a cast pointer.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      // One read can return several events of different lengths, so the step at the end is the
      // fixed header plus the `len` bytes of name that follow it.
      for (char* p = buffer; p < buffer + got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        // An event on the folder itself has no name (len 0), and its name must not be read. The
        // name in an event is padded with zero bytes, so it is compared as a C string. Events of
        // other files, such as a temporary one before its rename, are passed over.
        if (e->len > 0 && name_ == e->name) {
          seen.opened += (e->mask & IN_OPEN) != 0;
          seen.replaced += (e->mask & IN_MOVED_TO) != 0;
        }
        p += sizeof(inotify_event) + e->len;
      }
    }
    return seen;
  }

 private:
  int fd_;
  std::string name_;
};

// A main form whose settings file is kulmo.INI in the test's own folder. The file does not exist
// until a test writes it or saves to it.
class Settings : public MainForm {
 protected:
  void SetUp() override {
    MainForm::SetUp();
    ini = Path(QStringLiteral("kulmo.INI"));
    Seam().FIniName() = ini;
  }
  void TearDown() override {
    // The print margins are globals that outlive the form. Left set, they would show up in a later
    // test's saved file, and FirstSaveWritesEveryKeyInOrder expects all three to be 0.
    km_print::TopMargin = km_print::BotMargin = km_print::LineMargin = 0;
    MainForm::TearDown();
  }
  // Replaces the whole file, then loads it into the form already running. Settings without a key
  // in `text` may keep what an earlier load gave them, so loops over cases reset what they check
  // first.
  void Load(const QByteArray& text) {
    WriteBytes(ini, text);
    form->LoadSettings();
  }
  QString Doc(const QString& name) {
    WriteBytes(Path(name), "text");
    return Path(name);
  }
  QString ini;
};

// The test program's own folder (the build's) is writable and has no settings file: saving goes to
// the user's configuration folder, which the run's main() points at a folder of its own.
TEST_F(MainForm, SavedInTheUsersFolderWhenNoneIsBesideTheProgram) {
  const QFileInfo exe(platform::ExecutablePath());
  const QString beside = exe.absolutePath() + u'/' + exe.completeBaseName() + ".INI";
  ASSERT_FALSE(QFileInfo::exists(beside));
  ASSERT_TRUE(QFileInfo(exe.absolutePath()).isWritable());
  const QString users = qEnvironmentVariable("XDG_CONFIG_HOME") + "/kulmo/kulmo.INI";
  // A file left from an earlier save would satisfy the check below even if this save wrote nothing
  // there.
  QFile::remove(users);

  ASSERT_TRUE(Trigger(form->mnu_optSaveNow));
  EXPECT_TRUE(ReadBytes(users).startsWith("[KULMO]\r\nViewFullScreen=0\r\n"))
      << users.toStdString();
  EXPECT_FALSE(QFileInfo::exists(beside));
  EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Settings, FirstSaveWritesEveryKeyInOrder) {
  const QString doc = Doc(QStringLiteral("a.txt"));
  // Opening the document puts it on the recent list, which is where the LastFile1 line at the end
  // of the expected file comes from.
  form->OpenDocument(doc);
  ASSERT_TRUE(Trigger(form->mnu_optSaveNow));
  // The place is read from the live window, as the window system may have adjusted it; the test
  // fixes the keys and their order, not the position.
  const QRect outer = form->frameGeometry();
  // FontColor is a signed 32-bit number: -2147483640 is 0x80000008, the high bit marking a system
  // colour instead of an RGB value.
  const QByteArray expected =
      "[KULMO]\r\nViewFullScreen=0\r\nViewLeft=" + QByteArray::number(outer.x()) +
      "\r\nViewTop=" + QByteArray::number(outer.y()) +
      "\r\nViewWidth=" + QByteArray::number(outer.width()) +
      "\r\nViewHeight=" + QByteArray::number(outer.height()) +
      "\r\nFontProp=0\r\nWrapLines=0\r\nAutoWidth=1\r\nFontName=System\r\n"
      "FontSize=10\r\nFontColor=-2147483640\r\nFontStyleBold=0\r\n"
      "FontStyleItalic=0\r\nFontStyleUnderline=0\r\nFontStyleStrikeOut=0\r\n"
      "SaveOnExit=0\r\nToolBarFlat=1\r\nTopMargin=0\r\nBotMargin=0\r\n"
      "LineMargin=0\r\nAskSaveOnExit=0\r\nLastFile1=" +
      doc.toUtf8() + "\r\n";
  EXPECT_EQ(ReadBytes(ini), expected);
  EXPECT_GE(outer.width(), 500);
}

TEST_F(Settings, EveryKeyRoundTrips) {
  const QStringList docs = {Doc(QStringLiteral("one.txt")), Doc(QStringLiteral("two.txt")),
                            Doc(QStringLiteral("three.txt"))};
  // Each added file goes to the front of the list, so it ends as three, two, one, the order
  // expected after the load.
  for (const QString& d : docs) form->AddRecentFile(d);
  form->SetOuterGeometry(QRect(37, 41, 611, 333));
  // setChecked() does not emit triggered(), so the menu's mark and the state it stands for are set
  // separately, here and for the wrap and width items below.
  form->mnu_FontProp->setChecked(true);
  form->Memo1->SetPitch(platform::Memo::FontPitch::Variable);
  form->mnu_Wrap->setChecked(true);
  form->Memo1->SetWordWrap(true);
  form->mnu_AutoWidth->setChecked(false);
  Seam().FAutoWidth() = false;
  QFont font(QStringLiteral("DejaVu Sans"), 14);
  font.setBold(true);
  font.setItalic(true);
  font.setUnderline(true);
  font.setStrikeOut(true);
  form->Memo1->setFont(font);
  form->Memo1->SetTextColor(QColor(1, 2, 3));
  form->mnu_optSaveOnExit->setChecked(true);
  form->SetToolBarFlat(false);
  // Three different values, one of them negative, so that margins swapped with each other or a
  // lost sign would be seen.
  km_print::TopMargin = 11;
  km_print::BotMargin = -22;
  km_print::LineMargin = 33;
  form->mnu_AskSaveOnExit->setChecked(true);
  form->SaveSettings();
  const QByteArray saved = ReadBytes(ini);
  // QColor(1, 2, 3) has red in the low byte: 3 * 65536 + 2 * 256 + 1 = 197121.
  EXPECT_TRUE(saved.contains("\r\nFontColor=197121\r\n")) << "0x00BBGGRR";

  // Everything else first, then the file brings it back.
  form->SetOuterGeometry(QRect(5, 6, 700, 400));
  form->mnu_FontProp->setChecked(false);
  form->mnu_Wrap->setChecked(false);
  form->Memo1->SetWordWrap(false);
  form->mnu_AutoWidth->setChecked(true);
  Seam().FAutoWidth() = true;
  form->Memo1->setFont(QFont(QStringLiteral("System"), 9));
  form->Memo1->SetTextColor(Qt::red);
  form->mnu_optSaveOnExit->setChecked(false);
  form->SetToolBarFlat(true);
  km_print::TopMargin = km_print::BotMargin = km_print::LineMargin = 0;
  form->mnu_AskSaveOnExit->setChecked(false);
  // Empties the list, so the entries checked below can only come from the file.
  form->InitRecentFiles();
  form->LoadSettings();
  // Lets the move and resize events arrive before the frame is compared.
  QApplication::processEvents();

  EXPECT_EQ(form->frameGeometry(), QRect(37, 41, 611, 333));
  EXPECT_TRUE(form->mnu_FontProp->isChecked());
  EXPECT_EQ(form->Memo1->Pitch(), platform::Memo::FontPitch::Variable);
  EXPECT_TRUE(form->mnu_Wrap->isChecked());
  EXPECT_TRUE(form->Memo1->WordWrap());
  EXPECT_FALSE(form->mnu_AutoWidth->isChecked());
  EXPECT_FALSE(Seam().FAutoWidth());
  const QFont loaded = form->Memo1->font();
  EXPECT_EQ(loaded.family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(loaded.pointSize(), 14);
  EXPECT_TRUE(loaded.bold() && loaded.italic() && loaded.underline() && loaded.strikeOut());
  EXPECT_EQ(form->Memo1->TextColor(), QColor(1, 2, 3));
  EXPECT_TRUE(form->mnu_optSaveOnExit->isChecked());
  EXPECT_FALSE(form->ToolBarFlat());
  EXPECT_EQ(km_print::TopMargin, 11);
  EXPECT_EQ(km_print::BotMargin, -22);
  EXPECT_EQ(km_print::LineMargin, 33);
  EXPECT_TRUE(form->mnu_AskSaveOnExit->isChecked());
  EXPECT_EQ(form->RecentFiles(), (QStringList{docs[2], docs[1], docs[0]}));

  // Saved again, the file is the same to the byte.
  Seam().FIniName() = Path(QStringLiteral("again.INI"));
  // Saving under a new name makes the bytes come from the loaded state alone; in the old file,
  // lines already there could hide a value that was not loaded.
  form->SaveSettings();
  EXPECT_EQ(ReadBytes(Seam().FIniName()), saved);
  EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Settings, MaximizedSaveKeepsThePlaceOfAnEarlierSave) {
  WriteBytes(ini, "[KULMO]\r\nViewLeft=1\r\nViewTop=2\r\nViewWidth=600\r\nViewHeight=300\r\n");
  form->showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(form->isMaximized());
  // A maximized save leaves the four place keys alone, so the window still has a normal size to
  // return to. ViewFullScreen is not in this file yet and is added after the keys present, though
  // a first save writes it at the top.
  form->SaveSettings();
  const QByteArray saved = ReadBytes(ini);
  EXPECT_TRUE(
      saved.startsWith("[KULMO]\r\nViewLeft=1\r\nViewTop=2\r\nViewWidth=600\r\n"
                       "ViewHeight=300\r\nViewFullScreen=1\r\nFontProp=0\r\n"))
      << saved.toStdString();

  // Back to a normal window, so that only ViewFullScreen=1 from the file can maximize it again.
  form->showNormal();
  form->SetOuterGeometry(QRect(50, 60, 520, 280));
  QApplication::processEvents();
  form->LoadSettings();
  EXPECT_TRUE(form->isMaximized());
}

TEST_F(Settings, LoadedValuesAndDefaults) {
  const QColor windowText = QApplication::palette().color(QPalette::Text);
  struct Case {
    const char* what;
    QByteArray file;
    // A width of -1 means the case does not check the width.
    int width, fontSize;
    QColor colour;
    bool bold, italic;
  };
  // 0x0C is read as 12, and 255 is 0x0000FF, whose low byte is red, so it gives QColor(255, 0, 0).
  // The second case also has its section name in lower case, and all have bare LF breaks.
  const Case cases[] = {
      {"a width under the creation minimum", "[KULMO]\nViewWidth=300\n", 300, 10, windowText, false,
       false},
      {"hexadecimal size, system colour", "[kulmo]\nFontSize=0x0C\nFontColor=-2147483640\n", -1, 12,
       windowText, false, false},
      {"a size that is not a number keeps the size; RGB colour",
       "[KULMO]\nFontSize=abc\nFontColor=255\n", -1, 10, QColor(255, 0, 0), false, false},
      {"the style is cleared before the style keys", "[KULMO]\nFontStyleBold=1\n", -1, 10,
       windowText, true, false},
  };
  for (const Case& c : cases) {
    // Each case starts from an italic font of size 10. Italic is expected off in every case, which
    // shows the load clearing it, while the 10 is what "abc" must leave in place.
    QFont italic = form->Memo1->font();
    italic.setPointSize(10);
    italic.setItalic(true);
    form->Memo1->setFont(italic);
    form->Memo1->SetTextColor(windowText);
    form->SetOuterGeometry(QRect(10, 10, 517, 288));
    Load(c.file);
    if (c.width > 0) {
      EXPECT_EQ(form->frameGeometry().width(), c.width) << c.what;
    }
    const QFont f = form->Memo1->font();
    EXPECT_EQ(f.pointSize(), c.fontSize) << c.what;
    EXPECT_EQ(form->Memo1->TextColor(), c.colour) << c.what;
    EXPECT_EQ(f.bold(), c.bold) << c.what;
    EXPECT_EQ(f.italic(), c.italic) << c.what;
  }
  // The colour read is written back as read, not as the RGB it gave.
  Load("[KULMO]\nFontColor=-2147483640\n");
  // The colour on screen is now a plain RGB value, so the number has to be remembered from the
  // load. The LF breaks around the key are kept by the save as well.
  form->SaveSettings();
  EXPECT_TRUE(ReadBytes(ini).contains("\nFontColor=-2147483640\n"));
  EXPECT_TRUE(dialogs.shown.isEmpty());
}

// The window's outer frame as a place in the file gives it: on the screen, its size within the
// available area; a place that can be shown is kept to the pixel.
TEST_F(Settings, StoredPlaceThatCannotBeShownIsBroughtOnScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // The sizes in the cases, up to 520 by 280, have to fit the screen, or the expected places would
  // be wrong.
  ASSERT_GT(area.width(), 600);
  ASSERT_GT(area.height(), 400);
  struct Case {
    const char* what;
    QByteArray place;
    QRect outer;
  };
  // A place is moved no further than needed: on an area 800 wide starting at 0, a left of 5000
  // with width 520 becomes 280, and the top stays 30. Only a size larger than the area is cut
  // down.
  const Case cases[] = {
      {"a place that fits", "ViewLeft=20\nViewTop=30\nViewWidth=300\nViewHeight=280\n",
       QRect(20, 30, 300, 280)},
      {"off the right edge", "ViewLeft=5000\nViewTop=30\nViewWidth=520\nViewHeight=280\n",
       QRect(area.x() + area.width() - 520, 30, 520, 280)},
      {"above the top edge", "ViewLeft=20\nViewTop=-400\nViewWidth=520\nViewHeight=280\n",
       QRect(20, area.y(), 520, 280)},
      {"the largest size", "ViewLeft=0\nViewTop=0\nViewWidth=2147483647\nViewHeight=2147483647\n",
       area},
  };
  for (const Case& c : cases) {
    // The same start for each case, so that no case passes on the place left by the one before.
    form->SetOuterGeometry(QRect(10, 10, 517, 288));
    Load("[KULMO]\n" + c.place);
    QApplication::processEvents();
    // Compared as text so that a failure prints both rectangles in readable form.
    const auto text = [](const QRect& r) {
      return QStringLiteral("%1,%2 %3x%4")
          .arg(r.x())
          .arg(r.y())
          .arg(r.width())
          .arg(r.height())
          .toStdString();
    };
    EXPECT_EQ(text(form->frameGeometry()), text(c.outer)) << c.what;
  }
}

TEST_F(Settings, RecentFilesFromTheFile) {
  struct Case {
    const char* what;
    QByteArray file;
    QStringList list;
  };
  const Case cases[] = {
      {"a gap", "[KULMO]\nLastFile1=/d/one\nLastFile3=/d/three\n", {"/d/one", "/d/three"}},
      {"the same path twice: once, at the lower key",
       "[KULMO]\nLastFile1=/d/a\nLastFile2=/d/b\nLastFile5=/d/b\nLastFile6=/d/c\n",
       {"/d/a", "/d/b", "/d/c"}},
      {"the file's order, newest first",
       "[KULMO]\nLastFile1=/d/1\nLastFile2=/d/2\nLastFile3=/d/3\n",
       {"/d/1", "/d/2", "/d/3"}},
  };
  for (const Case& c : cases) {
    // Loaded entries are checked against an empty list, without those of the case before.
    form->InitRecentFiles();
    Load(c.file);
    EXPECT_EQ(form->RecentFiles(), c.list) << c.what;
  }
  // Two entries are written as LastFile1 and 2; the keys above stay and come back.
  form->InitRecentFiles();
  WriteBytes(ini, "[KULMO]\nLastFile1=/d/old1\nLastFile2=/d/old2\nLastFile3=/d/old3\n");
  // Added y first and x last, so x is written as LastFile1 and y as LastFile2, over old1 and old2.
  // LastFile3 is not touched, and old3 returns as the third entry.
  form->AddRecentFile(QStringLiteral("/d/y"));
  form->AddRecentFile(QStringLiteral("/d/x"));
  form->SaveSettings();
  form->InitRecentFiles();
  form->LoadSettings();
  EXPECT_EQ(form->RecentFiles(), (QStringList{"/d/x", "/d/y", "/d/old3"}));
}

TEST_F(Settings, OneReadPerLoadAndOneReplacementPerSave) {
  // However many keys and however large the file: a load reads it once, a save reads it once
  // and replaces it once.
  QByteArray text = "; kept\r\n[Other]\r\n";
  // Many keys in a section of no interest, ahead of the real one: reading the file again for each
  // key would show in the count of opens.
  for (int n = 0; n < 2000; ++n) text += "Other" + QByteArray::number(n) + "=x\r\n";
  text += "[KULMO]\r\nFontSize=14\r\nLastFile1=/d/one\r\n";
  WriteBytes(ini, text);
  // Made after the file is written, or that write's own open would be counted with the load.
  FileWatch watch(dir.path(), QStringLiteral("kulmo.INI"));
  form->LoadSettings();
  const FileWatch::Seen load = watch.Take();
  EXPECT_EQ(load.opened, 1);
  EXPECT_EQ(form->Memo1->font().pointSize(), 14);
  EXPECT_EQ(form->RecentFiles(), QStringList{"/d/one"});

  form->SaveSettings();
  const FileWatch::Seen save = watch.Take();
  EXPECT_EQ(save.opened, 1);
  // The save puts the new text in place by renaming a finished file over the old one, seen here as
  // one move onto the name.
  EXPECT_EQ(save.replaced, 1);
  const QByteArray saved = ReadBytes(ini);
  // The comment line and the other section come through the save byte for byte, and FontSize stays
  // the first key of its section.
  EXPECT_TRUE(saved.startsWith(text.left(text.indexOf("[KULMO]")) + "[KULMO]\r\nFontSize=14\r\n"));
  EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Settings, FileWithAByteOrderMark) {
  // Read past the mark, and saved with it and one section.
  Load("\xEF\xBB\xBF[KULMO]\r\nFontSize=16\r\n");
  // If the mark were taken as part of the first line, the section would not be found: the size
  // would not be applied, and the save would add a second [KULMO].
  EXPECT_EQ(form->Memo1->font().pointSize(), 16);
  form->SaveSettings();
  const QByteArray saved = ReadBytes(ini);
  EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF[KULMO]\r\nFontSize=16\r\n")) << saved.toStdString();
  EXPECT_EQ(saved.count("[KULMO]"), 1);
}

TEST_F(Settings, ReadOnlyFileShowsTheMessageAndStaysAsItWas) {
  const QByteArray text = "; mine\r\n[KULMO]\r\nFontSize=12\r\n";
  WriteBytes(ini, text);
  // Made only after the file has its text, since the test could not write it afterwards.
  testing_support::Unwritable readOnly(ini.toStdString());
  if (!readOnly.Works()) GTEST_SKIP() << "cannot make a file read-only for root here";
  ASSERT_TRUE(Trigger(form->mnu_optSaveNow));
  ASSERT_EQ(dialogs.Of(ShownDialog::Kind::Message).size(), 1);
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Message)[0].text,
            QStringLiteral("Error writing to INI file") + u'\r' + ini);
  EXPECT_EQ(ReadBytes(ini), text);
}

TEST_F(Settings, OptionItemsToggleAndSaveOnExitDecidesTheClose) {
  EXPECT_FALSE(form->mnu_optSaveOnExit->isChecked());
  EXPECT_FALSE(form->mnu_AskSaveOnExit->isChecked());
  ASSERT_TRUE(Trigger(form->mnu_AskSaveOnExit));
  EXPECT_TRUE(form->mnu_AskSaveOnExit->isChecked());
  ASSERT_TRUE(Trigger(form->mnu_AskSaveOnExit));
  EXPECT_FALSE(form->mnu_AskSaveOnExit->isChecked());

  // Closing with the option off must not create the file; "<missing>" is what ReadBytes gives when
  // there is none.
  form->close();
  EXPECT_EQ(ReadBytes(ini), QByteArray("<missing>")) << "not saved without the option";

  // The form outlives its close, so the same one is shown again and closed a second time, now with
  // the option on.
  form->show();
  ASSERT_TRUE(Trigger(form->mnu_optSaveOnExit));
  EXPECT_TRUE(form->mnu_optSaveOnExit->isChecked());
  form->close();
  EXPECT_TRUE(ReadBytes(ini).contains("\r\nSaveOnExit=1\r\n"));
}

}  // namespace
