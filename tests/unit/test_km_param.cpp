/*
 * Checks the way from a command line to the actions taken at start. SplitWindowsCommandLine cuts a
 * raw line into arguments, ParseArguments turns arguments into a CommandLine, and PlanApplication
 * turns that into an ordered list of steps. Each stage is tested alone with its own table, and
 * files are looked up in a set of names, so nothing on disk is touched.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/km_param.h"

namespace km_param {

// Found by argument-dependent lookup, so it must stay in this namespace; GoogleTest then shows the
// fields of a CommandLine when a comparison fails.
void PrintTo(const CommandLine& c, std::ostream* os) {
  *os << "{H=" << c.hebrew << " E=" << c.english << " W=" << c.wrap << " MIN=" << c.minimize
      << " MAX=" << c.maximize << " sel=" << c.selStart << "_" << c.selLength << " file=\""
      << c.fileName << "\" T-=" << c.hideToolbar << " TB=" << c.raisedButtons
      << " none=" << c.noArguments << "}";
}

void PrintTo(Step s, std::ostream* os) {
  // Indexed by the value of the enumerator, so the names must keep the order of Step, and a new
  // step needs its name at the same place.
  static const char* const kNames[] = {"RTL", "Open", "LTR", "Wrap", "Sel", "Top", "Max", "Min"};
  *os << kNames[static_cast<int>(s)];
}

namespace {

struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  std::set<std::string> existing;  // files the fake file system holds, exact names
  // True tests and stores a file name as typed; false first puts its Latin letters in upper case,
  // for the test as well as for the result.
  bool keepTyped;
  // Compared as a whole: members not named in a row keep their defaults, so the row also demands
  // that no other option was set.
  CommandLine expected;
};

TEST(KmParam, ParseArguments) {
  // An invalid /SEL: changes neither number, so 3_4 survives the bad values after it. Numbers
  // above INT_MAX become INT_MAX: 2147483648 is one too many, and 18446744073709551617 would be 1
  // if it wrapped in 64 bits. noArguments is for an empty list only; a missing file alone leaves
  // it false.
  const std::vector<ParseCase> cases = {
      {"no arguments", {}, {}, true, {.noArguments = true}},
      {"every flag, upper case",
       {"/H", "/E", "/W", "/MIN", "/MAX", "/T-", "/TB"},
       {},
       true,
       {.hebrew = true,
        .english = true,
        .wrap = true,
        .minimize = true,
        .maximize = true,
        .hideToolbar = true,
        .raisedButtons = true}},
      {"every flag, lower and mixed case",
       {"/h", "/e", "/w", "/Min", "/mAX", "/t-", "/tb"},
       {},
       true,
       {.hebrew = true,
        .english = true,
        .wrap = true,
        .minimize = true,
        .maximize = true,
        .hideToolbar = true,
        .raisedButtons = true}},
      {"repeated option", {"/w", "/W"}, {}, true, {.wrap = true}},
      {"options are exact words", {"/HE", "/MINI", "/T", "/SEL", "H", "-H"}, {}, true, {}},
      {"lower-case /sel:", {"/sel:10_5"}, {}, true, {.selStart = 10, .selLength = 5}},
      {"zero length", {"/SEL:10_0"}, {}, true, {.selStart = 10, .selLength = 0}},
      {"leading zeros", {"/SEL:007_0010"}, {}, true, {.selStart = 7, .selLength = 10}},
      {"later /SEL: replaces", {"/SEL:1_2", "/SEL:3_4"}, {}, true, {.selStart = 3, .selLength = 4}},
      {"invalid /SEL: values keep the earlier ones",
       {"/SEL:3_4", "/SEL:10", "/SEL:x_1", "/SEL:1_y", "/SEL:-1_2", "/SEL:1_-2", "/SEL:_5",
        "/SEL:5_", "/SEL:1_2_3", "/SEL: 1_2", "/SEL:1.5_2", "/SEL:+1_2", "/SEL:"},
       {},
       true,
       {.selStart = 3, .selLength = 4}},
      {"/SEL: without _ alone", {"/SEL:10"}, {}, true, {}},
      {"huge numbers saturate",
       {"/SEL:99999999999999999999_2147483648"},
       {},
       true,
       {.selStart = INT_MAX, .selLength = INT_MAX}},
      {"2^64 + 1 does not wrap to 1",
       {"/SEL:18446744073709551617_2147483647"},
       {},
       true,
       {.selStart = INT_MAX, .selLength = INT_MAX}},
      {"/SEL: wins over a file of that name",
       {"/sel:1_2"},
       {"/sel:1_2", "/SEL:1_2"},
       true,
       {.selStart = 1, .selLength = 2}},
      {"existing file kept as typed",
       {"notes.txt"},
       {"notes.txt"},
       true,
       {.fileName = "notes.txt"}},
      {"typed name tested, not the upper-cased one", {"notes.txt"}, {"NOTES.TXT"}, true, {}},
      {"upper-cased name tested and kept",
       {"notes.txt"},
       {"NOTES.TXT"},
       false,
       {.fileName = "NOTES.TXT"}},
      {"upper-casing touches Latin letters only",
       {"d\xE0\xE9r/a\xC3\xA9.txt"},
       {"D\xE0\xE9R/A\xC3\xA9.TXT"},
       false,
       {.fileName = "D\xE0\xE9R/A\xC3\xA9.TXT"}},
      {"relative path, not expanded",
       {"docs/a.txt"},
       {"docs/a.txt"},
       true,
       {.fileName = "docs/a.txt"}},
      {"last existing file wins",
       {"a.txt", "b.txt"},
       {"a.txt", "b.txt"},
       true,
       {.fileName = "b.txt"}},
      {"missing file after an existing one",
       {"a.txt", "gone.txt"},
       {"a.txt"},
       true,
       {.fileName = "a.txt"}},
      {"missing file: arguments still present", {"gone.txt"}, {}, true, {}},
      {"empty argument", {""}, {""}, true, {}},
      {"options win over files of the same name",
       {"/h", "/E"},
       {"/h", "/E"},
       true,
       {.hebrew = true, .english = true}},
      {"mixed order",
       {"/max", "a.txt", "/sel:2_3", "/e", "/min"},
       {"a.txt"},
       true,
       {.english = true,
        .minimize = true,
        .maximize = true,
        .selStart = 2,
        .selLength = 3,
        .fileName = "a.txt"}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The lookup is exact in case, so it shows which spelling ParseArguments asks for: "notes.txt"
    // finds "NOTES.TXT" only when keepTyped is false.
    const auto isFile = [&](const std::string& n) { return c.existing.count(n) > 0; };
    EXPECT_EQ(ParseArguments(c.args, isFile, c.keepTyped), c.expected);
  }
}

// The program's name comes back as the first element. ParseArguments takes only an empty list as
// no arguments, so the name must not be passed on to it.
TEST(KmParam, SplitWindowsCommandLine) {
  struct Case {
    std::string line;
    std::vector<std::string> expected;
  };
  // Control bytes such as 0x01 and 0x1F separate like blanks. Quotes are dropped and only switch
  // separating off and on, so a"b c"d is the one argument ab cd, and an empty pair still gives an
  // argument. Bytes above 127 need an unsigned comparison: as signed char they are negative and
  // would count as below the blank. The literal with \x01 is broken up because d and e are hex
  // digits.
  const std::vector<Case> cases = {
      {"", {}},
      {" \t\r\n", {}},
      {"KULMO.EXE", {"KULMO.EXE"}},
      {"  KULMO.EXE  /W   a.txt ", {"KULMO.EXE", "/W", "a.txt"}},
      {"a\tb\nc\x01"
       "d\x1f"
       "e",
       {"a", "b", "c", "d", "e"}},
      {"x \"C:\\My Docs\\a b.txt\" /E", {"x", "C:\\My Docs\\a b.txt", "/E"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"\"open to the end  ", {"open to the end  "}},
      {"x\"", {"x"}},
      {"C:\\DIR\\\" b", {"C:\\DIR\\ b"}},  // backslash does not escape the quote
      {"\xE0\xE1\xA0 \xFF\x80", {"\xE0\xE1\xA0", "\xFF\x80"}},  // bytes above 127 are text
      {"\x7F!", {"\x7F!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitWindowsCommandLine(c.line), c.expected);
  }
}

TEST(KmParam, PlanApplication) {
  using enum Step;
  struct Case {
    const char* name;
    CommandLine in;
    // The order counts as well as the content, since the steps are compared as a sequence.
    std::vector<Step> expected;
  };
  // The order is open, direction, wrap, selection or top, maximize, minimize. Without a file or a
  // direction flag the direction is right-to-left; with a file and no flag there is no direction
  // step. The length alone decides between SetSelection and GoToTop: start 0 with length 5
  // selects, start 10 with length 0 goes to the top.
  const std::vector<Case> cases = {
      {"no arguments", {.noArguments = true}, {SetDirectionRightToLeft}},
      {"no arguments wins over everything",
       {.english = true,
        .wrap = true,
        .maximize = true,
        .selLength = 3,
        .fileName = "a",
        .noArguments = true},
       {SetDirectionRightToLeft}},
      {"only ignored arguments", {}, {SetDirectionRightToLeft, GoToTop}},
      {"toolbar flags are not steps",
       {.hideToolbar = true, .raisedButtons = true},
       {SetDirectionRightToLeft, GoToTop}},
      {"file", {.fileName = "a.txt"}, {OpenDocument, GoToTop}},
      {"/H", {.hebrew = true}, {SetDirectionRightToLeft, GoToTop}},
      {"/E", {.english = true}, {SetDirectionLeftToRight, GoToTop}},
      {"/H /E: left-to-right last",
       {.hebrew = true, .english = true},
       {SetDirectionRightToLeft, SetDirectionLeftToRight, GoToTop}},
      {"file /E: after the detection",
       {.english = true, .fileName = "a.txt"},
       {OpenDocument, SetDirectionLeftToRight, GoToTop}},
      {"file /H",
       {.hebrew = true, .fileName = "a.txt"},
       {OpenDocument, SetDirectionRightToLeft, GoToTop}},
      {"/W", {.wrap = true}, {SetDirectionRightToLeft, ToggleWrap, GoToTop}},
      {"selection", {.selStart = 10, .selLength = 5}, {SetDirectionRightToLeft, SetSelection}},
      {"selection at offset 0", {.selLength = 5}, {SetDirectionRightToLeft, SetSelection}},
      {"zero length goes to top", {.selStart = 10}, {SetDirectionRightToLeft, GoToTop}},
      {"/MAX /MIN",
       {.minimize = true, .maximize = true},
       {SetDirectionRightToLeft, GoToTop, Maximize, Minimize}},
      {"everything",
       {.hebrew = true,
        .english = true,
        .wrap = true,
        .minimize = true,
        .maximize = true,
        .selStart = 1,
        .selLength = 2,
        .fileName = "a.txt"},
       {OpenDocument, SetDirectionRightToLeft, SetDirectionLeftToRight, ToggleWrap, SetSelection,
        Maximize, Minimize}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlanApplication(c.in), c.expected);
  }
}

}  // namespace
}  // namespace km_param
