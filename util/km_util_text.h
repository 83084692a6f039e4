#pragma once
// Text rules of the editing and view commands that need no window: word runs, the time format
// of the date command, and the widest line of a text. Standard library only.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lines.h"

namespace km_util {

// Latin letters, digits and the Windows-1255 Hebrew letters: every byte outside
// letters::WordBreakSet. Every other byte, line breaks included, is a gap.
bool IsWordChar(unsigned char c);

// Length of the run of bytes of one kind (word or gap) that begins at text[0]; 0 for an empty
// text.
std::size_t WordRunLength(std::string_view text);

// A Qt date-time format without its time-zone fields ("t" and its longer forms) and the blanks
// that joined them to the rest; quoted literals are kept as they are.
std::string WithoutTimeZone(std::string_view format);

// WidestLineOf's unit of character advances: 64ths of a pixel, the unit in which fonts lay
// text out.
inline constexpr int kSubpixels = 64;

// The width of the widest line of `text`, as long as it is wider than `atLeast`; `atLeast`
// otherwise. Lines end at each CR and each LF (so CR LF makes an empty line between, which never
// wins). `measure(start, length)` gives a line's exact width in whole pixels; `advance(c)` is
// what a character adds to a line's width in 64ths of a pixel (rounded up), such that a line's
// sum of advances bounds its exact width from above: its width alone, where no kerning pushes it
// away from its neighbour. It is called for the characters of each line in order, line after
// line. Only lines whose bound beats the widest found so far are measured, widest bound first:
// one cheap pass over the text, and few exact measures. Once a line measures `enough` or more,
// no other is measured: the result is that line's width.
template <typename Char, typename Advance, typename Measure>
int WidestLineOf(std::basic_string_view<Char> text, Advance advance, int atLeast, int enough,
                 Measure measure) {
  struct Candidate {
    std::int64_t bound;
    std::size_t start, length;
  };
  // Exact widths are rounded to whole pixels: a line can be wider than `width` only when its
  // bound is at least half a pixel more.
  auto canBeat = [](std::int64_t bound, int width) {
    return bound >= std::int64_t{width} * kSubpixels + kSubpixels / 2;
  };
  // Empty lines, many in a row where lines are empty, are passed over a word at a time.
  const bool emptyLoses = !canBeat(0, atLeast);
  auto byBound = [](const Candidate& a, const Candidate& b) { return a.bound > b.bound; };
  int widest = atLeast;
  // The lines that could beat the widest measured so far. Where they grow many (a text of many
  // lines wider than `atLeast`), the one of the widest bound is measured and those it leaves no
  // chance are let go, so that they stay few; those it leaves are let grow to twice as many.
  constexpr std::size_t kManyCandidates = std::size_t{1} << 16;
  std::size_t many = kManyCandidates;
  std::vector<Candidate> candidates;
  auto measureWidestBound = [&] {
    const auto top = std::min_element(candidates.begin(), candidates.end(), byBound);
    widest = std::max(widest, measure(top->start, top->length));
    *top = candidates.back();
    candidates.pop_back();
    std::erase_if(candidates, [&](const Candidate& c) { return !canBeat(c.bound, widest); });
  };
  const Char* const data = text.data();
  const std::size_t size = text.size();
  for (std::size_t start = 0; start < size;) {
    if (emptyLoses) {
      start = static_cast<std::size_t>(lines::PastBreaks(data + start, data + size) - data);
      if (start == size) break;
    }
    // Whole numbers added up in a register: this loop over every character is the cost.
    std::int64_t sum = 0;
    std::size_t end = start;
    for (; end < size && data[end] != Char('\r') && data[end] != Char('\n'); ++end)
      sum += advance(data[end]);
    if (canBeat(sum, widest)) {
      candidates.push_back({sum, start, end - start});
      if (candidates.size() == many) {
        measureWidestBound();
        if (widest >= enough) return widest;
        many = std::max(kManyCandidates, 2 * candidates.size());
      }
    }
    start = end + 1;
  }
  if (candidates.empty()) return widest;

  // The widest bound first: after its measure, only the lines that could still beat it remain.
  const auto top = std::min_element(candidates.begin(), candidates.end(), byBound);
  widest = std::max(widest, measure(top->start, top->length));
  if (widest >= enough) return widest;
  std::iter_swap(candidates.begin(), top);
  const auto rest = std::partition(candidates.begin() + 1, candidates.end(),
                                   [&](const Candidate& c) { return canBeat(c.bound, widest); });
  std::sort(candidates.begin() + 1, rest, byBound);
  for (auto c = candidates.begin() + 1; c != rest && widest < enough; ++c) {
    if (!canBeat(c->bound, widest)) break;
    widest = std::max(widest, measure(c->start, c->length));
  }
  return widest;
}

}  // namespace km_util
