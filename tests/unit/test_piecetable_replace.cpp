// Many ranges replaced in one edit (what Replace all makes): against a plain string, its
// refusals, and the pieces it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/piecetable.h"
#include "tests/unit/piecetable_model.h"

namespace {

using piecetable_model::ExpectLines;
using piecetable_model::ExpectText;
using piecetable_model::RandomHeld;
using piecetable_model::Snap;
using platform::PieceTable;
constexpr std::int64_t kPiece = PieceTable::kMaxPiece;

// ReplaceEach against a plain string: texts that earlier edits cut into pieces, ranges near and
// far apart (the text between them kept or copied), starts and ends inside breaks, replacements
// with breaks and CRs, and no ranges at all.
TEST(PieceTable, ReplaceEachMatchesAPlainString) {
  std::mt19937 random(1255);
  auto pick = [&random](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
  };
  const std::string replacements[] = {"", "R", "\r\n", "ab\r", "\r\nxy\r\n", std::string(300, 'z')};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    PieceTable t;
    std::string s = RandomHeld(random, static_cast<std::size_t>(pick(0, 6 * kPiece)));
    t.Load(s);
    for (int i = pick(0, 20); i > 0; --i) {
      const std::int64_t at = Snap(s, pick(0, static_cast<std::int64_t>(s.size())));
      const std::int64_t to = std::max(at, Snap(s, at + pick(0, 50)));
      t.Replace(at, to, "typed\r\n");
      s.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(to - at), "typed\r\n");
    }
    const auto size = static_cast<std::int64_t>(s.size());
    const std::int64_t from = pick(0, size), to = pick(from, size);
    const std::int64_t length = pick(0, 5);
    const std::string& bytes = replacements[pick(0, std::size(replacements) - 1)];
    const std::int64_t gapMost = pick(0, 3) == 0 ? 2 * kPiece : 40;
    std::vector<std::int64_t> starts;
    for (std::int64_t at = from + pick(0, gapMost); at + length <= to;
         at += length + pick(0, gapMost))
      starts.push_back(at);

    // The model: the ranges snapped as every offset is, the text between them as it was.
    std::string expected = s.substr(0, static_cast<std::size_t>(Snap(s, from)));
    std::int64_t kept = Snap(s, from);
    for (const std::int64_t at : starts) {
      const std::int64_t a = Snap(s, at), b = std::max(a, Snap(s, at + length));
      expected += s.substr(static_cast<std::size_t>(kept), static_cast<std::size_t>(a - kept));
      expected += bytes;
      kept = b;
    }
    const std::int64_t end = std::max(Snap(s, from), Snap(s, to));
    expected += s.substr(static_cast<std::size_t>(kept), static_cast<std::size_t>(end - kept));
    const auto newEnd = static_cast<std::int64_t>(expected.size());
    expected += s.substr(static_cast<std::size_t>(end));

    const PieceTable::Snapshot before = t.TakeSnapshot(0, t.Size());
    std::size_t next = 0;
    const PieceTable::Range r = t.ReplaceEach(
        from, to, length, bytes, [&] { return next < starts.size() ? starts[next++] : -1; });
    EXPECT_EQ(r, (PieceTable::Range{Snap(s, from), newEnd}));
    ASSERT_NO_FATAL_FAILURE(ExpectText(t, expected));
    ASSERT_NO_FATAL_FAILURE(ExpectLines(t, expected, 7));
    EXPECT_FALSE(t.CanUndo());
    EXPECT_EQ(before.Bytes(), s);
    // The tree stays whole for the edits that follow.
    t.Insert(t.Size() / 2, "\r\n");
    expected.insert(
        static_cast<std::size_t>(Snap(expected, static_cast<std::int64_t>(expected.size()) / 2)),
        "\r\n");
    ASSERT_NO_FATAL_FAILURE(ExpectText(t, expected));
    t.Undo();
  }
}

TEST(PieceTable, ReplaceEachRefusesWithoutAChange) {
  PieceTable t;
  t.Load("ab\r\ncd ab ab");
  t.Insert(0, "x");
  const std::uint64_t revision = t.Revision();
  struct Case {
    const char* name;
    std::vector<std::int64_t> starts;
    std::int64_t maxSize;
    std::string bytes;
  };
  const Case cases[] = {
      {"a range before the one before", {8, 1}, PieceTable::kMaxSize, "R"},
      {"overlapping ranges", {8, 9}, PieceTable::kMaxSize, "R"},
      {"a range past the end", {1, 11}, PieceTable::kMaxSize, "R"},
      {"a range before the start", {0}, PieceTable::kMaxSize, "R"},
      {"past the size allowed", {1, 8}, 14, "RRR"},
      {"not held text", {1}, PieceTable::kMaxSize, "a\nb"},
  };
  // The ranges must lie in [1, 12).
  for (const Case& c : cases) {
    std::size_t next = 0;
    auto starts = [&] { return next < c.starts.size() ? c.starts[next++] : -1; };
    if (c.maxSize < PieceTable::kMaxSize)
      EXPECT_THROW(t.ReplaceEach(1, 12, 2, c.bytes, starts, c.maxSize), std::length_error)
          << c.name;
    else
      EXPECT_THROW(t.ReplaceEach(1, 12, 2, c.bytes, starts), std::invalid_argument) << c.name;
    EXPECT_EQ(std::string(t.Text()), "xab\r\ncd ab ab") << c.name;
    EXPECT_EQ(t.Revision(), revision) << c.name;
    EXPECT_TRUE(t.CanUndo()) << c.name;
  }
  std::size_t next = 0;
  const std::vector<std::int64_t> starts{1, 8, 11};
  t.ReplaceEach(
      1, 13, 2, "RRR", [&] { return next < starts.size() ? starts[next++] : -1; }, 16);
  EXPECT_EQ(std::string(t.Text()), "xRRR\r\ncd RRR RRR") << "exactly the size allowed";
}

// Replacements close together are copied with the text between them, not given a piece each.
TEST(PieceTable, ReplaceEachOfDenseMatchesTakesFewPieces) {
  PieceTable t;
  std::string s;
  for (int i = 0; i < 20000; ++i) s += "ab";
  t.Load(s);
  std::int64_t next = 0;
  t.ReplaceEach(0, t.Size(), 1, "c", [&] { return next < t.Size() ? (next += 2) - 2 : -1; });
  std::string expected;
  for (int i = 0; i < 20000; ++i) expected += "cb";
  ASSERT_EQ(std::string(t.Text()), expected);
  EXPECT_LT(t.PieceCount(), 40) << "the whole text is 40,000 bytes: ten pieces of the most";
}

}  // namespace
