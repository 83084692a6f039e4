/*
 * Checks how texts are kept for recovery: which folder they go to, how the file names are made and
 * recognised, and how Keep writes a file, drops the oldest ones and leaves nothing behind when a
 * write fails. The times are passed in, so the names do not depend on the clock. The fixture gives
 * each test a temporary root of its own and removes it afterwards. Permissions and failed writes
 * are checked outside Windows only.
 */
#include "platform/recovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/filewriter.h"

#ifdef _WIN32
#include <process.h>
// The macro also turns ::getpid() in SetUp into ::_getpid(), so the fixture needs no branch of its
// own.
#define getpid _getpid
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/unwritable.h"
#endif

namespace {

namespace fs = std::filesystem;

// Takes the date as people write it; std::tm counts years from 1900 and months from 0, so 2024 and
// 5 are stored as 124 and 4.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

std::string Repeat(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

// Binary mode keeps CR LF from being translated on Windows. A missing file reads as an empty
// string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A path as the recovery unit takes it: UTF-8 on Windows, the file system's bytes elsewhere.
std::string Native(const fs::path& p) {
#ifdef _WIN32
  // u8string holds char8_t, which does not convert to std::string, so the bytes are copied over.
  const std::u8string utf8 = p.u8string();
  return std::string(utf8.begin(), utf8.end());
#else
  return p.string();
#endif
}

#ifndef _WIN32
// The mask drops the file type and keeps the permission bits. A failed stat gives 0, which matches
// no mode expected here.
unsigned ModeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
#endif

class RecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep test programs that run side by side out of each
    // other's folders.
    root = fs::temp_directory_path() /
           ("kulmo-recovery-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    // Only the root exists now. Keep has to make "state" and "kulmo" itself, and the mode checks
    // rely on that.
    folder = root / "state" / "kulmo";
  }
  void TearDown() override { fs::remove_all(root); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // With an error code, a folder that does not exist gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path root, folder;
};

TEST(RecoveryNames, FolderAndNames) {
#ifdef _WIN32
  EXPECT_EQ(recovery::Folder("C:\\Users\\u\\AppData\\Local"),
            "C:\\Users\\u\\AppData\\Local\\Kulmo\\recovery");
#else
  EXPECT_EQ(recovery::Folder("/x/state", "/home/u"), "/x/state/kulmo");
  EXPECT_EQ(recovery::Folder("", "/home/u"), "/home/u/.local/state/kulmo");
  // A base that is not absolute is passed over just like an empty one.
  EXPECT_EQ(recovery::Folder("relative", "/home/u"), "/home/u/.local/state/kulmo");
#endif

  const std::tm when = At(2024, 5, 1, 14, 3, 22);
  struct Case {
    const char* what;
    int serial;
    std::string document, expected;
  };
  const std::string letter = "\xD7\xA9";  // a Hebrew letter in UTF-8
  // The two long names show a limit of 120 bytes for the document's part: 116 letters and ".txt"
  // make 120, while "a" and 59 two-byte letters make 119, since a sixtieth would end at 121.
  const Case cases[] = {
      {"a document's name", 1, "notes.txt", "2024-05-01_14-03-22_01_notes.txt"},
      {"an untitled document", 12, "", "2024-05-01_14-03-22_12_untitled.txt"},
      {"a long name keeps its extension", 1, std::string(300, 'n') + ".txt",
       "2024-05-01_14-03-22_01_" + std::string(116, 'n') + ".txt"},
      {"a long name is not cut inside a letter", 1, "a" + Repeat(letter, 200),
       "2024-05-01_14-03-22_01_a" + Repeat(letter, 59)},
  };
  for (const Case& c : cases) {
    const std::string name = recovery::FileName(when, c.serial, c.document);
    EXPECT_EQ(name, c.expected) << c.what;
    EXPECT_TRUE(recovery::IsRecoveryName(name)) << c.what;
  }
  // In turn: no time at all, nothing after the serial number, a blank where an underscore belongs,
  // and a letter in place of a digit.
  for (const char* other : {"notes.txt", "2024-05-01_14-03-22_01_", "2024-05-01 14-03-22_01_a",
                            "2024-05-0x_14-03-22_01_a"})
    EXPECT_FALSE(recovery::IsRecoveryName(other)) << other;
}

TEST_F(RecoveryTest, WritesTheBytesOnlyForTheOwnerAndKeepsTheLastTwenty) {
  // The first line is not valid UTF-8 and the breaks are CR LF, so a conversion of either would
  // change the bytes.
  const std::string text = "\xF9\xEC\xE5\xED\r\nline two\r\n";
#ifndef _WIN32
  ::umask(022);
#endif
  const std::string first = recovery::Keep(Native(folder), text, "a.txt", At(2024, 1, 1, 9, 0, 0));
  EXPECT_EQ(first, Native(folder / "2024-01-01_09-00-00_01_a.txt"));
  EXPECT_EQ(Slurp(folder / "2024-01-01_09-00-00_01_a.txt"), text);
#ifndef _WIN32
  // Under the umask of 022 set above, a file made with the usual 0666 would come out as 0644.
  EXPECT_EQ(ModeOf(first), 0600u);
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(folder.parent_path()), 0700u) << "a missing parent is made the same way";
#endif

  // The same second takes the next serial number.
  const std::string second =
      recovery::Keep(Native(folder), "again", "a.txt", At(2024, 1, 1, 9, 0, 0));
  EXPECT_EQ(second, Native(folder / "2024-01-01_09-00-00_02_a.txt"));
  EXPECT_EQ(Slurp(folder / "2024-01-01_09-00-00_01_a.txt"), text);

  // Files of other names in the folder are not the program's: they stay and are not counted.
  std::ofstream(folder / "mine.txt") << "mine";
  for (int minute = 1; minute <= 20; ++minute)
    recovery::Keep(Native(folder), "m" + std::to_string(minute), "", At(2024, 1, 1, 9, minute, 0));
  std::vector<std::string> names = Names();
  // 2 files from 09:00 and 20 more make 22; the oldest two go, which leaves 20 and mine.txt.
  ASSERT_EQ(names.size(), 21u);
  EXPECT_EQ(names.front(), "2024-01-01_09-01-00_01_untitled.txt") << "the oldest two went";
  EXPECT_EQ(names[19], "2024-01-01_09-20-00_01_untitled.txt");
  EXPECT_EQ(names.back(), "mine.txt");
  EXPECT_EQ(Slurp(folder / names[19]), "m20");
}

#ifndef _WIN32
TEST_F(RecoveryTest, AFailedWriteLeavesNoFile) {
  // A folder that takes no file.
  fs::create_directories(folder);
  {
    testing_support::Unwritable readOnly(folder.string());
    // The skip leaves the whole test, so the part with the size limit does not run either.
    if (!readOnly.Works()) GTEST_SKIP() << "cannot make a folder read-only for root here";
    EXPECT_THROW(recovery::Keep(folder.string(), "text", "a.txt", At(2024, 1, 1, 9, 0, 0)),
                 filewriter::WriteError);
  }
  EXPECT_TRUE(Names().empty());

  // A file-size limit stops the write part way: the file that was begun goes.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // A lowered limit holds for the whole process, hence the child. With SIGXFSZ ignored, the
    // write past 4096 bytes fails with EFBIG instead of killing it.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The child must leave through _exit on these paths: returning would run the fixture's
    // TearDown and the rest of the test program a second time.
    try {
      recovery::Keep(folder.string(), std::string(100000, 'x'), "a.txt", At(2024, 1, 1, 9, 0, 0));
    } catch (const filewriter::WriteError& e) {
      ::_exit(e.error() == EFBIG ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit status has a meaning only if the child ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported as written; 2: another error";
  EXPECT_TRUE(Names().empty());
}
#endif

}  // namespace
