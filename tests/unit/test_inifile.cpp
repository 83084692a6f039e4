/*
 * Checks the settings file at two levels: pure functions that edit text, parse integers and choose
 * a path, and IniFile objects working on real files in a folder made for each test. Reads are
 * served after Load, while writes are gathered in the object and reach the disk in Save. Save
 * merges them into the text the file holds at that moment, so these tests also change the file
 * between saves, run two processes against it, and take away write permission to see that nothing
 * else is lost.
 */
#include "platform/inifile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/errors.h"
#include "tests/support/unwritable.h"

namespace {

namespace fs = std::filesystem;
using platform::IniFile;

// Binary mode keeps CR and LF as stored, so tests can compare exact bytes. A file that cannot be
// opened gives an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const fs::path& p, const std::string& text) {
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before the caller goes on. Earlier content is replaced.
  std::ofstream(p, std::ios::binary) << text;
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time in separate folders.
    dir = fs::temp_directory_path() /
          ("kulmo-ini-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short can leave a folder behind, and process ids come round again, so
    // each test starts from an empty one.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    // The directory iterator gives names in no fixed order; sorting lets tests compare against a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir;
};

TEST(IniText, WriteChangesOnlyItsKey) {
  struct Case {
    const char* what;
    std::string before, section, key, value, after;
  };
  // An added line takes the break style the text already has, and CR LF when it has none. In the
  // lone-CR case the text starts with CR LF, so K=v gets CR LF although the line before it ends in
  // CR. A replaced line is rewritten whole: "  viewleft = 2" becomes "ViewLeft=9", in the caller's
  // spelling and without the indent.
  const Case cases[] = {
      {"empty file", "", "KULMO", "ViewLeft", "5", "[KULMO]\r\nViewLeft=5\r\n"},
      {"case-blind section and key; comment and other section kept",
       "; mine\n[Other]\nViewLeft=1\n[kulmo]\n  viewleft = 2\nX=3\n", "KULMO", "ViewLeft", "9",
       "; mine\n[Other]\nViewLeft=1\n[kulmo]\nViewLeft=9\nX=3\n"},
      {"new key after the section's last line, before its blank lines",
       "[KULMO]\nA=1\n; note\n\n[B]\nC=2\n", "KULMO", "Top", "4",
       "[KULMO]\nA=1\n; note\nTop=4\n\n[B]\nC=2\n"},
      {"new section at the end of a file without a final line break", "[B]\r\nC=2", "KULMO", "K",
       "v", "[B]\r\nC=2\r\n[KULMO]\r\nK=v\r\n"},
      {"new key in a last section without a final line break", "[KULMO]\nA=1", "KULMO", "K", "v",
       "[KULMO]\nA=1\nK=v\n"},
      {"only the first of two same keys", "[KULMO]\nA=1\nA=2\n", "KULMO", "a", "3",
       "[KULMO]\na=3\nA=2\n"},
      {"a commented-out key is not the key", "[KULMO]\n;A=1\n", "KULMO", "A", "2",
       "[KULMO]\n;A=1\nA=2\n"},
      {"a last line ended by a lone CR keeps its line", "[KULMO]\r\nFontSize=20\r", "KULMO", "K",
       "v", "[KULMO]\r\nFontSize=20\rK=v\r\n"},
      {"lone CR breaks throughout", "[KULMO]\rA=1\r[B]\rA=2\r", "KULMO", "A", "3",
       "[KULMO]\rA=3\r[B]\rA=2\r"},
      {"a byte-order mark is read past and kept", "\xEF\xBB\xBF[KULMO]\r\nA=1\r\n", "kulmo", "A",
       "2", "\xEF\xBB\xBF[KULMO]\r\nA=2\r\n"},
      {"a file of a byte-order mark alone", "\xEF\xBB\xBF", "KULMO", "A", "1",
       "\xEF\xBB\xBF[KULMO]\r\nA=1\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::SetKeysInText(c.before, {{c.section, c.key, c.value}}), c.after) << c.what;
}

TEST(IniText, ChangesTogetherAsOneByOne) {
  // One pass over the text gives what the changes give made one after the other.
  const std::vector<platform::IniChange> changes = {
      {"KULMO", "B", "new"},   {"Other", "X", "1"}, {"KULMO", "A", "9"}, {"Fresh", "F", "f"},
      {"kulmo", "b", "again"}, {"fresh", "G", "g"}, {"Last", "L", "l"},  {"Other", "Y", "2"},
  };
  // These cover no text at all, a last line without a break, a header as the last line, lone CR
  // breaks behind a byte-order mark, and a section name that occurs twice with the key B only in
  // the second.
  const std::string texts[] = {
      "",
      "[KULMO]\r\nA=1\r\n; note\r\n\r\n[Other]\r\nX=0",
      "[Other]\nY=5\n[KULMO]",
      "\xEF\xBB\xBF[kulmo]\rA=1\r\r[Last]\r",
      "[KULMO]\nA=1\n[Other]\nX=0\n[KULMO]\nB=7\n",
  };
  for (const std::string& text : texts) {
    std::string oneByOne = text;
    for (const platform::IniChange& c : changes) oneByOne = platform::SetKeysInText(oneByOne, {c});
    EXPECT_EQ(platform::SetKeysInText(text, changes), oneByOne) << text;
  }
  // A literal result, since the comparison above would also hold if both ways were wrong alike.
  // B=1 and b=4 are the same key, so one line remains, with the later value and spelling.
  EXPECT_EQ(platform::SetKeysInText(
                "[KULMO]\r\nA=1\r\n",
                {{"KULMO", "B", "1"}, {"KULMO", "A", "2"}, {"New", "N", "3"}, {"KULMO", "b", "4"}}),
            "[KULMO]\r\nA=2\r\nb=4\r\n[New]\r\nN=3\r\n");
}

TEST(IniText, IntegerForms) {
  struct Case {
    const char* text;
    std::int32_t expected;
  };
  // No case expects 77 as a parsed value, so getting it can only mean the default was returned.
  const std::int32_t def = 77;
  // Hexadecimal text may fill all 32 bits and is then read as signed: $80000008 is 2147483656,
  // less 4294967296 gives -2147483640. $100000000 needs a 33rd bit and yields the default. Decimal
  // text does not wrap, so 2147483648 yields the default too.
  const Case cases[] = {
      {"12", 12},
      {"  -7", -7},
      {"+5", 5},
      {"$1F", 31},
      {"-$10", -16},
      {"0x0C", 12},
      {"0X0c", 12},
      {"0x", def},
      {"x12", def},
      {"abc", def},
      {"12a", def},
      {"1.5", def},
      {"-", def},
      {"$", def},
      {"-2147483640", -2147483640},
      {"$80000008", -2147483640},
      {"0x80000008", -2147483640},
      {"$FFFFFFFF", -1},
      {"$100000000", def},
      {"2147483647", 2147483647},
      {"2147483648", def},
      {"-2147483648", INT32_MIN},
      {"-2147483649", def},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ParseInteger(c.text, def), c.expected) << c.text;
}

TEST(IniText, SettingsPathChoice) {
  // A file beside the program is used only when it is already there; a new one goes to the
  // user's configuration folder, however writable the program's folder is.
  struct Case {
    bool exists;
    std::string xdg, expected;
  };
  // An existing file beside the program wins even when the xdg folder is set. A relative xdg path
  // counts as unset, just like an empty one, and the path falls back to .config under the home
  // folder.
  const Case cases[] = {
      {true, "/x", "/opt/k/kulmo.INI"},
      {false, "/x", "/x/kulmo/kulmo.INI"},
      {false, "", "/home/u/.config/kulmo/kulmo.INI"},
      {false, "relative", "/home/u/.config/kulmo/kulmo.INI"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::ChooseIniPath("/opt/k/kulmo.INI", c.exists, c.xdg, "/home/u"), c.expected)
        << c.exists << ' ' << c.xdg;
}

TEST_F(IniFileTest, ReadsValues) {
  const std::string longValue(2000, 'a');
  // Blanks around the name and the value are dropped, and so are the quotes that enclose a value.
  Spit(dir / "k.INI",
       "[Other]\nName=other\n[KULMO]\nName = \"quoted\" \nEmpty=\nN= $10\nB=2\n"
       "Long=" +
           longValue + "\n");
  IniFile ini((dir / "k.INI").string());
  EXPECT_TRUE(ini.Exists());
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadString("kulmo", "name", "d"), "quoted");
  // A key that is present but empty gives the empty string, not the default. As an integer the
  // same key gives the default, because empty text is not a number.
  EXPECT_EQ(ini.ReadString("KULMO", "Empty", "d"), "");
  EXPECT_EQ(ini.ReadString("KULMO", "Missing", "d"), "d");
  EXPECT_EQ(ini.ReadString("Nowhere", "Name", "d"), "d");
  // Reading cuts a value to its first 1023 bytes.
  EXPECT_EQ(ini.ReadString("KULMO", "Long", ""), longValue.substr(0, 1023));
  EXPECT_EQ(ini.ReadInteger("KULMO", "N", 0), 16);
  EXPECT_EQ(ini.ReadInteger("KULMO", "Empty", 5), 5);
  EXPECT_EQ(ini.ReadInteger("KULMO", "Name", 5), 5);
  EXPECT_TRUE(ini.ReadBool("KULMO", "B", false));
  EXPECT_TRUE(ini.ReadBool("KULMO", "Missing", true));

  IniFile missing((dir / "none.INI").string());
  EXPECT_FALSE(missing.Exists());
  EXPECT_FALSE(missing.Load());
  // After a failed Load the object can still be read and answers with the defaults.
  EXPECT_EQ(missing.ReadInteger("KULMO", "N", 3), 3);
}

TEST_F(IniFileTest, LinesEndAtAnyBreak) {
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"CR LF", "[KULMO]\r\nA=1\r\nB=2\r\n"},
      {"lone LF", "[KULMO]\nA=1\nB=2"},
      {"lone CR", "[KULMO]\rA=1\rB=2\r"},
      {"mixed, the last line ended by a lone CR", "[KULMO]\nA=1\r\nB=2\r"},
      {"a byte-order mark first", "\xEF\xBB\xBF[KULMO]\r\nA=1\r\nB=2\r\n"},
  };
  for (const Case& c : cases) {
    Spit(dir / "k.INI", c.file);
    IniFile ini((dir / "k.INI").string());
    ASSERT_TRUE(ini.Load()) << c.what;
    EXPECT_EQ(ini.ReadString("KULMO", "A", "-"), "1") << c.what;
    EXPECT_EQ(ini.ReadString("KULMO", "B", "-"), "2") << c.what;
    // A key added is read back, and nothing that was there is lost.
    ini.WriteString("KULMO", "C", "3");
    ini.Save();
    IniFile again((dir / "k.INI").string());
    ASSERT_TRUE(again.Load()) << c.what;
    // Joining the three values checks them at once: a missing key would put a "-" in place of its
    // digit.
    EXPECT_EQ(again.ReadString("KULMO", "A", "-") + again.ReadString("KULMO", "B", "-") +
                  again.ReadString("KULMO", "C", "-"),
              "123")
        << c.what;
    const std::string saved = Slurp(dir / "k.INI");
    // First and last occurrence coincide only if the header is there once. Had Save not recognised
    // the header because of its line break or the byte-order mark, it would have added a second
    // one.
    EXPECT_EQ(saved.rfind("[KULMO]"), saved.find("[KULMO]")) << c.what << ": one section";
    EXPECT_EQ(saved.starts_with("\xEF\xBB\xBF"), c.file.starts_with("\xEF\xBB\xBF")) << c.what;
  }
}

TEST_F(IniFileTest, WritesCreateTheFileAndKeepEverythingElse) {
  // There is no Load and no file yet; Save alone has to create it, with the keys in the order they
  // were written.
  IniFile ini((dir / "k.INI").string());
  ini.WriteBool("KULMO", "SaveOnExit", true);
  ini.WriteInteger("KULMO", "FontColor", -2147483640);
  // Writing does not shorten a value: all 1500 bytes are stored, more than ReadString would
  // return.
  ini.WriteString("KULMO", "LastFile1", std::string(1500, 'p'));
  ini.Save();
  EXPECT_EQ(Slurp(dir / "k.INI"), "[KULMO]\r\nSaveOnExit=1\r\nFontColor=-2147483640\r\nLastFile1=" +
                                      std::string(1500, 'p') + "\r\n");

  // The file is replaced behind the object's back. The next Save must work on this new text, and
  // must not write SaveOnExit and the other keys of the first Save again.
  Spit(dir / "k.INI", "; hand-written\n[Other]\nx=1\n[KULMO]\nViewLeft=3\n");
  ini.WriteInteger("KULMO", "VIEWLEFT", 40);
  ini.Save();
  EXPECT_EQ(Slurp(dir / "k.INI"), "; hand-written\n[Other]\nx=1\n[KULMO]\nVIEWLEFT=40\n");
  // The lock file stays beside the settings file after a save; only the temporary file has to be
  // gone.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"k.INI", "k.INI.lock"}))
      << "no temporary file is left";
}

TEST_F(IniFileTest, ReplacementKeepsTheFileModeAndOwner) {
  const fs::path ini = dir / "k.INI";
  Spit(ini, "[KULMO]\n");
  fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Root saving a user's settings file leaves it the user's.
  const bool root = ::geteuid() == 0;
  // Only root may give a file away, so ownership is tested just for root, with ids that differ
  // from root's own.
  if (root) ASSERT_EQ(::chown(ini.c_str(), 4321, 4322), 0);
  IniFile file(ini.string());
  file.WriteInteger("KULMO", "A", 1);
  file.Save();
  EXPECT_EQ(fs::status(ini).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  struct stat st {};
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  if (root) EXPECT_EQ(st.st_uid, 4321u);
  if (root) EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(Slurp(ini), "[KULMO]\nA=1\n");
}

TEST_F(IniFileTest, FailedWritesLeaveTheFileWhole) {
  const std::string text = "; keep\n[KULMO]\nA=1\n";
  Spit(dir / "k.INI", text);
  {
    // The guard lives only in this block, so the checks below it run after it has been destroyed.
    testing_support::Unwritable readOnly((dir / "k.INI").string());
    if (!readOnly.Works()) GTEST_SKIP() << "cannot make a file read-only for root here";
    IniFile ini((dir / "k.INI").string());
    ASSERT_TRUE(ini.Load());
    ini.WriteInteger("KULMO", "A", 2);
    EXPECT_THROW(ini.Save(), platform::IniWriteError);
    // The value that could not be saved is not reported as the setting: reads still give the 1
    // that the file holds.
    EXPECT_EQ(ini.ReadInteger("KULMO", "A", 0), 1);
  }
  EXPECT_EQ(Slurp(dir / "k.INI"), text);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"k.INI", "k.INI.lock"}));

  // Save does not create the missing parent folder. It throws, and the message must contain the
  // path.
  IniFile nowhere((dir / "missing" / "k.INI").string());
  nowhere.WriteInteger("KULMO", "A", 2);
  try {
    nowhere.Save();
    ADD_FAILURE() << "a file in a missing folder was written";
  } catch (const platform::IniWriteError& e) {
    EXPECT_NE(std::string(e.what()).find(nowhere.Path()), std::string::npos) << e.what();
  }
}

TEST_F(IniFileTest, TwoProcessesSavingAtOnceLoseNothing) {
  // Each save adds a key to the shared section and a section of its own; every one of them is
  // there at the end, with the comment that was there first.
  const std::string path = (dir / "k.INI").string();
  Spit(dir / "k.INI", "; mine\r\n[KULMO]\r\nFontSize=12\r\n");
  constexpr int kProcesses = 2, kSaves = 50;
  auto name = [](const char* what, int process, int save) {
    return what + std::to_string(process) + "_" + std::to_string(save);
  };
  // The pipe is a starting gate: both children block in read until the parent has forked them all
  // and writes.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      char go;
      // Children leave through _exit, which skips the rest of the test. Returning would run
      // TearDown in the child and delete the folder the other process is still using.
      if (::read(start[0], &go, 1) != 1) ::_exit(2);  // both start together
      for (int n = 0; n < kSaves; ++n) {
        try {
          // A fresh object for each save, with no Load, so the other process's keys survive only
          // if Save reads the current file itself.
          IniFile ini(path);
          ini.WriteInteger("KULMO", name("Key", p, n), n);
          ini.WriteInteger(name("Section", p, n), "Save", n);
          ini.Save();
        } catch (...) {
          ::_exit(1);
        }
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  // One byte per child, and each child reads exactly one. The literal must hold at least
  // kProcesses characters, so the two change together.
  ASSERT_EQ(::write(start[1], "gg", kProcesses), kProcesses);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  ::close(start[0]);
  ::close(start[1]);

  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  int lost = 0;
  for (int p = 0; p < kProcesses; ++p)
    for (int n = 0; n < kSaves; ++n) {
      // Each comparison adds 1 when it fails. The default -1 is never a saved value, so a missing
      // key counts as lost. With 2 processes and 50 saves, 200 keys are checked.
      lost += ini.ReadInteger("KULMO", name("Key", p, n), -1) != n;
      lost += ini.ReadInteger(name("Section", p, n), "Save", -1) != n;
    }
  EXPECT_EQ(lost, 0) << "of " << 2 * kProcesses * kSaves << " keys";
  EXPECT_EQ(ini.ReadInteger("KULMO", "FontSize", 0), 12);
  // New keys go after the last line of the section, so the original three lines must still open
  // the file byte for byte.
  EXPECT_TRUE(Slurp(dir / "k.INI").starts_with("; mine\r\n[KULMO]\r\nFontSize=12\r\n"));
}

TEST_F(IniFileTest, FolderThatTakesNoNewFileWritesInPlace) {
  Spit(dir / "k.INI", "[KULMO]\nA=1\n");
  fs::create_directories(dir / "sub");
  Spit(dir / "sub" / "k.INI", "[KULMO]\nA=1\n");
  {
    // With no new file possible in the folder, Save cannot prepare a replacement and has to write
    // into the existing file. The value 22 is a byte longer than the old one, so the file must
    // also grow.
    testing_support::Unwritable folder((dir / "sub").string());
    if (!folder.Works()) GTEST_SKIP() << "cannot make a folder read-only for root here";
    IniFile ini((dir / "sub" / "k.INI").string());
    ini.WriteInteger("KULMO", "A", 22);
    ini.Save();
  }
  EXPECT_EQ(Slurp(dir / "sub" / "k.INI"), "[KULMO]\nA=22\n");
}

}  // namespace
