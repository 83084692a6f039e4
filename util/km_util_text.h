#pragma once
// Text rules of the editing and view commands that need no window: word runs, the time format
// of the date command, and the widest line of a text. Standard library only.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace km_util {

// '0'..'9', 'A'..'Z', 'a'..'z' and the Windows-1255 Hebrew letters 224..250; every other byte,
// line breaks included, is a gap.
bool IsWordChar(unsigned char c);

// Length of the run of bytes of one kind (word or gap) that begins at text[0]; 0 for an empty
// text.
std::size_t WordRunLength(std::string_view text);

// A Qt date-time format without its time-zone fields ("t" and its longer forms) and the blanks
// that joined them to the rest; quoted literals are kept as they are.
std::string WithoutTimeZone(std::string_view format);

// The width of the widest line of `text`, as long as it is wider than `atLeast`; `atLeast`
// otherwise. Lines end at each character for which `isBreak` holds (so CR LF makes an empty line
// between, which never wins). `measure(start, length)` gives a line's exact width in whole
// pixels; `advance(c)` is a character's width alone, so that a line's sum of advances bounds its
// exact width from above. Only lines whose bound beats the widest found so far are measured,
// widest bound first: one cheap pass over the text, and few exact measures.
template <typename Char, typename IsBreak, typename Advance, typename Measure>
int WidestLineOf(std::basic_string_view<Char> text, IsBreak isBreak, Advance advance, int atLeast,
                 Measure measure) {
  struct Candidate {
    double bound;
    std::size_t start, length;
  };
  std::vector<Candidate> candidates;
  std::size_t start = 0;
  double sum = 0;
  auto endLine = [&](std::size_t end) {
    // Exact widths are rounded to whole pixels: a bound that rounds to atLeast cannot win.
    if (std::lround(sum) > atLeast) candidates.push_back({sum, start, end - start});
    sum = 0;
    start = end + 1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isBreak(text[i]))
      endLine(i);
    else
      sum += advance(text[i]);
  }
  if (start < text.size()) endLine(text.size());
  if (candidates.empty()) return atLeast;

  // The widest bound first: after its measure, only the lines that could still beat it remain.
  auto byBound = [](const Candidate& a, const Candidate& b) { return a.bound > b.bound; };
  const auto top = std::min_element(candidates.begin(), candidates.end(), byBound);
  int widest = std::max(atLeast, measure(top->start, top->length));
  std::iter_swap(candidates.begin(), top);
  const auto rest =
      std::partition(candidates.begin() + 1, candidates.end(),
                     [&](const Candidate& c) { return std::lround(c.bound) > widest; });
  std::sort(candidates.begin() + 1, rest, byBound);
  for (auto c = candidates.begin() + 1; c != rest; ++c) {
    if (std::lround(c->bound) <= widest) break;
    widest = std::max(widest, measure(c->start, c->length));
  }
  return widest;
}

}  // namespace km_util
