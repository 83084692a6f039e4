#include "platform/inifile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/errors.h"
#include "tests/support/unwritable.h"

namespace {

namespace fs = std::filesystem;
using platform::IniFile;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("kulmo-ini-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    return names;
  }
  fs::path dir;
};

TEST(IniText, WriteChangesOnlyItsKey) {
  struct Case {
    const char* what;
    std::string before, section, key, value, after;
  };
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
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::SetKeyInText(c.before, c.section, c.key, c.value), c.after) << c.what;
}

TEST(IniText, IntegerForms) {
  struct Case {
    const char* text;
    std::int32_t expected;
  };
  const std::int32_t def = 77;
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
  Spit(dir / "k.INI",
       "[Other]\nName=other\n[KULMO]\nName = \"quoted\" \nEmpty=\nN= $10\nB=2\n"
       "Long=" +
           longValue + "\n");
  const IniFile ini((dir / "k.INI").string());
  EXPECT_TRUE(ini.Exists());
  EXPECT_EQ(ini.ReadString("kulmo", "name", "d"), "quoted");
  EXPECT_EQ(ini.ReadString("KULMO", "Empty", "d"), "");
  EXPECT_EQ(ini.ReadString("KULMO", "Missing", "d"), "d");
  EXPECT_EQ(ini.ReadString("Nowhere", "Name", "d"), "d");
  EXPECT_EQ(ini.ReadString("KULMO", "Long", ""), longValue.substr(0, 1023));
  EXPECT_EQ(ini.ReadInteger("KULMO", "N", 0), 16);
  EXPECT_EQ(ini.ReadInteger("KULMO", "Empty", 5), 5);
  EXPECT_EQ(ini.ReadInteger("KULMO", "Name", 5), 5);
  EXPECT_TRUE(ini.ReadBool("KULMO", "B", false));
  EXPECT_TRUE(ini.ReadBool("KULMO", "Missing", true));

  const IniFile missing((dir / "none.INI").string());
  EXPECT_FALSE(missing.Exists());
  EXPECT_EQ(missing.ReadInteger("KULMO", "N", 3), 3);
}

TEST_F(IniFileTest, WritesCreateTheFileAndKeepEverythingElse) {
  IniFile ini((dir / "k.INI").string());
  ini.WriteBool("KULMO", "SaveOnExit", true);
  ini.WriteInteger("KULMO", "FontColor", -2147483640);
  ini.WriteString("KULMO", "LastFile1", std::string(1500, 'p'));
  EXPECT_EQ(Slurp(dir / "k.INI"), "[KULMO]\r\nSaveOnExit=1\r\nFontColor=-2147483640\r\nLastFile1=" +
                                      std::string(1500, 'p') + "\r\n");

  Spit(dir / "k.INI", "; hand-written\n[Other]\nx=1\n[KULMO]\nViewLeft=3\n");
  ini.WriteInteger("KULMO", "VIEWLEFT", 40);
  EXPECT_EQ(Slurp(dir / "k.INI"), "; hand-written\n[Other]\nx=1\n[KULMO]\nVIEWLEFT=40\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"k.INI"}) << "no temporary file is left";
}

TEST_F(IniFileTest, ReplacementKeepsTheFileModeAndOwner) {
  const fs::path ini = dir / "k.INI";
  Spit(ini, "[KULMO]\n");
  fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Root saving a user's settings file leaves it the user's.
  const bool root = ::geteuid() == 0;
  if (root) ASSERT_EQ(::chown(ini.c_str(), 4321, 4322), 0);
  IniFile(ini.string()).WriteInteger("KULMO", "A", 1);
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
    testing_support::Unwritable readOnly((dir / "k.INI").string());
    if (!readOnly.Works()) GTEST_SKIP() << "cannot make a file read-only for root here";
    IniFile ini((dir / "k.INI").string());
    EXPECT_THROW(ini.WriteInteger("KULMO", "A", 2), platform::IniWriteError);
    EXPECT_EQ(ini.ReadInteger("KULMO", "A", 0), 1);
  }
  EXPECT_EQ(Slurp(dir / "k.INI"), text);
  EXPECT_EQ(Entries(), std::vector<std::string>{"k.INI"});

  IniFile nowhere((dir / "missing" / "k.INI").string());
  try {
    nowhere.WriteInteger("KULMO", "A", 2);
    ADD_FAILURE() << "a file in a missing folder was written";
  } catch (const platform::IniWriteError& e) {
    EXPECT_NE(std::string(e.what()).find(nowhere.Path()), std::string::npos) << e.what();
  }
}

TEST_F(IniFileTest, FolderThatTakesNoNewFileWritesInPlace) {
  Spit(dir / "k.INI", "[KULMO]\nA=1\n");
  fs::create_directories(dir / "sub");
  Spit(dir / "sub" / "k.INI", "[KULMO]\nA=1\n");
  {
    testing_support::Unwritable folder((dir / "sub").string());
    if (!folder.Works()) GTEST_SKIP() << "cannot make a folder read-only for root here";
    IniFile((dir / "sub" / "k.INI").string()).WriteInteger("KULMO", "A", 22);
  }
  EXPECT_EQ(Slurp(dir / "sub" / "k.INI"), "[KULMO]\nA=22\n");
}

}  // namespace
