// km_detect: the letter counts that decide a loaded document's language. Standard library only.
#pragma once

#include <cstddef>
#include <string_view>

namespace km_detect {

// The sample: this many lines from the top of the document.
inline constexpr std::size_t SampleLines = 50;

// Byte ranges, not meanings (platform/letters.h): LatinLetterSet, DosHebrewSet (also Windows-1255
// typographic quotes and dashes) and HebrewSet, the Windows Hebrew letters.
struct LetterCounts {
  std::size_t latin = 0;
  std::size_t dos = 0;
  std::size_t windows = 0;
};

// Adds the letters of one line.
void CountLine(std::string_view line, LetterCounts& counts) noexcept;

// The letters of the first `maxLines` lines of a text (lines::Split: CR LF, a lone CR or a lone
// LF ends a line).
LetterCounts CountSample(std::string_view text, std::size_t maxLines = SampleLines) noexcept;

enum class Language {
  DosHebrew,      // more DOS than Windows letters: to be converted
  English,        // fewer Windows letters than Latin ones: left to right
  WindowsHebrew,  // otherwise, no letters at all included: right to left
};

// `mayBeDos` false: text that cannot be DOS Hebrew (decoded from a Unicode form, or such a file
// held byte by byte) is only English or Windows Hebrew.
Language Decide(const LetterCounts& counts, bool mayBeDos = true) noexcept;

}  // namespace km_detect
