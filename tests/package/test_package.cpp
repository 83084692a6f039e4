// What the package, the desktop and the program say about themselves agrees: one version and one
// release date everywhere, and debian/control builds with the Makefile's package list.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/km_main.h"

namespace {

const std::string kSource = KULMO_SOURCE_DIR;
const std::string kVersion = KULMO_VERSION;

// A file that cannot be opened is reported here under its name, but the test goes on with an empty
// text.
std::string Slurp(const std::string& relative) {
  std::ifstream in(kSource + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first match of `pattern`'s group 1 in the file, or "<none>".
std::string Find(const std::string& relative, const std::string& pattern) {
  // Held in a variable because the match keeps iterators into it; the group is copied out before
  // the text goes away.
  const std::string text = Slurp(relative);
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : "<none>";
}

struct Place {
  const char* file;
  const char* pattern;  // group 1 is the version
};

TEST(Version, EveryPlaceSaysTheProjectVersion) {
  // In the changelog the group ends at the first hyphen, which leaves out the Debian revision:
  // "kulmo (1.2.3-1)" gives 1.2.3.
  const Place places[] = {
      {"debian/changelog", R"re(^kulmo \(([^)-]+)-[^)]+\))re"},
      {"resources/example.kulmo.kulmo.metainfo.xml", R"re(<release version="([^"]+)")re"},
      {"resources/man/kulmo.1", R"re(\n\.TH KULMO 1 \S+ "Kulmo ([^"]+)")re"},
      {"resources/man/he/kulmo.1", R"re(\n\.TH KULMO 1 \S+ "Kulmo ([^"]+)")re"},
      {"help/readme.txt", R"re(^Kulmo, גרסה (\S+))re"},
  };
  for (const Place& p : places) EXPECT_EQ(Find(p.file, p.pattern), kVersion) << p.file;

  // The about box's first line.
  const std::string about = Tmainform::AboutText().section(u'\r', 0, 0).toStdString();
  // The blank in front makes the version start a word, so 1.2 is not found inside 11.2.
  EXPECT_NE(about.find(" " + kVersion), std::string::npos) << about;
}

// The changelog's date ("Thu, 24 Dec 2026 22:43:58 +0000") as YYYY-MM-DD.
std::string ChangelogDate() {
  static const std::map<std::string, std::string> kMonths = {
      {"Jan", "01"}, {"Feb", "02"}, {"Mar", "03"}, {"Apr", "04"}, {"May", "05"}, {"Jun", "06"},
      {"Jul", "07"}, {"Aug", "08"}, {"Sep", "09"}, {"Oct", "10"}, {"Nov", "11"}, {"Dec", "12"}};
  const std::string text = Slurp("debian/changelog");
  std::smatch m;
  if (!std::regex_search(text, m,
                         std::regex(R"re(\n -- [^\n]*>  \w{3}, (\d{1,2}) (\w{3}) (\d{4}) )re")))
    return "<none>";
  const auto month = kMonths.find(m[2].str());
  if (month == kMonths.end()) return "<bad month " + m[2].str() + ">";
  const std::string day = m[1].str();
  // "Thu, 3 Dec 2026" gives 2026-12-03: the groups are day, month and year, and a day of one digit
  // gets a leading zero.
  return m[3].str() + "-" + month->second + "-" + (day.size() == 1 ? "0" + day : day);
}

TEST(Version, TheReleaseDateAgrees) {
  const std::string date = ChangelogDate();
  ASSERT_EQ(date.size(), 10u) << date;
  EXPECT_EQ(Find("resources/example.kulmo.kulmo.metainfo.xml",
                 R"re(<release version="[^"]+" date="([^"]+)")re"),
            date);
  EXPECT_EQ(Find("resources/man/kulmo.1", R"re(\n\.TH KULMO 1 (\S+))re"), date);
  EXPECT_EQ(Find("resources/man/he/kulmo.1", R"re(\n\.TH KULMO 1 (\S+))re"), date);
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The package names of a relation field: versions, architectures and build profiles dropped;
// debhelper-compat is what the debhelper package provides.
std::vector<std::string> RelationNames(const std::string& field) {
  std::string plain;
  char closer = 0;  // inside a version, an architecture list or a profile until this one
  // For "a (>= 2), b [amd64] | c <!nocheck>" the names are a, b and c. Only the matching closer
  // ends a skipped part, so the > in ">= 2" has no effect. Commas and bars become blanks, which
  // makes each alternative a name of its own.
  for (const char c : field) {
    if (closer) {
      if (c == closer) closer = 0;
    } else if (c == '(' || c == '[' || c == '<') {
      closer = c == '(' ? ')' : c == '[' ? ']' : '>';
    } else {
      plain += c == ',' || c == '|' ? ' ' : c;
    }
  }
  std::vector<std::string> names = Words(plain);
  for (std::string& n : names)
    if (n == "debhelper-compat") n = "debhelper";
  return names;
}

// The Build-Depends field of debian/control, continuation lines joined, comments left out.
std::string BuildDepends() {
  std::istringstream in(Slurp("debian/control"));
  std::string field;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    // Skipped before anything else, so a comment between continuation lines does not end the
    // field.
    if (line.starts_with("#")) continue;
    if (line.starts_with("Build-Depends:")) {
      inside = true;
      field += line.substr(line.find(':') + 1);
    } else if (inside && (line.starts_with(" ") || line.starts_with("\t"))) {
      // The leading blank is kept and separates the last name of one line from the first of the
      // next.
      field += line;
    } else {
      inside = false;
    }
  }
  return field;
}

std::string MakePackages() {
  // Both quiet options keep make's own messages out of the output, as every word in it is taken
  // for a package name.
  const std::string command =
      "make -s --no-print-directory -C '" + kSource + "' print-packages BUILD=/nonexistent";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), int(buffer.size()), pipe)) out += buffer.data();
    // pclose returns the wait status, which is 0 only if the command ended normally with exit code
    // 0.
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  return out;
}

TEST(Packages, ControlBuildsWithTheMakefilesList) {
  const std::vector<std::string> make = Words(MakePackages());
  const std::vector<std::string> control = RelationNames(BuildDepends());
  // Two empty lists would agree with each other, so a failed command or a field that was not found
  // must stop the test here.
  ASSERT_FALSE(make.empty());
  ASSERT_FALSE(control.empty());
  const std::set<std::string> inMake(make.begin(), make.end());
  const std::set<std::string> inControl(control.begin(), control.end());
  // A set drops repeats, so it is smaller than its list when a name occurs twice: a, b, b gives 2
  // against 3.
  EXPECT_EQ(inMake.size(), make.size()) << "a package is named twice in the Makefile";
  EXPECT_EQ(inControl.size(), control.size()) << "a package is named twice in debian/control";
  for (const std::string& p : inMake)
    EXPECT_TRUE(inControl.count(p)) << p << " is not in debian/control";
  for (const std::string& p : inControl)
    EXPECT_TRUE(inMake.count(p)) << p << " is not in the Makefile";
}

}  // namespace
