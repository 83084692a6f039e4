// What bytes say of their Unicode form: how far they are UTF-8, and UTF-16 by its zero bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/formscan.h"

namespace {

using formscan::kNone;
using formscan::Utf16;

std::string Repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(FormScan, Utf8Survey) {
  const std::string shin = "\xD7\xA9";  // U+05E9
  struct Case {
    const char* what;
    std::string bytes;
    size_t nonAscii, stray, firstStray;
    bool hebrew, nearlyHebrew;
  };
  const Case cases[] = {
      {"ASCII", "plain text", 0, 0, kNone, false, false},
      {"UTF-8 Hebrew, first and last letter", "a\xD7\x90 \xD7\xAA", 4, 0, kNone, true, false},
      {"beside the Hebrew letters", "\xD7\x8F\xD7\xAB", 4, 0, kNone, false, false},
      {"four bytes, an emoji", "\xF0\x9F\x98\x80", 4, 0, kNone, false, false},
      {"a stray FF among Hebrew", Repeated(shin, 19) + "\xFF", 39, 1, 38, true, true},
      {"C0 AF: 95% valid", Repeated(shin, 19) + "\xC0\xAF", 40, 2, 38, true, true},
      {"C0 AF: under 95% valid", "ab" + Repeated(shin, 18) + "\xC0\xAF", 38, 2, 38, true, false},
      {"stray bytes without Hebrew", Repeated("\xC3\xA9", 30) + "\xFF", 61, 1, 60, false, false},
      {"a surrogate, three stray bytes", "\xED\xA0\x80" + Repeated(shin, 40), 83, 3, 0, true, true},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 1, 1, 0, false, false},
      {"overlong, three bytes", "\xE0\x80\xAF", 1, 1, 0, false, false},
      {"cut short at the end", shin + "\xD7", 3, 1, 2, true, false},
      {"a lead byte before ASCII",
       Repeated(shin, 30) + "\xE2\x82"
                            "a",
       62, 2, 60, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const formscan::Utf8Survey s = formscan::SurveyUtf8(c.bytes);
    // Where more than one byte in 20 is stray the survey may stop early: only what it found
    // by then is checked.
    if (c.nearlyHebrew || c.stray == 0 || 20 * c.stray <= c.nonAscii) {
      EXPECT_EQ(s.nonAscii, c.nonAscii);
      EXPECT_EQ(s.stray, c.stray);
      EXPECT_EQ(s.hebrew, c.hebrew);
    }
    EXPECT_EQ(s.firstStray, c.firstStray);
    EXPECT_EQ(s.NearlyHebrew(), c.nearlyHebrew);
  }
  // Windows-1255 Hebrew is found out once a twentieth of its bytes beyond ASCII are stray.
  const formscan::Utf8Survey w1255 = formscan::SurveyUtf8(Repeated("\xF9\xEC\xE5\xED ", 2000));
  EXPECT_EQ(w1255.firstStray, 0u);
  EXPECT_LE(w1255.nonAscii, 8000u / 20 + 1);
  EXPECT_FALSE(w1255.NearlyHebrew());
  // One stray byte in 20 from the start on, far into the file: each counts up to the end.
  const std::string nearly = Repeated("\xFF" + Repeated(shin, 8) + "\xE2\x82\xAC ab", 400);
  const formscan::Utf8Survey edge = formscan::SurveyUtf8(nearly);
  EXPECT_EQ(edge.nonAscii, 8000u);
  EXPECT_EQ(edge.stray, 400u);
  EXPECT_TRUE(edge.NearlyHebrew());
  EXPECT_FALSE(formscan::SurveyUtf8("\xFF" + nearly).NearlyHebrew());
}

// A file of several MiB is surveyed in parts side by side: the same counts and the same first
// stray byte as one survey, wherever the parts meet.
TEST(FormScan, ALargeFileIsSurveyedAsAWhole) {
  const std::string shin = "\xD7\xA9";
  // One stray byte in 20 beyond ASCII, to the end: only exact counts make it nearly Hebrew.
  const std::string nearly = Repeated("\xFF" + Repeated(shin, 8) + "\xE2\x82\xAC ab", 500'000);
  const formscan::Utf8Survey edge = formscan::SurveyUtf8(nearly);
  EXPECT_EQ(edge.nonAscii, 10'000'000u);
  EXPECT_EQ(edge.stray, 500'000u);
  EXPECT_EQ(edge.firstStray, 0u);
  EXPECT_TRUE(edge.NearlyHebrew());
  EXPECT_FALSE(formscan::SurveyUtf8(nearly + "\xFF").NearlyHebrew());
  // The first stray byte far into the file.
  const std::string late = Repeated(shin, 3'000'001) + "\xFF" + Repeated(shin, 2'000'000);
  const formscan::Utf8Survey one = formscan::SurveyUtf8(late);
  EXPECT_EQ(one.firstStray, 6'000'002u);
  EXPECT_EQ(one.stray, 1u);
  EXPECT_EQ(one.nonAscii, late.size());
  EXPECT_TRUE(one.NearlyHebrew());
  // Windows-1255 Hebrew: found out, its first byte stray.
  const formscan::Utf8Survey w1255 = formscan::SurveyUtf8(Repeated("\xF9\xEC\xE5\xED ", 2'000'000));
  EXPECT_EQ(w1255.firstStray, 0u);
  EXPECT_FALSE(w1255.NearlyHebrew());
}

// A byte beyond ASCII at every place against the blocks the scan reads.
TEST(FormScan, AsciiLength) {
  EXPECT_EQ(formscan::AsciiLength(""), 0u);
  EXPECT_EQ(formscan::AsciiLength(std::string(100, '\x7F')), 100u);
  for (std::size_t at = 0; at < 80; ++at) {
    std::string bytes(100, 'a');
    bytes[at] = '\x80';
    bytes[at + 5] = '\xFF';
    EXPECT_EQ(formscan::AsciiLength(bytes), at);
  }
}

// Every byte value at every place of words and of the bytes after the last word, and more than
// 255 words: the bytes that are no continuation bytes, as a byte loop counts them.
TEST(FormScan, Utf8CharactersCountsTheBytesThatStartNoSequence) {
  std::mt19937 random(1255);
  for (const std::size_t size : {0, 1, 7, 8, 9, 15, 2047, 2048, 2049, 5000}) {
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    std::size_t starts = 0;
    for (const char b : bytes) starts += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    EXPECT_EQ(formscan::Utf8Characters(bytes), starts) << size;
  }
  EXPECT_EQ(formscan::Utf8Characters(std::string(3000, '\x80')), 0u);
  EXPECT_EQ(formscan::Utf8Characters(std::string(3000, '\xC0')), 3000u);
}

TEST(FormScan, Utf16ByItsZeros) {
  struct Case {
    const char* what;
    std::string bytes;
    Utf16 order;
  };
  const Case cases[] = {
      {"empty", "", Utf16::None},
      {"little-endian ASCII", std::string("a\0b\0\n\0", 6), Utf16::LittleEndian},
      {"big-endian ASCII", std::string("\0a\0b", 4), Utf16::BigEndian},
      {"odd length", std::string("a\0b\0c", 5), Utf16::None},
      {"zeros on both sides", std::string("a\0\0\0", 4), Utf16::None},
      {"all zeros", std::string(8, '\0'), Utf16::None},
      {"three quarters zero", std::string("a\0b\0c\0\xD0\x05", 8), Utf16::LittleEndian},
      {"half zero", std::string("a\0b\0\xD0\x05\xD1\x05", 8), Utf16::None},
      {"ASCII bytes", "abcd", Utf16::None},
      {"a zero past the first 4 KiB", Repeated(std::string("a\0", 2), 2048) + std::string("\0a", 2),
       Utf16::LittleEndian},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(formscan::Utf16ByZeros(c.bytes), c.order);
  }
}

}  // namespace
