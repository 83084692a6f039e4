#pragma once
// Text rules of the editing and view commands that need no window: word runs, the time format
// of the date command, and the widest line of a text. Standard library only.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lines.h"
#include "platform/onthreads.h"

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

namespace widest_detail {

struct Candidate {
  std::int64_t bound;
  std::size_t start, length;
};

// Exact widths are rounded to whole pixels: a line can be wider than `width` only when its bound
// is at least half a pixel more.
inline bool CanBeat(std::int64_t bound, int width) {
  return bound >= std::int64_t{width} * kSubpixels + kSubpixels / 2;
}

// Each line of text[from, to) (`from` a line's start) with its bound: `onLine(bound, start,
// length)`, until it returns false; empty lines are passed over where `skipEmpty`. Where the scan
// stopped: the next line's start, or `to`.
template <typename Char, typename Advance, typename OnLine>
std::size_t ScanLines(const Char* data, std::size_t from, std::size_t to, const Advance& advance,
                      bool skipEmpty, OnLine onLine) {
  for (std::size_t start = from; start < to;) {
    // Many empty lines in a row are passed over a word at a time.
    if (skipEmpty) {
      start = static_cast<std::size_t>(lines::PastBreaks(data + start, data + to) - data);
      if (start == to) break;
    }
    // Whole numbers added up in a register, a fresh copy of the advance function's state too:
    // this loop over every character is the cost.
    std::int64_t sum = 0;
    std::size_t end = start;
    Advance line = advance;
    for (; end < to && data[end] != Char('\r') && data[end] != Char('\n'); ++end)
      sum += line(data[end]);
    if (!onLine(sum, start, end - start)) return std::min(to, end + 1);
    start = end + 1;
  }
  return to;
}

}  // namespace widest_detail

// The width of the widest line of `text`, as long as it is wider than `atLeast`; `atLeast`
// otherwise. Lines end at each CR and each LF (so CR LF makes an empty line between, which never
// wins). `measure(start, length)` gives a line's exact width in whole pixels; an advance
// function gives what a character adds to a line's width in 64ths of a pixel (rounded up), such
// that a line's sum of advances bounds its exact width from above: its width alone, where no
// kerning pushes it away from its neighbour. Only lines whose bound beats the widest found so
// far are measured, widest bound first: one cheap pass over the text, and few exact measures.
// Once a line measures `enough` or more, no other is measured: the result is that line's width.
//
// The pass is cut at line breaks into `advances.size()` parts that run at once, each but the
// first on a thread of its own. Each line's characters are given in order to a fresh copy of
// its part's advance function, `advances[p]`, made on the part's thread. `measure` is called on
// this thread only.
template <typename Char, typename Advance, typename Measure>
int WidestLineOfInParts(std::basic_string_view<Char> text, std::span<Advance> advances, int atLeast,
                        int enough, Measure measure) {
  using widest_detail::CanBeat;
  using widest_detail::Candidate;
  auto byBound = [](const Candidate& a, const Candidate& b) { return a.bound > b.bound; };
  const Char* const data = text.data();
  const std::size_t size = text.size();
  // Each part from a line's start.
  const std::size_t parts = std::max<std::size_t>(1, advances.size());
  std::vector<std::size_t> from(parts + 1, size);
  from[0] = 0;
  for (std::size_t p = 1; p < parts; ++p) {
    // Past the first break from the byte before the cut on.
    const std::size_t cut = std::max(from[p - 1], size / parts * p);
    std::size_t next = 0;
    if (cut > 0)
      next = static_cast<std::size_t>(
                 lines::FindEither(data + cut - 1, data + size, Char('\r'), Char('\n')) - data) +
             1;
    from[p] = std::min(size, next);
  }
  // The line of the widest bound of each part, measured first: it leaves few others a chance.
  const bool emptyLoses = !CanBeat(0, atLeast);
  std::vector<Candidate> tops(parts);
  onthreads::Run(parts, [&](std::size_t p) {
    Candidate top{-1, 0, 0};
    widest_detail::ScanLines(data, from[p], from[p + 1], advances[p], emptyLoses,
                             [&](std::int64_t bound, std::size_t start, std::size_t length) {
                               if (bound > top.bound) top = {bound, start, length};
                               return true;
                             });
    tops[p] = top;
  });
  const Candidate first = *std::min_element(tops.begin(), tops.end(), byBound);
  if (!CanBeat(first.bound, atLeast)) return atLeast;
  int widest = std::max(atLeast, measure(first.start, first.length));
  // Drawn as wide as its bound, it leaves no line a chance: none has a greater bound.
  if (widest >= enough || !CanBeat(first.bound, widest)) return widest;
  // The other lines that could beat the widest measured so far. Where they grow many (a text of
  // many lines of nearly the same width), the one of the widest bound is measured and those it
  // leaves no chance are let go, so that they stay few; those it leaves are let grow to twice as
  // many. A part that finds many stops there, and goes on here.
  constexpr std::size_t kManyCandidates = std::size_t{1} << 16;
  const auto collect = [&first](std::vector<Candidate>& found, std::size_t most, int width) {
    return
        [&found, &first, most, width](std::int64_t bound, std::size_t start, std::size_t length) {
          if (start == first.start || !CanBeat(bound, width)) return true;
          found.push_back({bound, start, length});
          return found.size() < most;
        };
  };
  std::vector<std::vector<Candidate>> found(parts);
  std::vector<std::size_t> stopped(parts);
  onthreads::Run(parts, [&](std::size_t p) {
    stopped[p] =
        widest_detail::ScanLines(data, from[p], from[p + 1], advances[p], !CanBeat(0, widest),
                                 collect(found[p], kManyCandidates, widest));
  });
  std::vector<Candidate> candidates = std::move(found[0]);
  for (std::size_t p = 1; p < parts; ++p)
    candidates.insert(candidates.end(), found[p].begin(), found[p].end());
  std::size_t many = kManyCandidates;
  auto measureWidestBound = [&] {
    const auto top = std::min_element(candidates.begin(), candidates.end(), byBound);
    widest = std::max(widest, measure(top->start, top->length));
    *top = candidates.back();
    candidates.pop_back();
    std::erase_if(candidates, [&](const Candidate& c) { return !CanBeat(c.bound, widest); });
  };
  auto keepFew = [&] {
    while (candidates.size() >= many && widest < enough) {
      measureWidestBound();
      many = std::max(kManyCandidates, 2 * candidates.size());
    }
    return widest < enough;
  };
  if (!keepFew()) return widest;
  for (std::size_t p = 0; p < parts; ++p)
    for (std::size_t at = stopped[p]; at < from[p + 1];) {
      at = widest_detail::ScanLines(data, at, from[p + 1], advances[p], !CanBeat(0, widest),
                                    collect(candidates, many, widest));
      if (!keepFew()) return widest;
    }
  if (candidates.empty()) return widest;

  // The widest bound first: after its measure, only the lines that could still beat it remain.
  const auto top = std::min_element(candidates.begin(), candidates.end(), byBound);
  widest = std::max(widest, measure(top->start, top->length));
  if (widest >= enough) return widest;
  std::iter_swap(candidates.begin(), top);
  const auto rest = std::partition(candidates.begin() + 1, candidates.end(),
                                   [&](const Candidate& c) { return CanBeat(c.bound, widest); });
  std::sort(candidates.begin() + 1, rest, byBound);
  for (auto c = candidates.begin() + 1; c != rest && widest < enough; ++c) {
    if (!CanBeat(c->bound, widest)) break;
    widest = std::max(widest, measure(c->start, c->length));
  }
  return widest;
}

// WidestLineOfInParts in one part, here: a copy of `advance` for each line.
template <typename Char, typename Advance, typename Measure>
int WidestLineOf(std::basic_string_view<Char> text, Advance advance, int atLeast, int enough,
                 Measure measure) {
  return WidestLineOfInParts(text, std::span<Advance>(&advance, 1), atLeast, enough, measure);
}

}  // namespace km_util
