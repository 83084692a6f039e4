#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/breakscan.h"

namespace {

// Bytes of every density of breaks, at several alignments, long enough for the wide counters to
// fill up (255 blocks of 16) and start again, against byte-by-byte answers.
TEST(BreakScan, CountsFindsChecksAndTalliesLikeAByteLoop) {
  std::mt19937 random(1255);
  for (const int perCent : {0, 1, 20, 50, 100, 200}) {  // 200: all CR LF, empty lines
    for (const std::size_t size : {0, 1, 15, 16, 17, 255, 4095, 4096, 4097, 9000}) {
      // Held text (CR LF, CR alone, letters), with a stray LF placed somewhere in every other.
      std::string s;
      while (s.size() < size + 3) {
        const int r = static_cast<int>(random() % 100);
        s += r < perCent / 2 ? "\r\n" : r < perCent ? "\r" : std::string(1, 'a' + r % 26);
      }
      if (size > 0 && random() % 2) s[random() % s.size()] = '\n';
      if (perCent > 0 && random() % 2)  // lone LF bytes too, for the tally
        for (std::size_t k = random() % 7; k < s.size(); k += 1 + random() % 40) s[k] = '\n';
      for (const std::size_t shift : {0, 1, 3}) {
        const char* p = s.data() + shift;
        std::int64_t breaks = 0;
        breakscan::Tally tally;
        bool held = true;
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < size; ++i) {
          tally.cr += p[i] == '\r';
          tally.lf += p[i] == '\n';
          tally.crlf += i > 0 && p[i - 1] == '\r' && p[i] == '\n';
          if (p[i] != '\n') continue;
          ++breaks;
          at.push_back(i);
          held = held && i > 0 && p[i - 1] == '\r';
        }
        SCOPED_TRACE(std::to_string(perCent) + "% size " + std::to_string(size) + " shift " +
                     std::to_string(shift));
        ASSERT_EQ(breakscan::CountBreaks(p, size), breaks);
        for (std::size_t k = 1; k <= at.size(); ++k)
          ASSERT_EQ(breakscan::NthBreak(p, size, static_cast<std::int64_t>(k)), at[k - 1]);
        ASSERT_EQ(breakscan::NthBreak(p, size, breaks + 1), size);
        ASSERT_EQ(breakscan::HeldBreaks({p, size}), held ? breaks : -1);
        ASSERT_EQ(breakscan::TallyBreaks({p, size}), tally);
      }
    }
  }
}

TEST(BreakScan, HeldBreaksLooksAcrossBlocksAndBeforeTheStart) {
  struct Case {
    std::string bytes;
    bool afterCr;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"\n", false, -1},
      {"\n", true, 1},                            // its CR ends the bytes before
      {std::string(15, 'x') + "\r\n", false, 1},  // CR ends a block of 16, LF starts the next
      {std::string(16, 'x') + "\n", false, -1},
      {std::string(16, 'x') + "\n" + std::string(16, 'y'), true, -1},  // afterCr is for byte 0
      {"\n" + std::string(40, 'x'), true, 1},
      {std::string(31, '\r') + "\n\r\n", false, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(breakscan::HeldBreaks(c.bytes, c.afterCr), c.expected) << c.bytes.size();
}

// Texts large enough to be counted in parts at once: CR LF pairs throughout, at odd offsets and
// at even ones, so that wherever the parts are cut, some cut falls between a CR and its LF. A
// stray LF in the middle, or before the start.
TEST(BreakScan, LargeTextsCountedInPartsLoseNoPairAtTheCuts) {
  constexpr std::int64_t kPairs = 12 << 20;
  for (const std::string lead : {"", "x"}) {
    SCOPED_TRACE("lead of " + std::to_string(lead.size()));
    std::string s = lead;
    for (std::int64_t i = 0; i < kPairs; ++i) s += "\r\n";
    EXPECT_EQ(breakscan::HeldBreaks(s), kPairs);
    EXPECT_EQ(breakscan::TallyBreaks(s), (breakscan::Tally{kPairs, kPairs, kPairs}));
    EXPECT_EQ(breakscan::HeldBreaks(std::string_view(s).substr(lead.size() + 1), true), kPairs);
    EXPECT_EQ(breakscan::HeldBreaks(std::string_view(s).substr(lead.size() + 1), false), -1);
    s[s.size() / 2 | 1] = s[s.size() / 2 & ~std::size_t{1}] = '\n';  // CR LF becomes LF LF
    EXPECT_EQ(breakscan::HeldBreaks(s), -1);
    EXPECT_EQ(breakscan::TallyBreaks(s), (breakscan::Tally{kPairs - 1, kPairs + 1, kPairs - 1}));
  }
}

}  // namespace
