#pragma once
// A plain string as the model of a piece table: its lines and its text, and random held text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/piecetable.h"

namespace piecetable_model {

using platform::PieceTable;

// The text a plain string holds, with the rules the table promises: an offset between a break's
// CR and LF is the CR's.
inline std::int64_t Snap(const std::string& s, std::int64_t at) {
  at = std::clamp<std::int64_t>(at, 0, static_cast<std::int64_t>(s.size()));
  return at > 0 && at < static_cast<std::int64_t>(s.size()) && s[at] == '\n' ? at - 1 : at;
}

inline std::vector<std::int64_t> LineStarts(const std::string& s) {
  std::vector<std::int64_t> starts{0};
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\n') starts.push_back(static_cast<std::int64_t>(i) + 1);
  return starts;
}

// Every line's start and end, and the line of every offset (or of every `step`-th).
inline void ExpectLines(const PieceTable& t, const std::string& s, std::size_t step = 1) {
  const std::vector<std::int64_t> starts = LineStarts(s);
  ASSERT_EQ(t.LineCount(), static_cast<std::int64_t>(starts.size()));
  for (std::size_t i = 0; i < starts.size(); i += step) {
    ASSERT_EQ(t.LineStart(static_cast<std::int64_t>(i)), starts[i]) << "line " << i;
    const std::int64_t end =
        i + 1 < starts.size() ? starts[i + 1] - 2 : static_cast<std::int64_t>(s.size());
    ASSERT_EQ(t.LineEnd(static_cast<std::int64_t>(i)), end) << "line " << i;
  }
  for (std::int64_t at = 0; at <= static_cast<std::int64_t>(s.size());
       at += static_cast<std::int64_t>(step)) {
    const auto line = std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1;
    ASSERT_EQ(t.LineOf(at), line) << "offset " << at;
  }
}

inline void ExpectText(const PieceTable& t, const std::string& s) {
  ASSERT_EQ(t.Size(), static_cast<std::int64_t>(s.size()));
  ASSERT_EQ(t.Breaks(), std::count(s.begin(), s.end(), '\n'));
  ASSERT_EQ(std::string(t.Text()), s);
}

// Held text of `n` bytes: letters, Hebrew, CR LF breaks and now and then a CR that is a
// character, alone or just before a break.
inline std::string RandomHeld(std::mt19937& random, std::size_t n) {
  std::uniform_int_distribution<int> kind(0, 19), letter(0, 255);
  std::string s;
  while (s.size() < n) {
    const int k = kind(random);
    if (k < 3)
      s += "\r\n";
    else if (k == 3)
      s += '\r';
    else
      s += static_cast<char>(k < 10 ? 0xE0 + k : 'a' + k);
  }
  return s;
}

}  // namespace piecetable_model
