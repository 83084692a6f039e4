/*
 * Checks the parameters handed to explorer.exe and the search for a companion program from end to
 * end. ExplorerParameters is compared as finished text, with and without selecting the target. The
 * search chains two calls: ProgramSearchPathFrom makes a list from the program's folder and PATH,
 * and FindProgram walks that list, so both must agree on separators, roots and empty entries.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "util/km_util_path.h"

namespace {

TEST(KmUtilShell, ExplorerParameters) {
  struct Case {
    const char* target;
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
    EXPECT_EQ(km_util::ExplorerParameters(c.target, c.select), c.expected);
  }
}

// The companion search as the command runs it: the search path built from the program's folder
// and PATH, then the first folder that holds the program.
TEST(KmUtilShell, CompanionSearch) {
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
      {"PATH entries with and without a final separator, a drive alone",
       "C:\\TOOLS",
       "C:\\UTIL\\;D:;C:\\BIN",
       ';',
       '\\',
       {"D:SARKAN.EXE", "C:\\BIN\\SARKAN.EXE"},
       "D:SARKAN.EXE"},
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
    // The joined list must suit FindProgram as it stands. A program folder of / with PATH /usr/bin
    // gives /:/usr/bin, and the first path asked for must then be /sarkan, with one slash.
    const std::string list = km_util::ProgramSearchPathFrom(c.exeFolder, c.path, c.listSep);
    // The list separator also tells which platform a row is for, so the rows need no field for the
    // file name.
    const std::string file = c.listSep == ';' ? "SARKAN.EXE" : "sarkan";
    // Paths are compared as exact strings, so D:SARKAN.EXE and D:\SARKAN.EXE are different files
    // here. That pins down where the search adds a folder separator.
    const auto isFile = [&](const std::string& p) { return c.files.count(p) > 0; };
    EXPECT_EQ(km_util::FindProgram(file, list, c.listSep, c.dirSep, isFile), c.expected);
  }
}

}  // namespace
