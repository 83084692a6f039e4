/*
 * Tables of cases check three functions that build or read strings for starting programs: one puts
 * the program's own folder ahead of a search path, one walks such a list for a program, and one
 * makes the parameters for explorer.exe. No case touches the disk: a callback answers from a set
 * of names whether a file exists. The separators are arguments too, so the Windows and Linux cases
 * both run on either platform. The last test joins the first two functions and searches the list
 * that was built.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/programpath.h"

namespace {

// The folder loses its final separators, but a root keeps one: "C:/TOOLS/" becomes "C:/TOOLS",
// while "//" becomes "/" and a drive with two backslashes keeps a single one. The path is then
// appended as it is, empty entries included. An empty path still leaves the list separator at the
// end, as in "/opt/kulmo:", and the search has to skip the empty entry this makes.
TEST(ProgramPath, ProgramSearchPathFrom) {
  struct Case {
    const char* folder;
    std::string path;
    // The list separator also decides what may be trimmed from the folder: with ';' both slashes
    // count, with ':' just '/'.
    char sep;
    std::string expected;
  };
  // 303 characters, more than a MAX_PATH buffer of 260 holds, so a path cut to such a length would
  // fail the comparison.
  const std::string longPath = "C:\\" + std::string(300, 'P');
  const std::vector<Case> cases = {
      {"C:\\TOOLS", "C:\\WINDOWS;C:\\DOS", ';', "C:\\TOOLS;C:\\WINDOWS;C:\\DOS"},
      {"C:\\TOOLS\\", "C:\\WINDOWS", ';', "C:\\TOOLS;C:\\WINDOWS"},
      {"C:/TOOLS/", "C:\\WINDOWS", ';', "C:/TOOLS;C:\\WINDOWS"},
      {"D:\\", "C:\\WINDOWS", ';', "D:\\;C:\\WINDOWS"},
      {"D:\\\\", "", ';', "D:\\;"},
      {"\\", "X", ';', "\\;X"},
      {"C:\\TOOLS", longPath, ';', "C:\\TOOLS;" + longPath},  // PATH taken whole
      {"/opt/kulmo", "/usr/bin:/bin", ':', "/opt/kulmo:/usr/bin:/bin"},
      {"/opt/kulmo//", "/usr/bin", ':', "/opt/kulmo:/usr/bin"},
      {"/opt/a\\", "/usr/bin", ':', "/opt/a\\:/usr/bin"},  // '\' is a name character here
      {"/", "/usr/bin", ':', "/:/usr/bin"},
      {"//", "/usr/bin", ':', "/:/usr/bin"},
      {"/opt/kulmo", "", ':', "/opt/kulmo:"},
      {"/opt/kulmo", "::/bin:", ':', "/opt/kulmo:::/bin:"},
  };
  for (const Case& c : cases) {
    // Several cases share a folder, so the trace alone does not tell them apart; the expected
    // value does.
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(platform::ProgramSearchPathFrom(c.folder, c.path, c.sep), c.expected);
  }
}

// The entries are tried in list order and the first one that holds the file wins. Empty entries,
// relative ones and a drive without a separator after it are passed over, because they would lead
// to a current directory or to the root. The directory separator is put in just where the entry
// does not end in one.
TEST(ProgramPath, FindProgramIn) {
  struct Case {
    const char* name;
    std::string file;
    std::string list;
    char listSep;
    char dirSep;
    // The names that exist, compared character by character, so a wrong or doubled separator
    // counts as not found. Many cases also list a decoy, such as "\SARKAN.EXE" for an empty entry:
    // it exists, and would be returned if the entry were tried.
    std::set<std::string> files;
    // Empty when nothing is to be found.
    std::string expected;
  };
  // WordPad's folders ahead of the program search path.
  const std::string wordPadList =
      "C:\\PROGRA~1\\ACCESS~1;" + platform::ProgramSearchPathFrom("C:\\TOOLS", "C:\\WINDOWS", ';');
  // One case traced: in "D:;D:UTIL;D:\" the first two entries depend on the current directory of
  // drive D, so they are skipped although files exist for both. The third is absolute and already
  // ends in a backslash, which gives D:\SARKAN.EXE.
  const std::vector<Case> cases = {
      {"found on PATH",
       "SARKAN.EXE",
       "C:\\TOOLS;C:\\WINDOWS;C:\\DOS",
       ';',
       '\\',
       {"C:\\DOS\\SARKAN.EXE"},
       "C:\\DOS\\SARKAN.EXE"},
      {"program folder before PATH",
       "SARKAN.EXE",
       "C:\\TOOLS;C:\\WINDOWS",
       ';',
       '\\',
       {"C:\\WINDOWS\\SARKAN.EXE", "C:\\TOOLS\\SARKAN.EXE"},
       "C:\\TOOLS\\SARKAN.EXE"},
      {"current directory never tried", "SARKAN.EXE", "C:\\TOOLS", ';', '\\', {"SARKAN.EXE"}, ""},
      {"current directory skipped, program folder found",
       "SARKAN.EXE",
       "C:\\TOOLS",
       ';',
       '\\',
       {"SARKAN.EXE", "C:\\TOOLS\\SARKAN.EXE"},
       "C:\\TOOLS\\SARKAN.EXE"},
      {"folder ending in \\",
       "SARKAN.EXE",
       "C:\\UTIL\\",
       ';',
       '\\',
       {"C:\\UTIL\\SARKAN.EXE"},
       "C:\\UTIL\\SARKAN.EXE"},
      {"a drive alone names its current directory",
       "SARKAN.EXE",
       "D:;D:UTIL;D:\\",
       ';',
       '\\',
       {"D:SARKAN.EXE", "D:UTIL\\SARKAN.EXE", "D:\\SARKAN.EXE"},
       "D:\\SARKAN.EXE"},
      {"folder ending in /",
       "SARKAN.EXE",
       "C:/UTIL/",
       ';',
       '\\',
       {"C:/UTIL/SARKAN.EXE"},
       "C:/UTIL/SARKAN.EXE"},
      {"empty entries skipped, never the root",
       "SARKAN.EXE",
       ";;C:\\A;",
       ';',
       '\\',
       {"\\SARKAN.EXE", "SARKAN.EXE", "C:\\A\\SARKAN.EXE"},
       "C:\\A\\SARKAN.EXE"},
      {"only empty entries", "sarkan", "::", ':', '/', {"/sarkan", "sarkan"}, ""},
      {"empty list", "sarkan", "", ':', '/', {"sarkan"}, ""},
      {"relative entries name the current directory",
       "sarkan",
       ".:bin:/usr/bin",
       ':',
       '/',
       {"./sarkan", "bin/sarkan", "/usr/bin/sarkan"},
       "/usr/bin/sarkan"},
      {"relative entries on Windows",
       "SARKAN.EXE",
       ".;UTIL;C:\\A",
       ';',
       '\\',
       {".\\SARKAN.EXE", "UTIL\\SARKAN.EXE", "C:\\A\\SARKAN.EXE"},
       "C:\\A\\SARKAN.EXE"},
      {"none exists", "sarkan", "/opt/kulmo:/usr/bin", ':', '/', {"/bin/sarkan"}, ""},
      {"Linux PATH",
       "sarkan",
       "/opt/kulmo:/usr/local/bin/:/usr/bin",
       ':',
       '/',
       {"/usr/local/bin/sarkan", "/usr/bin/sarkan"},
       "/usr/local/bin/sarkan"},
      {"Linux: a folder ending in \\ gets a /",
       "sarkan",
       "/opt/a\\",
       ':',
       '/',
       {"/opt/a\\/sarkan", "/opt/a\\sarkan"},
       "/opt/a\\/sarkan"},
      {"WordPad folders first",
       "WORDPAD.EXE",
       wordPadList,
       ';',
       '\\',
       {"C:\\TOOLS\\WORDPAD.EXE", "C:\\PROGRA~1\\ACCESS~1\\WORDPAD.EXE"},
       "C:\\PROGRA~1\\ACCESS~1\\WORDPAD.EXE"},
      {"WordPad on PATH",
       "WORDPAD.EXE",
       wordPadList,
       ';',
       '\\',
       {"C:\\WINDOWS\\WORDPAD.EXE"},
       "C:\\WINDOWS\\WORDPAD.EXE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Records each name the search asks about, found or not, so a wrong try shows even when the
    // result is right.
    std::vector<std::string> asked;
    const auto isFile = [&](const std::string& p) {
      asked.push_back(p);
      return c.files.count(p) > 0;
    };
    EXPECT_EQ(platform::FindProgramIn(c.file, c.list, c.listSep, c.dirSep, isFile), c.expected);
    // This catches the bare name alone. A try at "./sarkan" or "D:SARKAN.EXE" shows in the result
    // above, since those cases say that the file exists.
    for (const std::string& p : asked) EXPECT_NE(p, c.file) << "bare name tried";
  }
}

TEST(ProgramPath, ExplorerParameters) {
  struct Case {
    const char* target;
    // True puts "/select," before the target, which makes Explorer show the item marked in its
    // folder instead of opening it.
    bool select;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"C:\\TOOLS\\", false, "/e,C:\\TOOLS\\"},
      {"C:\\DOCS\\A.TXT", true, "/e,/select,C:\\DOCS\\A.TXT"},
      {"C:\\", false, "/e,C:\\"},
      // explorer.exe splits its parameters at commas and blanks: such a target is quoted, and a
      // final backslash would escape the closing quote.
      {"C:\\MY DOCS\\A.TXT", true, "/e,/select,\"C:\\MY DOCS\\A.TXT\""},
      {"C:\\A,B\\", false, "/e,\"C:\\A,B\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(platform::ExplorerParameters(c.target, c.select), c.expected);
  }
}

// The companion search as the command runs it: the search path built from the program's folder
// and PATH, then the first folder that holds the program.
TEST(ProgramPath, CompanionSearch) {
  // Here the list is not written out: the folder and PATH are given apart, and the test joins
  // them.
  struct Case {
    const char* name;
    const char* exeFolder;
    const char* path;
    char listSep;
    char dirSep;
    std::set<std::string> files;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"program folder before PATH",
       "C:\\TOOLS",
       "C:\\WINDOWS;C:\\DOS",
       ';',
       '\\',
       {"C:\\TOOLS\\SARKAN.EXE", "C:\\DOS\\SARKAN.EXE"},
       "C:\\TOOLS\\SARKAN.EXE"},
      {"root program folder",
       "D:\\",
       "C:\\WINDOWS",
       ';',
       '\\',
       {"D:\\SARKAN.EXE"},
       "D:\\SARKAN.EXE"},
      {"a PATH entry with a final separator",
       "C:\\TOOLS",
       "C:\\UTIL\\;C:\\BIN",
       ';',
       '\\',
       {"C:\\UTIL\\SARKAN.EXE", "C:\\BIN\\SARKAN.EXE"},
       "C:\\UTIL\\SARKAN.EXE"},
      {"a drive alone, its current directory, skipped",
       "C:\\TOOLS",
       "D:;C:\\BIN",
       ';',
       '\\',
       {"D:SARKAN.EXE", "C:\\BIN\\SARKAN.EXE"},
       "C:\\BIN\\SARKAN.EXE"},
      {"empty and relative entries skipped",
       "C:\\TOOLS",
       ";.;UTIL;;C:\\BIN;",
       ';',
       '\\',
       {".\\SARKAN.EXE", "UTIL\\SARKAN.EXE", "SARKAN.EXE", "C:\\BIN\\SARKAN.EXE"},
       "C:\\BIN\\SARKAN.EXE"},
      {"Linux: program folder first",
       "/opt/kulmo",
       "/usr/local/bin:/usr/bin",
       ':',
       '/',
       {"/opt/kulmo/sarkan", "/usr/bin/sarkan"},
       "/opt/kulmo/sarkan"},
      {"Linux: installed in the root", "/", "/usr/bin", ':', '/', {"/sarkan"}, "/sarkan"},
      {"Linux: final separators, empty and relative entries",
       "/opt/kulmo/",
       ":.:bin::/usr/local/bin/:/usr/bin",
       ':',
       '/',
       {"sarkan", "./sarkan", "bin/sarkan", "/usr/local/bin/sarkan"},
       "/usr/local/bin/sarkan"},
      {"Linux: nowhere", "/opt/kulmo", "", ':', '/', {"sarkan"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The join and the search must be given the same list separator, or the list would be read as
    // one long entry.
    const std::string list = platform::ProgramSearchPathFrom(c.exeFolder, c.path, c.listSep);
    // The separator also picks the spelling of the program's name, so the files of a ':' case have
    // to be in lower case.
    const std::string file = c.listSep == ';' ? "SARKAN.EXE" : "sarkan";
    const auto isFile = [&](const std::string& p) { return c.files.count(p) > 0; };
    // The case with final separators, traced: "/opt/kulmo/" is joined to
    // "/opt/kulmo::.:bin::/usr/local/bin/:/usr/bin". The program folder holds no file, the empty
    // entries, "." and "bin" are skipped, and "/usr/local/bin/" gives the answer without a second
    // slash.
    EXPECT_EQ(platform::FindProgramIn(file, list, c.listSep, c.dirSep, isFile), c.expected);
  }
}

}  // namespace
