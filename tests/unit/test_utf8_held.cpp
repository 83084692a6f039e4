// Reading UTF-8 into the editor's bytes: what is held, where the reading stops, and that it
// agrees with the survey of the file's form.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/codepage.h"
#include "platform/formscan.h"
#include "tests/support/utf8_text.h"

namespace {

// The characters of the bytes in UTF-8: byte 0 as U+0000, the others as the code page shows them.
std::string Utf8Of(const std::string& bytes) {
  std::string out;
  for (const char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    testing_support::AppendUtf8(out, u == 0 ? 0 : codepage::ToUnicode(u));
  }
  return out;
}

codepage::Utf8Reading Read(const std::string& in, std::string& held) {
  held.assign(in.size(), '\0');
  const codepage::Utf8Reading reading = codepage::HeldFromUtf8(in, held.data());
  held.resize(reading.size);
  return reading;
}

// Every byte value, in runs of every kind of character, at every place against the blocks the
// reading sweeps: the bytes come back.
TEST(Utf8Held, TheCharactersOfAnyBytesComeBackAsThoseBytes) {
  std::mt19937 random(862);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (int round = 0; round < 300; ++round) {
    std::string bytes(std::string(size_t(round % 40), 'a'));  // moves the rest across the blocks
    const int kind = round % 3;
    while (bytes.size() < 1500) {
      const auto r = static_cast<unsigned>(random());
      // Hebrew letters and ASCII mostly (two-byte sequences), or any byte at all.
      const unsigned b = kind == 0 ? r % 256 : r % 3 == 0 ? 0xE0 + r % 27 : 0x20 + r % 95;
      bytes += static_cast<char>(b);
      if (kind == 2 && r % 50 == 0) bytes += "\r\n";
    }
    if (round == 0) bytes = all;
    std::string held;
    const codepage::Utf8Reading reading = Read(Utf8Of(bytes), held);
    ASSERT_TRUE(reading.Valid()) << "round " << round;
    ASSERT_EQ(reading.unheld, 0u) << "round " << round;
    ASSERT_EQ(held, bytes) << "round " << round;
  }
}

TEST(Utf8Held, WhereTheReadingStops) {
  const std::string shin = "\xD7\xA9", block(600, 'a');
  struct Case {
    const char* what;
    std::string in;
    std::string held;  // written up to an unheld character
    char32_t unheld;
    size_t stray;
  };
  const size_t kNone = size_t(-1);
  const Case cases[] = {
      {"empty", "", "", 0, kNone},
      {"a CJK character", "a" + shin + "\xE4\xB8\x80" + shin, "a\xF9", 0x4E00, kNone},
      {"an emoji, four bytes", block + "\xF0\x9F\x98\x80", block, 0x1F600, kNone},
      {"U+0000 is byte 0", std::string("a\0b", 3), std::string("a\0b", 3), 0, kNone},
      {"the private code point that shows byte 0", "\xEF\x9C\x80", "", 0xF700, kNone},
      {"a byte-order mark inside the text", "a\xEF\xBB\xBF", "a", 0xFEFF, kNone},
      {"a stray byte after an unheld character", "\xE4\xB8\x80" + block + "\xFF", "", 0x4E00, 603},
      {"Windows-1255 Hebrew, refused at once", "\xF9\xEC\xE5\xED" + block, "", 0, 0},
      {"overlong", shin + "\xC0\xAF", shin, 0, 2},
      {"a surrogate", "ab\xED\xA0\x80", "ab", 0, 2},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "", 0, 0},
      {"a lone continuation byte", block + "\x80", block, 0, 600},
      {"cut short at the end", block + "\xD7", block, 0, 600},
      {"a lead byte before ASCII", shin + "\xD7" + "a", shin, 0, 2},
      {"a character across a block's end", std::string(511, 'a') + shin + "\xE2\x82\xAC",
       std::string(511, 'a') + "\xF9\x80", 0, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string held;
    const codepage::Utf8Reading reading = Read(c.in, held);
    EXPECT_EQ(reading.stray, c.stray);
    EXPECT_EQ(reading.unheld, c.unheld);
    if (c.stray == kNone) {
      EXPECT_EQ(held, c.held);
    }
  }
}

// The reading and the survey of a file's form tell UTF-8 from other bytes alike.
TEST(Utf8Held, ValidExactlyWhereTheSurveyFindsNoStrayByte) {
  std::mt19937 random(1255);
  const unsigned char pool[] = {'a',  '\n', 0xD7, 0x90, 0xAA, 0xBF, 0x80, 0xC2, 0xC0, 0xDF, 0xE0,
                                0xE2, 0x82, 0xED, 0xA0, 0xEF, 0xF0, 0x9F, 0xF4, 0x8F, 0xFF};
  for (int round = 0; round < 20000; ++round) {
    std::string in(random() % (round % 20 == 0 ? 1200 : 30), 'a');
    for (char& b : in) b = static_cast<char>(random() % 4 ? 'a' : pool[random() % sizeof pool]);
    // Mostly valid sequences, so that the stray byte comes late.
    if (round % 2)
      for (size_t k = 0; k + 1 < in.size(); k += 2 + random() % 5) {
        in[k] = '\xD7';
        in[k + 1] = static_cast<char>(0x90 + random() % 27);
      }
    std::string held;
    const codepage::Utf8Reading reading = Read(in, held);
    const formscan::Utf8Survey survey = formscan::SurveyUtf8(in);
    ASSERT_EQ(reading.Valid(), survey.stray == 0) << "round " << round;
    if (!reading.Valid()) {
      ASSERT_EQ(reading.stray, survey.firstStray) << "round " << round;
    }
  }
}

// A file of several MiB is read in parts side by side: the same bytes, the same first unheld
// character and the same first stray byte as one reading would find, wherever the parts meet.
TEST(Utf8Held, ALargeFileReadInPartsReadsAsAWhole) {
  std::mt19937 random(50);
  std::string bytes;
  while (bytes.size() < 9'000'000) {  // three parts and more
    const auto r = static_cast<unsigned>(random());
    bytes += static_cast<char>(r % 3 == 0 ? 0xE0 + r % 27 : r % 97 == 0 ? r % 256 : 0x20 + r % 95);
  }
  const std::string in = Utf8Of(bytes);
  std::string held;
  codepage::Utf8Reading reading = Read(in, held);
  ASSERT_TRUE(reading.Valid());
  ASSERT_EQ(reading.unheld, 0u);
  ASSERT_TRUE(held == bytes);

  // Where two to four parts would meet, a character there cut and made stray.
  for (size_t parts = 2; parts <= 4; ++parts) {
    for (size_t k = 1; k < parts; ++k) {
      std::string cut = in;
      const size_t at = in.size() / parts * k;
      for (size_t i = at - 2; i < at + 3; ++i) cut[i] = '\x80';
      reading = Read(cut, held);
      const size_t first = formscan::SurveyUtf8(cut).firstStray;
      ASSERT_EQ(reading.stray, first) << parts << " parts, part " << k;
    }
  }
  // A CJK character in the last third, then the rest checked: valid, or a stray byte later.
  std::string unheld = in;
  const size_t at = unheld.find(' ', in.size() * 2 / 3);
  unheld.replace(at, 1, "\xE4\xB8\x80");
  reading = Read(unheld, held);
  EXPECT_EQ(reading.unheld, 0x4E00u);
  EXPECT_TRUE(reading.Valid());
  // Written up to it: a byte for each character before it.
  const auto before = static_cast<size_t>(std::count_if(unheld.begin(), unheld.begin() + long(at),
                                                        [](char c) { return (c & 0xC0) != 0x80; }));
  EXPECT_TRUE(held == bytes.substr(0, before));
  unheld.back() = '\xFF';
  reading = Read(unheld, held);
  EXPECT_EQ(reading.stray, unheld.size() - 1);
}

}  // namespace
