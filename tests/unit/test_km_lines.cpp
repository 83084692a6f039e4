// The line-list conversions of km_cnvrt (lines of any length) and the letter counts of km_detect.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "hebrew/km_cnvrt.h"
#include "hebrew/km_detect.h"

namespace {

using namespace km_cnvrt;
using km_detect::Language;

using Routine = LineBuf (*)(const LineBuf&) noexcept;

struct Conversion {
  LineConversion conversion;
  Routine routine;
};
constexpr Conversion kConversions[] = {
    {LineConversion::ReverseHebrew, ReverseHebrewLine},
    {LineConversion::DosToWinRTL, DosToWinRTL},
    {LineConversion::DosToWinLTR, DosToWinLTR},
    {LineConversion::WinToDos, WinToDos},
};

std::string Line(Routine routine, std::string_view line) {
  return std::string(routine(LineBuf::FromBytes(line)).View());
}

// One line through the line-list conversion, without the CR LF it gets.
std::string Whole(LineConversion conversion, std::string_view line) {
  std::string out = ConvertLines(std::string(line) + "\r\n", conversion);
  EXPECT_TRUE(out.ends_with("\r\n"));
  out.resize(out.size() - 2);
  return out;
}

std::string RandomLine(std::mt19937& rng, std::size_t maxLength) {
  static constexpr std::string_view picks = "abcXYZ019 .,!?()[]{}<>-";
  std::string s(std::uniform_int_distribution<std::size_t>(0, maxLength)(rng), ' ');
  for (char& c : s) {
    switch (rng() % 4) {
      case 0:
        c = static_cast<char>(0xE0 + rng() % 27);
        break;
      case 1:
        c = static_cast<char>(0x80 + rng() % 27);
        break;
      case 2:
        c = static_cast<char>(rng());
        break;
      default:
        c = picks[rng() % picks.size()];
    }
  }
  // No line break inside a line.
  for (char& c : s)
    if (c == '\r' || c == '\n') c = '.';
  return s;
}

TEST(KmLines, UpTo255BytesTheLineRoutinesResults) {
  std::mt19937 rng(862);
  for (int i = 0; i < 3000; ++i) {
    const std::string line = RandomLine(rng, 255);
    for (const Conversion& c : kConversions)
      ASSERT_EQ(Whole(c.conversion, line), Line(c.routine, line)) << int(c.conversion);
  }
}

// A long line split at a byte that bounds every run on both sides converts as its two parts:
// a Hebrew letter for the routines that read right to left, a Latin letter for DosToWinLTR.
TEST(KmLines, LongLinesConvertWhole) {
  std::mt19937 rng(1255);
  for (int i = 0; i < 1000; ++i) {
    const std::string a = RandomLine(rng, 255), b = RandomLine(rng, 255);
    SCOPED_TRACE(i);
    const std::string dosLetter = "\x85", winLetter = "\xE5";
    ASSERT_EQ(Whole(LineConversion::DosToWinRTL, a + dosLetter + b),
              Line(DosToWinRTL, b) + winLetter + Line(DosToWinRTL, a));
    ASSERT_EQ(Whole(LineConversion::ReverseHebrew, a + winLetter + b),
              Line(ReverseHebrewLine, b) + winLetter + Line(ReverseHebrewLine, a));
    ASSERT_EQ(Whole(LineConversion::DosToWinLTR, a + "q" + b),
              Line(DosToWinLTR, a) + "q" + Line(DosToWinLTR, b));
    // The reversed, translated parts, padded to 78 columns only when the whole is shorter.
    auto reversedDos = [](const std::string& x) {
      return Line(WinToDos, x).substr(Line(WinToDos, x).size() - x.size());
    };
    const std::string whole = a + winLetter + b;
    ASSERT_EQ(Whole(LineConversion::WinToDos, whole),
              std::string(whole.size() < 78 ? 78 - whole.size() : 0, ' ') + reversedDos(b) +
                  dosLetter + reversedDos(a));
  }
  const std::string long300(300, 'x');
  for (const Conversion& c : kConversions)
    EXPECT_EQ(Whole(c.conversion, long300), long300) << int(c.conversion);
}

// Past a few MiB the text is converted in parts, side by side: the result is still each line
// converted in order, whatever the breaks at the ends of the parts.
TEST(KmLines, ALargeTextConvertsAsItsLinesOneByOne) {
  std::mt19937 rng(20);
  std::string text;
  std::vector<std::string> lines;
  while (text.size() < 9'000'000) {
    // Not empty: a CR, no line and an LF would be one CR LF.
    lines.push_back("y" + RandomLine(rng, 300));
    const unsigned r = rng() % 8;
    text += lines.back() + (r < 5 ? "\r\n" : r < 7 ? "\n" : "\r");
  }
  lines.push_back("x");  // the last line without a break
  text += lines.back();
  for (const Conversion& c : kConversions) {
    std::string expected;
    for (const std::string& line : lines) expected += Whole(c.conversion, line) + "\r\n";
    SCOPED_TRACE(static_cast<int>(c.conversion));
    ASSERT_EQ(ConvertedLinesSize(text, c.conversion), expected.size());
    ASSERT_TRUE(ConvertLines(text, c.conversion) == expected);
  }
}

TEST(KmLines, LinesEndAsTheEditorSplitsThem) {
  struct Case {
    const char* what;
    std::string text;
    std::string converted;  // through DosToWinLTR: {80} becomes {E0}
  };
  const Case cases[] = {
      {"empty text", "", ""},
      {"one line without a break", "a\x80", "a\xE0\r\n"},
      {"a final break ends the last line", "a\r\n", "a\r\n"},
      {"CR LF, lone LF, lone CR", "a\r\nb\nc\rd", "a\r\nb\r\nc\r\nd\r\n"},
      {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb\r\n"},
      {"empty lines", "\r\n\r\n", "\r\n\r\n"},
      {"a lone CR last", "a\r", "a\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ConvertLines(c.text, LineConversion::DosToWinLTR), c.converted);
    EXPECT_EQ(ConvertedLinesSize(c.text, LineConversion::DosToWinLTR), c.converted.size());
  }
  EXPECT_EQ(ConvertLines("ab\nc", LineConversion::WinToDos),
            std::string(76, ' ') + "ab\r\n" + std::string(77, ' ') + "c\r\n");
  EXPECT_EQ(ConvertedLinesSize("ab\nc", LineConversion::WinToDos), 2 * 80u);
}

TEST(KmDetect, CountsAndDecision) {
  std::string fortyNineHebrew;
  for (int i = 0; i < 49; ++i) fortyNineHebrew += "\xE0\r\n";
  const std::string fiftyDos(50, '\x80');
  struct Case {
    const char* what;
    std::string text;
    std::size_t latin, dos, windows;
    Language language;
  };
  const Case cases[] = {
      {"empty", "", 0, 0, 0, Language::WindowsHebrew},
      {"digits and punctuation", "123, 456!\r\n", 0, 0, 0, Language::WindowsHebrew},
      {"byte ranges at their edges", "AZaz@[`{\x7F\x80\x9A\x9B\xDF\xE0\xFA\xFB", 4, 2, 2,
       Language::English},
      {"5 Latin", "abcde", 5, 0, 0, Language::English},
      {"2 Latin, 2 Hebrew", "ab\xE0\xE1", 2, 0, 2, Language::WindowsHebrew},
      {"2 Latin, 1 Hebrew", "ab\xE0", 2, 0, 1, Language::English},
      {"one typographic quote", "Many Latin \x93", 9, 1, 0, Language::DosHebrew},
      {"equal DOS and Windows letters",
       "\x80\xE0"
       "abc",
       3, 1, 1, Language::English},
      // Line 50 is sampled, line 51 is not, whichever break ends the lines before.
      {"DOS letters on line 50", fortyNineHebrew + fiftyDos, 0, 50, 49, Language::DosHebrew},
      {"DOS letters on line 51", fortyNineHebrew + "\xE0\n" + fiftyDos, 0, 0, 50,
       Language::WindowsHebrew},
      {"lone CR breaks", std::string(60, '\r') + "\xE0", 0, 0, 0, Language::WindowsHebrew},
      {"a line of hundreds of thousands of letters",
       std::string(200003, '\xE0') + std::string(70001, 'a') + std::string(131071, '\x80'), 70001,
       131071, 200003, Language::WindowsHebrew},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const km_detect::LetterCounts n = km_detect::CountSample(c.text);
    EXPECT_EQ(n.latin, c.latin);
    EXPECT_EQ(n.dos, c.dos);
    EXPECT_EQ(n.windows, c.windows);
    EXPECT_EQ(km_detect::Decide(n), c.language);
  }
  // Text that cannot be DOS Hebrew falls to the other two.
  EXPECT_EQ(km_detect::Decide({9, 1, 0}, false), Language::English);
  EXPECT_EQ(km_detect::Decide({0, 3, 1}, false), Language::WindowsHebrew);
}

}  // namespace
