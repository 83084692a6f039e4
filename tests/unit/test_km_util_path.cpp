/*
 * Checks how the search list for a program is built and then walked, without touching a disk:
 * FindProgram asks a predicate whether a path is a file, and here the predicate looks the path up
 * in a set of strings. ProgramSearchPathFrom puts a folder in front of PATH, and FindProgram
 * returns the first path the predicate accepts, or an empty string. The list and folder separators
 * are arguments, so the Windows and the Linux rules both run on any platform. Each test is a
 * table, and a new rule needs a new row.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "util/km_util_path.h"

namespace {

TEST(KmUtilPath, ProgramSearchPathFrom) {
  struct Case {
    const char* folder;
    std::string path;
    char sep;
    std::string expected;
  };
  // 303 characters, so that a length limit or a cut in the joining would show in the comparison.
  const std::string longPath = "C:\\" + std::string(300, 'P');
  // Final separators come off the folder, but a root keeps one: C:/TOOLS/ gives C:/TOOLS, while //
  // gives a single slash. The list separator picks the rule: with ';' both slashes count, with ':'
  // just '/'. It follows the folder even when PATH is empty, and empty entries inside PATH pass
  // through, so /opt/kulmo and ::/bin: give /opt/kulmo:::/bin: here.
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
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(km_util::ProgramSearchPathFrom(c.folder, c.path, c.sep), c.expected);
  }
}

TEST(KmUtilPath, FindProgram) {
  struct Case {
    const char* name;
    std::string file;
    std::string list;
    char listSep;
    char dirSep;
    std::set<std::string> files;
    std::string expected;
  };
  // The two parts are joined with nothing between them, so kWordPadFolders has to end in its own
  // ';'. Without it, its last folder and C:\TOOLS would become one entry.
  const std::string wordPadList = std::string(km_util::kWordPadFolders) +
                                  km_util::ProgramSearchPathFrom("C:\\TOOLS", "C:\\WINDOWS", ';');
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
      {"drive alone", "SARKAN.EXE", "D:", ';', '\\', {"D:SARKAN.EXE"}, "D:SARKAN.EXE"},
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
    // Records each path the search asks about, including those that do not exist, which the
    // returned path alone can't show.
    std::vector<std::string> asked;
    const auto isFile = [&](const std::string& p) {
      asked.push_back(p);
      return c.files.count(p) > 0;
    };
    EXPECT_EQ(km_util::FindProgram(c.file, c.list, c.listSep, c.dirSep, isFile), c.expected);
    // Checked in each case, also where the set lacks the bare name: asking for it would mean
    // looking in the current directory even if the result came out right.
    for (const std::string& p : asked) EXPECT_NE(p, c.file) << "bare name tried";
  }
}

}  // namespace
