// Tables and line conversions of km_cnvrt.
//
// Lines in the case tables are written in storage order, first byte at the left, in the byte
// notation of tests/support/byte_notation.h.

#include "hebrew/km_cnvrt.h"
#include "tests/support/byte_notation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace km_cnvrt;

using testing_support::Bytes;
using testing_support::Notation;

// A count of zero or less gives an empty string.
std::string repeat(std::string_view s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

using Conversion = LineBuf (*)(const LineBuf&);

// The conversion returns a temporary LineBuf, so its bytes are copied into a string before it goes
// away at the end of the statement.
std::string convert(Conversion f, std::string_view line) {
  return std::string(f(LineBuf::FromBytes(line)).View());
}

// Moves the 27 Windows letters 0xE0 to 0xFA down to the DOS letters 0x80 to 0x9A, for example 0xE5
// to 0x85. Every other byte stays, including DOS letters already present. The tests use it to
// build the expected WinToDos output from ReverseHebrewLine.
std::string toDosLetters(std::string s) {
  for (char& ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0xE0 && c <= 0xFA) ch = static_cast<char>(c - 0x60);
  }
  return s;
}

struct LineCase {
  const char* input;
  const char* output;
};

void expectTable(Conversion f, std::initializer_list<LineCase> cases) {
  for (const LineCase& c : cases) {
    const std::string in = Bytes(c.input);
    const std::string got = convert(f, in);
    // Both sides are compared in notation, so a failure prints readable byte values. The expected
    // text goes through Bytes and back so that its spelling matches what Notation produces.
    EXPECT_EQ(Notation(got), Notation(Bytes(c.output))) << "input " << c.input;
  }
}

// ---- Character tables -------------------------------------------------------------

TEST(KmCnvrtTables, ConvTableDiffersFromIdentityExactlyAtLettersAndPairs) {
  // The expected table starts as the identity; then the 27 DOS letters move up by 0x60 and the
  // four pairs swap partners.
  std::array<int, 256> expected{};
  for (int b = 0; b < 256; ++b) expected[b] = b;
  for (int b = 0x80; b <= 0x9A; ++b) expected[b] = b + 0x60;
  for (auto [a, z] : {std::pair{'(', ')'}, {'[', ']'}, {'{', '}'}, {'<', '>'}}) {
    expected[static_cast<unsigned char>(a)] = z;
    expected[static_cast<unsigned char>(z)] = a;
  }
  for (int b = 0; b < 256; ++b) EXPECT_EQ(ConvTable[b], expected[b]) << "byte " << b;

  // Literal values that do not depend on how the expected table was built. 0x7F and 0x9B lie just
  // outside the DOS letters on either side and must stay.
  const std::pair<int, int> spot[] = {{0x80, 0xE0}, {0x9A, 0xFA}, {0x9B, 0x9B},
                                      {0x7F, 0x7F}, {0xE0, 0xE0}, {'<', '>'},
                                      {'(', ')'},   {'A', 'A'},   {' ', ' '}};
  for (auto [from, to] : spot) EXPECT_EQ(ConvTable[from], to) << "byte " << from;
}

TEST(KmCnvrtTables, SetMembersAndCounts) {
  // 62 is 26 capitals, 26 small letters and 10 digits.
  EXPECT_EQ(LatinAlnumSet.Count(), 62);
  EXPECT_EQ(HebrewSet.Count(), 27);
  // Three pairs only: '<' and '>' are not in the set although ConvTable swaps them.
  EXPECT_EQ(BracketSet.Count(), 6);
  EXPECT_EQ(HebOrBracketSet.Count(), 33);
  // The two sets taken away have no byte in common, so the word breaks are the remaining 167
  // values.
  EXPECT_EQ(WordBreakSet.Count(), 256 - 62 - 27);

  struct Member {
    const ByteSet& set;
    const char* name;
    unsigned char byte;
    bool in;
  };
  // Mostly range ends and their neighbours. The sets know Hebrew letters only by their Windows
  // values: 0x85, a DOS letter, is not in HebOrBracketSet, and 0x80 even counts as a word break.
  // Code that looks at DOS text therefore has to translate a byte before testing it.
  const Member members[] = {
      {HebrewSet, "Hebrew", 0xE0, true},
      {HebrewSet, "Hebrew", 0xFA, true},
      {HebrewSet, "Hebrew", 0xDF, false},
      {HebrewSet, "Hebrew", 0xFB, false},
      {LatinAlnumSet, "LatinAlnum", '_', false},
      {LatinAlnumSet, "LatinAlnum", 0xE0, false},
      {LatinAlnumSet, "LatinAlnum", '0', true},
      {LatinAlnumSet, "LatinAlnum", 'z', true},
      {BracketSet, "Bracket", '<', false},
      {BracketSet, "Bracket", '>', false},
      {BracketSet, "Bracket", '}', true},
      {HebOrBracketSet, "HebOrBracket", ']', true},
      {HebOrBracketSet, "HebOrBracket", 0xE5, true},
      {HebOrBracketSet, "HebOrBracket", 0x85, false},
      {WordBreakSet, "WordBreak", ' ', true},
      {WordBreakSet, "WordBreak", '_', true},
      {WordBreakSet, "WordBreak", 'a', false},
      {WordBreakSet, "WordBreak", 0xE0, false},
      {WordBreakSet, "WordBreak", 0x80, true},
  };
  for (const Member& m : members)
    EXPECT_EQ(m.set.Contains(m.byte), m.in) << m.name << " byte " << int(m.byte);

  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    EXPECT_EQ(WordBreakSet.Contains(c), !LatinAlnumSet.Contains(c) && !HebrewSet.Contains(c));
    EXPECT_EQ(HebOrBracketSet.Contains(c), HebrewSet.Contains(c) || BracketSet.Contains(c));
  }
}

TEST(KmCnvrtTables, PadSpacesIsTwoHundredSpaces) {
  EXPECT_EQ(PadSpaces.size(), 200u);
  EXPECT_EQ(PadSpaces, std::string(200, ' '));
}

// Converted by this file's static initialiser, which may run before km_cnvrt's own.
const std::string convertedAtStartup[] = {
    std::string(DosToWinRTL(LineBuf::FromBytes("\x82\x81\x80")).View()),
    std::string(DosToWinLTR(LineBuf::FromBytes("\x82\x81\x80")).View()),
    std::string(WinToDos(LineBuf::FromBytes("")).View()),
};

// The order in which static objects of different source files are initialised is not fixed. The
// strings come out right only if the tables are ready whenever a conversion first needs them; the
// empty line checks the same for the padding.
TEST(KmCnvrtTables, ConversionsWorkFromAnotherStaticInitialiser) {
  EXPECT_EQ(convertedAtStartup[0], Bytes("{E0}{E1}{E2}"));
  EXPECT_EQ(convertedAtStartup[1], Bytes("{E0}{E1}{E2}"));
  EXPECT_EQ(convertedAtStartup[2], std::string(78, ' '));
}

TEST(KmCnvrtTables, InitTablesAgainChangesNothing) {
  // A copy, not a reference, or the comparison after InitTables would compare the table with
  // itself.
  const std::array<unsigned char, 256> before = ConvTable;
  InitTables();
  EXPECT_EQ(ConvTable, before);
  EXPECT_EQ(PadSpaces, std::string(200, ' '));
}

TEST(KmCnvrtTables, TranslationInvariantsOverAllBytes) {
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    const unsigned char t = ConvTable[c];
    const bool dosLetter = b >= 0x80 && b <= 0x9A;
    // Latin letters and digits stay; nothing else becomes one.
    EXPECT_EQ(LatinAlnumSet.Contains(t), LatinAlnumSet.Contains(c)) << b;
    if (LatinAlnumSet.Contains(c)) {
      EXPECT_EQ(t, c) << b;
    }
    // Brackets go to their partners, which are brackets.
    EXPECT_EQ(BracketSet.Contains(t), BracketSet.Contains(c)) << b;
    // For these six bytes ConvTable and MirrorBracket agree. They differ for '<' and '>', which
    // ConvTable swaps and MirrorBracket leaves alone.
    if (BracketSet.Contains(c)) {
      EXPECT_EQ(t, MirrorBracket(c)) << b;
      EXPECT_NE(t, c) << b;
    }
    // Exactly the DOS letters move into HebrewSet; Hebrew letters stay.
    EXPECT_EQ(HebrewSet.Contains(t), HebrewSet.Contains(c) || dosLetter) << b;
    if (HebrewSet.Contains(c)) {
      EXPECT_EQ(t, c) << b;
    }
    EXPECT_EQ(HebOrBracketSet.Contains(t), HebOrBracketSet.Contains(c) || dosLetter) << b;
  }
}

// ---- Line buffer ---------------------------------------------------------------

TEST(KmCnvrtLineBuf, FromBytesCutsToFirst255Bytes) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Sizes on both sides of the 255-byte limit. Four copies of the 256 values make 1024 bytes,
  // enough for the largest, and they include the zero byte, which must not end a line early.
  for (std::size_t n : {0u, 1u, 254u, 255u, 256u, 1000u}) {
    const std::string in = repeat(all, 4).substr(0, n);
    const LineBuf line = LineBuf::FromBytes(in);
    EXPECT_EQ(line.View(), std::string_view(in).substr(0, 255)) << n;
    EXPECT_EQ(line.Size(), std::min<std::size_t>(n, 255)) << n;
  }
}

// ---- Conversions: the worked examples -------------------------------------------

TEST(KmCnvrtConvert, MirrorBracketOverAllBytes) {
  const std::string_view pairs = "()[]{}";
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    // Partners sit side by side in the string, so flipping the lowest bit of a position finds the
    // other one: '(' at 0 gives ')' at 1, and ']' at 3 gives '[' at 2.
    const auto at = pairs.find(static_cast<char>(c));
    const unsigned char expected =
        at == std::string_view::npos ? c : static_cast<unsigned char>(pairs[at ^ 1]);
    EXPECT_EQ(MirrorBracket(c), expected) << b;
  }
  EXPECT_EQ(MirrorBracket('<'), '<');
  EXPECT_EQ(MirrorBracket('>'), '>');
}

TEST(KmCnvrtConvert, ReverseHebrewLineExamples) {
  // The line is read from its right end and a Latin letter or digit opens a run that keeps its
  // reading order until a Hebrew letter. In the 123 example the blank left of the digits is still
  // part of the run and lands before them, next to the blank already written. In "(abc)" the
  // closing bracket is mirrored, but the opening one falls inside the run and is copied as it is,
  // giving "((abc".
  expectTable(ReverseHebrewLine,
              {
                  {"{E0}{E1}{E2}␣{E3}{E4}{E5}", "{E5}{E4}{E3}␣{E2}{E1}{E0}"},
                  {"abc␣{E0}{E1}{E2}", "{E2}{E1}{E0}␣abc"},
                  {"{E0}{E1}{E2}␣abc", "␣abc{E2}{E1}{E0}"},
                  {"Hello,␣world!", "!Hello,␣world"},
                  {"{E0}{E1}{E2}␣123␣{E3}{E4}{E5}", "{E5}{E4}{E3}␣␣123{E2}{E1}{E0}"},
                  {"{E0}{E1}␣({E2}{E3})", "({E3}{E2})␣{E1}{E0}"},
                  {"(abc)", "((abc"},
                  {"{E0}␣<{E1}>", ">{E1}<␣{E0}"},
                  {"{E0}{E1}.", ".{E1}{E0}"},
                  {"{80}{81}␣abc", "{80}{81}␣abc"},
                  {"", ""},
              });
}

TEST(KmCnvrtConvert, DosToWinRTLExamples) {
  // Bytes inside a Latin run are not translated, those outside it are: '<' between a and b stays,
  // while '<' after {80} turns into '>'. A run begins and ends with a Latin letter or digit, so
  // the blanks beside abc are placed outside it.
  expectTable(DosToWinRTL, {
                               {"{82}{81}{80}", "{E0}{E1}{E2}"},
                               {"␣␣␣.{82}{81}{80}", "{E0}{E1}{E2}.␣␣␣"},
                               {"{85}{84}{83}␣abc␣{82}{81}{80}", "{E0}{E1}{E2}␣abc␣{E3}{E4}{E5}"},
                               {"({81}{80})", "({E0}{E1})"},
                               {"{81}{80}␣(abc)", "(abc)␣{E0}{E1}"},
                               {"123␣{81}{80}", "{E0}{E1}␣123"},
                               {"{82}{81}{80}␣12␣{83}", "{E3}␣12␣{E0}{E1}{E2}"},
                               {"!Hello,␣world", "Hello,␣world!"},
                               {"{80}␣a<b", "a<b␣{E0}"},
                               {"{80}<", ">{E0}"},
                               {"{E2}{E1}{E0}", "{E0}{E1}{E2}"},
                               {"{9B}{B0}{80}", "{E0}{B0}{9B}"},
                               {"", ""},
                           });
}

TEST(KmCnvrtConvert, DosToWinLTRExamples) {
  // Latin text keeps its place and each Hebrew run is reversed where it stands. A run reaches from
  // its first to its last Hebrew letter and may hold blanks and brackets, but Latin letters or
  // digits split it. In {81}({80}) the inner bracket is mirrored, while the final one lies behind
  // the run and stays.
  expectTable(DosToWinLTR, {
                               {"abc␣{82}{81}{80}␣def", "abc␣{E0}{E1}{E2}␣def"},
                               {"{83}{82}␣{81}{80}", "{E0}{E1}␣{E2}{E3}"},
                               {"{85}{84}{83}␣12␣{82}{81}{80}", "{E3}{E4}{E5}␣12␣{E0}{E1}{E2}"},
                               {"f(x)␣{81}{80}", "f(x)␣{E0}{E1}"},
                               {"{81}({80})", "{E0}){E1})"},
                               {"{82}{81}{80}!!", "{E0}{E1}{E2}!!"},
                               {"Hello", "Hello"},
                               {"{E2}{E1}{E0}", "{E0}{E1}{E2}"},
                               // '<' and '>' are mirrored inside a Hebrew run only.
                               {"<{81}>{80}>", "<{E0}<{E1}>"},
                               {"", ""},
                           });
}

TEST(KmCnvrtConvert, WinToDosExamples) {
  // The padding is given as a count, since the output is filled up with leading blanks to 78
  // bytes: three letters get 75, and the 80-byte line gets none.
  struct Case {
    std::string input;
    int spaces;
    std::string rest;
  };
  const Case cases[] = {
      {"{E0}{E1}{E2}", 75, "{82}{81}{80}"},
      {"abc␣{E0}{E1}", 72, "{81}{80}␣abc"},
      {"Hello", 73, "Hello"},
      {"{E0}({E1})", 74, "({81}){80}"},
      {"", 78, ""},
      // '<' and '>' are not mirrored; 0x80..0x9A already present go out unchanged.
      {"{E0}<{E1}>", 74, ">{81}<{80}"},
      {"{93}{E0}", 76, "{80}{93}"},
      // 78 bytes or more: reversed and translated, no spaces.
      {repeat("{E0}{E1}", 40).c_str(), 0, repeat("{81}{80}", 40).c_str()},
  };
  for (const Case& c : cases) {
    const std::string got = convert(WinToDos, Bytes(c.input));
    EXPECT_EQ(Notation(got), Notation(std::string(c.spaces, ' ') + Bytes(c.rest)))
        << "input " << c.input;
  }
}

TEST(KmCnvrtConvert, OutputLengthsAtTheBoundaries) {
  struct Case {
    std::size_t in;
    std::size_t winToDos;
  };
  // 77, 78 and 79 surround the padding width: up to 78 bytes the output is exactly 78 long, beyond
  // that it is as long as the input.
  const Case cases[] = {{0, 78}, {1, 78}, {77, 78}, {78, 78}, {79, 79}, {255, 255}};
  for (const Case& c : cases) {
    // Hebrew, Latin and spaces, so every routine has runs to handle.
    const std::string line = Bytes(repeat("{E0}a␣{81}", 64)).substr(0, c.in);
    // The pattern is four bytes, so 64 copies give 256, just enough for the longest case. This
    // check stops the test if a shorter pattern no longer reaches the wanted length.
    ASSERT_EQ(line.size(), c.in);
    EXPECT_EQ(convert(ReverseHebrewLine, line).size(), c.in);
    EXPECT_EQ(convert(DosToWinRTL, line).size(), c.in);
    EXPECT_EQ(convert(DosToWinLTR, line).size(), c.in);
    const std::string dos = convert(WinToDos, line);
    EXPECT_EQ(dos.size(), c.winToDos) << c.in;
    // This cannot wrap below zero, because the output is never shorter than the input.
    const std::size_t pad = c.winToDos - c.in;
    EXPECT_EQ(dos.substr(0, pad), std::string(pad, ' ')) << c.in;
    EXPECT_EQ(dos.substr(pad), toDosLetters(convert(ReverseHebrewLine, line))) << c.in;
  }
}

// ---- Properties over random lines ------------------------------------------------

// ReverseHebrewLine transcribed step by step (1-based positions, the run shifted one place
// per character), as an oracle for the single-pass implementation.
std::string reverseByShifting(std::string_view src) {
  const std::size_t n = src.size();
  // Index 0 stays unused so that positions count from 1; the final substr drops it again.
  std::string out(n + 1, '\0');
  std::size_t i = 0, r = 0;
  bool inRun = false;
  // Counting k from n down to 1 lets the unsigned variable stop at 0 without wrapping, and an
  // empty line skips the loop.
  for (std::size_t k = n; k >= 1; --k) {
    const auto c = static_cast<unsigned char>(src[k - 1]);
    if (!inRun) {
      ++i;
      if (LatinAlnumSet.Contains(c)) {
        inRun = true;
        // r keeps the position where the run starts; later characters of the run are put in there.
        r = i;
        out[i] = static_cast<char>(c);
      } else if (BracketSet.Contains(c)) {
        out[i] = static_cast<char>(MirrorBracket(c));
      } else {
        out[i] = static_cast<char>(c);
      }
    } else if (HebrewSet.Contains(c)) {
      // A Hebrew letter ends the run and is written behind it. It is the only thing that does:
      // blanks, punctuation and brackets join the run.
      ++i;
      out[i] = static_cast<char>(c);
      inRun = false;
    } else {
      ++i;
      // Moves the run one place to the right and puts the new character in front, which restores
      // the reading order. For "abc", read as c, b, a, the output grows from "c" to "bc" to "abc".
      // Brackets arriving here are not mirrored.
      for (std::size_t m = i; m > r; --m) out[m] = out[m - 1];
      out[r] = static_cast<char>(c);
    }
  }
  return out.substr(1);
}

// Makes test lines from a seeded generator. Each call to next continues the same sequence, so the
// n-th line depends on the seed and on all calls before it.
class RandomLines {
 public:
  explicit RandomLines(std::uint32_t seed) : m_rng(seed) {}

  // Uniform bytes or a mix weighted towards the classes the conversions look at.
  std::string next(bool allowLatin = true) {
    static constexpr std::string_view picks = "abcXYZ019 .,!?()[]{}<>-";
    // At most 255 bytes, the capacity of LineBuf, so no line is cut before it is converted.
    const std::size_t len = std::uniform_int_distribution<std::size_t>(0, 255)(m_rng);
    // Chosen once per line: about half of the lines are uniform bytes throughout, the rest are
    // weighted.
    const bool uniform = m_rng() & 1;
    std::string s;
    // The loop runs on length, not on a count of draws, so a Latin byte that is rejected is drawn
    // again and the line still reaches its full length.
    while (s.size() < len) {
      unsigned char c;
      if (uniform) {
        c = static_cast<unsigned char>(m_rng());
      } else {
        switch (m_rng() % 4) {
          case 0:
            // The remainder is 0 to 26, which covers exactly the Windows letters 0xE0 to 0xFA; the
            // next case does the same for the DOS letters.
            c = static_cast<unsigned char>(0xE0 + m_rng() % 27);
            break;
          case 1:
            c = static_cast<unsigned char>(0x80 + m_rng() % 27);
            break;
          case 2:
            c = static_cast<unsigned char>(m_rng());
            break;
          default:
            c = static_cast<unsigned char>(picks[m_rng() % picks.size()]);
            break;
        }
      }
      if (allowLatin || !LatinAlnumSet.Contains(c)) s += static_cast<char>(c);
    }
    return s;
  }

 private:
  std::mt19937 m_rng;
};

constexpr int RandomLineCount = 5000;

// Equal byte counts for the values 0x9B..0xDF, which no conversion translates.
::testing::AssertionResult sameHighPunctuation(std::string_view in, std::string_view out) {
  // Counts go up for the input and down for the output, so a value that occurs equally often in
  // both ends at zero.
  std::array<int, 256> count{};
  for (unsigned char c : in) ++count[c];
  for (unsigned char c : out) --count[c];
  for (int b = 0x9B; b <= 0xDF; ++b)
    if (count[b] != 0)
      return ::testing::AssertionFailure() << "byte " << b << " count differs by " << count[b];
  return ::testing::AssertionSuccess();
}

// Sorted bytes after `key`: equal for input and output when the conversion only rearranges
// bytes and changes them within their key class.
template <typename Key>
std::string keyed(std::string_view s, Key key) {
  std::string out;
  for (unsigned char c : s) out += static_cast<char>(key(c));
  // Sorting discards the order and keeps how often each key occurs, which is all a rearrangement
  // must preserve.
  std::sort(out.begin(), out.end());
  return out;
}

// Gives both members of a pair the same key, so a mirrored bracket still matches its original. '<'
// and '>' are included because ConvTable swaps them.
unsigned char foldPair(unsigned char c) {
  switch (c) {
    case ')':
      return '(';
    case ']':
      return '[';
    case '}':
      return '{';
    case '>':
      return '<';
    default:
      return c;
  }
}

TEST(KmCnvrtProperty, RandomLines) {
  RandomLines lines(0x4B756C6Du);
  for (int iter = 0; iter < RandomLineCount; ++iter) {
    const std::string in = lines.next();
    const std::size_t n = in.size();
    SCOPED_TRACE(Notation(in));

    const std::string rev = convert(ReverseHebrewLine, in);
    const std::string rtl = convert(DosToWinRTL, in);
    const std::string ltr = convert(DosToWinLTR, in);
    const std::string dos = convert(WinToDos, in);

    ASSERT_EQ(rev.size(), n);
    ASSERT_EQ(rtl.size(), n);
    ASSERT_EQ(ltr.size(), n);
    ASSERT_EQ(dos.size(), std::max<std::size_t>(78, n));

    // Compared with the slow transcription, which does the shifting literally.
    ASSERT_EQ(Notation(rev), Notation(reverseByShifting(in)));
    const std::size_t pad = dos.size() - n;
    ASSERT_EQ(Notation(dos), Notation(std::string(pad, ' ') + toDosLetters(rev)));

    for (const std::string* out : {&rev, &rtl, &ltr}) ASSERT_TRUE(sameHighPunctuation(in, *out));
    ASSERT_TRUE(sameHighPunctuation(in, std::string_view(dos).substr(pad)));

    // Nothing lost or invented: ReverseHebrewLine only reorders and mirrors brackets; the
    // DOS conversions reorder and translate some bytes through ConvTable.
    auto bracketKey = [](unsigned char c) { return BracketSet.Contains(c) ? foldPair(c) : c; };
    // Translating before folding gives input and output the same key: 0x80 and 0xE0 both become
    // 0xE0. Applying it to bytes that are already converted does no harm, as Hebrew letters stay
    // and a swapped bracket folds back to its opening one.
    auto convKey = [](unsigned char c) { return foldPair(ConvTable[c]); };
    // This key does not fold '<' and '>', so the check fails if ReverseHebrewLine mirrors them.
    ASSERT_EQ(keyed(rev, bracketKey), keyed(in, bracketKey));
    ASSERT_EQ(keyed(rtl, convKey), keyed(in, convKey));
    ASSERT_EQ(keyed(ltr, convKey), keyed(in, convKey));

    // DosToWinLTR leaves Latin letters and digits where they are; no DOS or Windows letter
    // stays untranslated in the other DOS conversion either.
    for (std::size_t k = 0; k < n; ++k) {
      if (LatinAlnumSet.Contains(static_cast<unsigned char>(in[k]))) {
        ASSERT_EQ(ltr[k], in[k]) << "position " << k;
      }
    }
    // Holds for DosToWinRTL although it copies Latin runs untranslated, because a DOS letter ends
    // a run and so never lies inside one.
    for (const std::string* out : {&rtl, &ltr})
      ASSERT_EQ(std::count_if(out->begin(), out->end(),
                              [](char c) {
                                return static_cast<unsigned char>(c) >= 0x80 &&
                                       static_cast<unsigned char>(c) <= 0x9A;
                              }),
                0);
  }
}

// DosToWinRTL as a scan from the right end: each byte translated through ConvTable, except that
// a Latin letter or digit takes its run whole, untranslated and in order, back to the first Latin
// byte after the nearest Hebrew letter or bracket (as translated) to its left.
std::string dosToWinRtlByScanning(std::string_view line) {
  const auto latin = [](unsigned char c) { return LatinAlnumSet.Contains(c); };
  // Tests the translated byte, so the DOS letter 0x80 ends a run just as 0xE0 does. '<' becomes
  // '>', which is not in the set, and therefore does not end one.
  const auto ends = [](unsigned char c) { return HebOrBracketSet.Contains(ConvTable[c]); };
  std::string out;
  std::size_t p = line.size();
  while (p > 0) {
    const auto c = static_cast<unsigned char>(line[p - 1]);
    if (!latin(c)) {
      out += static_cast<char>(ConvTable[c]);
      --p;
      continue;
    }
    // q goes left to just after the nearest byte that ends a run, then right to the first Latin
    // byte. The second loop needs no bounds check, since line[p - 1] is Latin and stops it at the
    // latest. In {80}␣12␣{83}, with p behind the 2, q first goes back to the blank after {80} and
    // then forward to the 1, so "12" is copied whole and that blank is handled by the next turn.
    std::size_t q = p - 1;
    while (q > 0 && !ends(static_cast<unsigned char>(line[q - 1]))) --q;
    while (!latin(static_cast<unsigned char>(line[q]))) ++q;
    out += line.substr(q, p - q);
    p = q;
  }
  return out;
}

// Lines of every length, those past 255 bytes through the line-list conversion.
TEST(KmCnvrtProperty, DosToWinRTLMatchesTheScanFromTheRight) {
  RandomLines lines(0x52544Cu);
  for (int iter = 0; iter < RandomLineCount; ++iter) {
    const std::string in = lines.next();
    ASSERT_EQ(Notation(convert(DosToWinRTL, in)), Notation(dosToWinRtlByScanning(in)));
  }
  for (int iter = 0; iter < 200; ++iter) {
    std::string in;
    // Between 1 and 12 random lines are joined, up to 3060 bytes, far past what one LineBuf holds.
    // A run may therefore cross any 255-byte boundary and must still come out whole.
    const std::size_t parts = 1 + iter % 12;
    for (std::size_t k = 0; k < parts; ++k) in += lines.next();
    // Line breaks would split it: they become spaces.
    std::replace_if(
        in.begin(), in.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    SCOPED_TRACE(Notation(in));
    // ConvertLines ends its output with CR LF although the input has no line break, hence the two
    // bytes added to the expected text.
    ASSERT_EQ(Notation(ConvertLines(in, LineConversion::DosToWinRTL)),
              Notation(dosToWinRtlByScanning(in) + "\r\n"));
  }
}

TEST(KmCnvrtProperty, ReverseTwiceIsIdentityWithoutLatin) {
  RandomLines lines(0x48656272u);
  for (int iter = 0; iter < RandomLineCount; ++iter) {
    // Without Latin letters and digits no run can start, which is what makes the reversal its own
    // inverse.
    const std::string in = lines.next(false);
    const std::string once = convert(ReverseHebrewLine, in);
    ASSERT_EQ(Notation(convert(ReverseHebrewLine, once)), Notation(in));
    // Without runs the line is simply mirrored: each byte lands at the opposite position.
    for (std::size_t k = 0; k < in.size(); ++k)
      ASSERT_EQ(static_cast<unsigned char>(once[in.size() - 1 - k]),
                MirrorBracket(static_cast<unsigned char>(in[k])));
  }
}

TEST(KmCnvrtProperty, ReverseTwiceNeedNotBeIdentityWithLatin) {
  // The first pass moves the blank after the digits in front of the run, next to the other one.
  // The second pass keeps both there, giving {E0}{E1}{E2}␣␣123{E3}{E4}{E5}, so the blank never
  // returns to its place.
  const std::string in = Bytes("{E0}{E1}{E2}␣123␣{E3}{E4}{E5}");
  EXPECT_NE(convert(ReverseHebrewLine, convert(ReverseHebrewLine, in)), in);
}

}  // namespace
