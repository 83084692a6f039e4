// Buffer search of km_find: FindInBuffer's cases, SameText, and Replace all worked out in one pass
// against the loop of replace and search on.

#include "find/km_find.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace {

using namespace km_find;
using platform::frDown;
using platform::frMatchCase;
using platform::frWholeWord;
using platform::TFindOptions;

// Windows-1255: alef, bet; a Hebrew point (a word break); the upper-case partner of alef in
// Latin-1, which is no letter here.
#define ALEF "\xE0"
// Macros rather than constants, so that they join neighbouring literals. Each escape is converted
// before the joining, so text after a letter cannot run into its hex digits.
#define BET "\xE1"
#define QAMATS "\xC8"
#define LATIN_A_GRAVE "\xC0"

// Up is the absence of frDown, so kUp | kWord has the same value as kWord.
constexpr TFindOptions kUp = 0;
constexpr TFindOptions kWord = frWholeWord;

// Offsets are in bytes. A selection of length 0 is a caret, and expected is the start of the match
// in text or kNotFound.
struct FindCase {
  const char* name;
  std::string_view text;
  std::ptrdiff_t selStart, selLength;
  std::string_view pattern;
  TFindOptions options;
  std::ptrdiff_t expected;
};

// A downward search starts at selStart + selLength: in "aaaa" with 0+2 selected, "aa" is found at
// 2. An upward match must end at or before selStart: with the caret at 2, "abc" does not fit. The
// whole-word rows also fix the edge cases: going down, the word at the caret is passed over, but
// the last place where the pattern fits is taken even inside a word, so "xabc" gives 1.
TEST(FindInBuffer, Cases) {
  const FindCase cases[] = {
      {"empty text", "", 0, 0, "a", frDown, kNotFound},
      {"a match at the caret", "xabc", 1, 0, "abc", frDown, 1},
      {"after the selection: first", "aaaa", 0, 0, "aa", frDown, 0},
      {"after the selection: second", "aaaa", 0, 2, "aa", frDown, 2},
      {"after the selection: none left", "aaaa", 2, 2, "aa", frDown, kNotFound},
      {"down: longer than the rest", "abcd", 3, 0, "cd", frDown, kNotFound},
      {"down: longer than the text", "ab", 0, 0, "abc", frDown, kNotFound},
      {"down: ends at the end", "xxabc", 0, 0, "abc", frDown, 2},
      {"down: selection past the end", "abc", 5, 0, "a", frDown, kNotFound},
      {"up: ends at the caret", "abc", 3, 0, "abc", kUp, 0},
      {"up: would end after the caret", "abc", 2, 0, "abc", kUp, kNotFound},
      {"up: before the selection", "abc abc abc", 4, 3, "abc", kUp, 0},
      {"up: starts at the start", "abcxx", 5, 0, "abc", kUp, 0},
      {"up: longer than what lies before", "ab", 2, 0, "abc", kUp, kNotFound},
      {"up: the nearest first", "ab ab ab", 8, 0, "ab", kUp, 6},
      {"up: a caret past the end is the end", "abc", 9, 0, "abc", kUp, 0},
      {"case ignored: upper", "xABC", 0, 0, "abc", frDown, 1},
      {"case ignored: mixed", "xaBc", 0, 0, "AbC", frDown, 1},
      {"match case: other case", "xABC aBc", 0, 0, "abc", frDown | frMatchCase, kNotFound},
      {"match case: same case", "xABC abc", 0, 0, "abc", frDown | frMatchCase, 5},
      {"Hebrew matches itself", "x" ALEF BET, 0, 0, ALEF BET, frDown, 1},
      {"Hebrew has no case", LATIN_A_GRAVE " " ALEF, 0, 0, ALEF, frDown, 2},
      {"Hebrew has no case, up", ALEF " x", 3, 0, LATIN_A_GRAVE, kUp, kNotFound},
      {"word: the caret's word is passed over", "abc abc", 0, 0, "abc", frDown | kWord, 4},
      {"word: Hebrew joins the word", "x abc" ALEF " y abc", 0, 0, "abc", frDown | kWord, 9},
      {"word: a digit joins the word", "x abc1 abc", 0, 0, "abc", frDown | kWord, 7},
      {"word: a Hebrew point breaks it", " abc" QAMATS "x", 0, 0, "abc", frDown | kWord, 1},
      {"word: not inside a word", " xabc abc", 0, 0, "abc", frDown | kWord, 6},
      {"word: match case too", " ABC abc", 0, 0, "abc", frDown | kWord | frMatchCase, 5},
      {"word: the last candidate, down", "xabc", 0, 0, "abc", frDown | kWord, 1},
      {"word: the only candidate, down", "abc", 0, 0, "abc", frDown | kWord, 0},
      {"word: at 0 upward, whatever follows", "abcx", 4, 0, "abc", kUp | kWord, 0},
      {"word: up, passes a longer word", "abc abcd", 8, 0, "abc", kUp | kWord, 0},
      {"word: up, Hebrew word", ALEF BET " " ALEF BET ALEF, 6, 0, ALEF BET, kUp | kWord, 0},
      {"word: up, from inside a word", "ab abx", 5, 0, "ab", kUp | kWord, 0},
      {"word: up, leading blank, no match", " abc def", 8, 0, "zz", kUp | kWord, kNotFound},
      {"word: up, leading line break", "\r\nab cd", 7, 0, "ab", kUp | kWord, 2},
      {"word: up, leading line break, none", "\r\nab cd", 7, 0, "zz", kUp | kWord, kNotFound},
      {"word: up, only breaks", "  ", 2, 0, "z", kUp | kWord, kNotFound},
      // The text ends before the 'c': the byte after "ab" is the end, a word break, and the
      // byte stored after the text is never read.
      {"word: the end is a break", std::string_view("x abc", 4), 4, 0, "ab", kUp | kWord, 2},
  };
  for (const FindCase& c : cases)
    EXPECT_EQ(FindInBuffer(c.text, c.selStart, c.selLength, c.pattern, c.options), c.expected)
        << c.name;
}

TEST(SameText, IgnoresLatinCaseOnly) {
  EXPECT_TRUE(SameText("abc", "ABC"));
  EXPECT_TRUE(SameText("aB1 " ALEF, "Ab1 " ALEF));
  EXPECT_TRUE(SameText("", ""));
  EXPECT_FALSE(SameText("abc", "abcd"));
  // 0xE0 and 0xC0 differ only in bit 0x20, the bit that separates ASCII cases, so folding that bit
  // in every byte would wrongly make them equal.
  EXPECT_FALSE(SameText(ALEF, LATIN_A_GRAVE));
  EXPECT_FALSE(SameText("a", "b"));
}

// ---------------------------------------------------------------------------------------------
// Replace all: the loop of replace and search on, as the commands run it on an editor.

struct Editor {
  std::string text;
  std::ptrdiff_t selStart = 0, selLength = 0;

  // Selects the match so that ReplaceSelection can act on it. On failure the selection stays as it
  // was, which ExpectOnePassAsLoop checks when nothing was replaced.
  bool Find(std::string_view pattern, TFindOptions options) {
    // Tested on each call, since deletions can empty the text in the middle of the loop.
    if (pattern.empty() || text.empty()) return false;
    const std::ptrdiff_t at = FindInBuffer(text, selStart, selLength, pattern, options);
    if (at == kNotFound) return false;
    selStart = at;
    selLength = static_cast<std::ptrdiff_t>(pattern.size());
    return true;
  }
  void ReplaceSelection(std::string_view replacement) {
    text.replace(selStart, selLength, replacement);
    // The caret goes behind the inserted text, so a downward search never sees it again. Without
    // this, replacing "a" with "aa" would not end.
    selStart += static_cast<std::ptrdiff_t>(replacement.size());
    selLength = 0;
  }
  // The selection is compared by SameText alone, so it is replaced in either case and inside a
  // word, whatever the options say. Only the searches that follow obey them.
  void ReplaceAll(std::string_view pattern, std::string_view replacement, TFindOptions options) {
    if (SameText(std::string_view(text).substr(selStart, selLength), pattern))
      ReplaceSelection(replacement);
    // Needs frDown in options: an upward search would find the text just inserted before the
    // caret, and replacing "a" with "a" would go on for ever.
    for (bool found = Find(pattern, options); found; found = Find(pattern, options))
      ReplaceSelection(replacement);
  }
};

// A failed ASSERT leaves only this helper, so the calling test goes on with its next round.
void ExpectOnePassAsLoop(const Editor& before, const std::string& pattern,
                         const std::string& replacement, TFindOptions options) {
  Editor loop = before;
  loop.ReplaceAll(pattern, replacement, options);
  const ReplaceAllResult r = ReplaceAllInBuffer(before.text, before.selStart, before.selLength,
                                                pattern, replacement, options);
  std::string onePass = before.text;
  // The result is one splice: r.text takes the place of bytes begin to end of the old text,
  // including the unchanged bytes between matches.
  onePass.replace(r.begin, r.end - r.begin, r.text);
  // The count that comes before the result is built agrees with it.
  const ReplaceAllCount counted = CountReplaceAll(before.text, before.selStart, before.selLength,
                                                  pattern, replacement.size(), options);
  ASSERT_EQ(counted.count, r.count);
  ASSERT_EQ(counted.begin, r.begin);
  ASSERT_EQ(counted.end, r.end);
  // The counted length is that of the whole text after replacing, not that of r.text.
  ASSERT_EQ(counted.length, static_cast<std::ptrdiff_t>(onePass.size()));
  const auto caret = r.count ? r.begin + static_cast<std::ptrdiff_t>(r.text.size()) : -1;
  ASSERT_EQ(onePass, loop.text) << "text \"" << before.text << "\" selection " << before.selStart
                                << "+" << before.selLength << " pattern \"" << pattern
                                << "\" replacement \"" << replacement << "\" options " << options;
  if (r.count)
    ASSERT_EQ(caret, loop.selStart) << "the caret after the last replacement";
  else
    ASSERT_EQ(loop.selStart, before.selStart) << "nothing replaced: the selection stays";
}

TEST(ReplaceAllInBuffer, OnePassGivesTheLoopsResult) {
  // A small stock of pieces makes matches frequent, while the Hebrew letters, digit, point and
  // breaks vary what stands next to them for the whole-word options.
  const std::string_view pieces[] = {"a", "A", "b", "ab", "Ab",   ALEF,   BET,  ALEF BET,
                                     "1", " ", " ", ".",  QAMATS, "\r\n", "aa", "ba"};
  const std::string_view patterns[] = {"a",  "A",      "ab",     "aa", "b a",
                                       ALEF, ALEF BET, "a" ALEF, "1",  " "};
  // The fixed seed repeats the same rounds on every run with the same standard library; the
  // distribution's algorithm may differ between libraries.
  std::mt19937 random(1255);
  // Gives 0 to n - 1, so n must be at least 1: for 0 the upper bound would wrap round. Hence the +
  // 1 where a length is passed.
  auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  // Each set has frDown, without which the loop in Editor::ReplaceAll need not end.
  const TFindOptions optionSets[] = {frDown, frDown | frMatchCase, frDown | frWholeWord,
                                     frDown | frWholeWord | frMatchCase};
  for (int round = 0; round < 3000; ++round) {
    Editor before;
    for (std::size_t n = pick(25); n > 0; --n) before.text += pieces[pick(std::size(pieces))];
    const auto length = static_cast<std::ptrdiff_t>(before.text.size());
    before.selStart = static_cast<std::ptrdiff_t>(pick(static_cast<std::size_t>(length) + 1));
    // Keeps the selection inside the text: with length 10 and selStart 7, pick(4) gives 0 to 3.
    before.selLength =
        static_cast<std::ptrdiff_t>(pick(static_cast<std::size_t>(length - before.selStart) + 1));
    if (pick(4) == 0) before.selLength = 0;
    const std::string pattern(patterns[pick(std::size(patterns))]);
    std::string replacement;
    // Two of the four kinds contain the pattern itself, so a pass that searched its own insertions
    // would differ from the loop.
    switch (pick(4)) {
      case 0:
        break;  // deletes
      case 1:
        replacement = pattern + pattern;
        break;
      case 2:
        replacement = "x" + pattern;
        break;
      default:
        replacement = pieces[pick(std::size(pieces))];
        break;
    }
    ExpectOnePassAsLoop(before, pattern, replacement, optionSets[pick(std::size(optionSets))]);
  }
}

TEST(ReplaceAllInBuffer, FromTheMiddleAndWithTheFindTextInside) {
  // The matches from the caret onward; the inserted text is passed over.
  ReplaceAllResult r = ReplaceAllInBuffer("a a|a a", 3, 0, "a", "aa", frDown);
  EXPECT_EQ(r.count, 2u);
  // The matches from offset 3 on are at 4 and 6, so the range is 4 to 7, and the blank at 5 is
  // copied into r.text between the two replacements.
  EXPECT_EQ(r.begin, 4);
  EXPECT_EQ(r.end, 7);
  EXPECT_EQ(r.text, "aa aa");
  // The selection itself when it is the find text, also in another case.
  r = ReplaceAllInBuffer("xAx", 1, 1, "a", "", frDown | frMatchCase);
  EXPECT_EQ(r.count, 1u);
  EXPECT_EQ(r.text, "");
  // An empty r.text can be a deletion; the width of the range tells it from no change.
  EXPECT_EQ(r.end - r.begin, 1);
  // Nothing to replace.
  r = ReplaceAllInBuffer("abc", 0, 0, "z", "y", frDown);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(r.end - r.begin, 0);
}

// Replace all's scan tests many positions at a time by their first and last bytes: a match at
// every place inside and past such a group, in either case, and near misses.
TEST(Replacements, FindAMatchWhereverItLies) {
  struct Case {
    const char* name;
    std::string_view pattern, placed;
    TFindOptions options;
    bool found;
  };
  // '@' and '`' (0x40, 0x60), like '[' and '{' (0x5B, 0x7B), differ by the ASCII case bit without
  // being letters, so they must not match.
  const Case cases[] = {
      {"the same case", "x7q", "x7q", frDown, true},
      {"the other case", "x7q", "X7Q", frDown, true},
      {"the other case where the case matters", "x7q", "X7q", frDown | frMatchCase, false},
      {"first and last bytes, not the middle", "x7q", "x8q", frDown, false},
      {"one letter", "Z", "z", frDown, true},
      {"no letter, one case bit away", "@", "`", frDown, false},
      {"no letter, one case bit away, at the end", "a[", "A{", frDown, false},
      {"Hebrew", ALEF BET, ALEF BET, frDown, true},
      {"Hebrew, no fold", ALEF, LATIN_A_GRAVE, frDown, false},
  };
  for (const Case& c : cases) {
    // Runs through every start at which the placed bytes fit in 70, for three bytes 0 to 67. The
    // filler '-' is in no pattern, so nothing else can match.
    for (std::size_t at = 0; at + c.placed.size() <= 70; ++at) {
      std::string text(70, '-');
      text.replace(at, c.placed.size(), c.placed);
      Replacements r(text, 0, 0, c.pattern, c.options);
      EXPECT_EQ(r.Next(), c.found ? static_cast<std::ptrdiff_t>(at) : kNotFound)
          << c.name << " at " << at;
      // The second call shows that there is no further match, and that asking again after
      // kNotFound gives kNotFound.
      EXPECT_EQ(r.Next(), kNotFound) << c.name << " at " << at;
    }
  }
}

// A length that does not fit in the offsets is the largest one, never one that wrapped round.
TEST(CountReplaceAll, TheLengthSaturates) {
  constexpr auto kMax = std::numeric_limits<std::ptrdiff_t>::max();
  const std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
  // With 64-bit sizes huge is 2^63 - 1, and three times that wraps to 2^63 - 3, which would pass
  // for a real length. So the sum must be limited before it wraps.
  EXPECT_EQ(CountReplaceAll("aaa", 0, 0, "a", huge, frDown).length, kMax);
  EXPECT_EQ(CountReplaceAll("a", 0, 0, "a", static_cast<std::size_t>(kMax), frDown).length, kMax);
  // Lands exactly on the limit without passing it: 2 - 1 + (kMax - 1) = kMax.
  EXPECT_EQ(CountReplaceAll("ab", 0, 0, "a", static_cast<std::size_t>(kMax) - 1, frDown).length,
            kMax);
  EXPECT_EQ(CountReplaceAll("abc", 0, 0, "a", 0, frDown).length, 2);
}

}  // namespace
