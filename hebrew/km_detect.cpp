#include "hebrew/km_detect.h"

#include <array>

#include "platform/letters.h"
#include "platform/lines.h"

namespace km_detect {

namespace {

enum : unsigned char { Other, Latin, Dos, Windows };

constexpr std::array<unsigned char, 256> kClass = [] {
  std::array<unsigned char, 256> c{};
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    c[b] = letters::LatinLetterSet.Contains(byte) ? Latin
           : letters::DosHebrewSet.Contains(byte) ? Dos
           : letters::HebrewSet.Contains(byte)    ? Windows
                                                  : Other;
  }
  return c;
}();

}  // namespace

void CountLine(std::string_view line, LetterCounts& counts) noexcept {
  std::array<std::size_t, 4> n{};
  for (const char ch : line) ++n[kClass[static_cast<unsigned char>(ch)]];
  counts.latin += n[Latin];
  counts.dos += n[Dos];
  counts.windows += n[Windows];
}

LetterCounts CountSample(std::string_view text, std::size_t maxLines) noexcept {
  LetterCounts counts;
  std::size_t n = 0;
  for (const lines::Line& line : lines::Split(text)) {
    if (n++ == maxLines) break;
    CountLine(line.text, counts);
  }
  return counts;
}

Language Decide(const LetterCounts& counts, bool mayBeDos) noexcept {
  if (mayBeDos && counts.dos > counts.windows) return Language::DosHebrew;
  if (counts.windows < counts.latin) return Language::English;
  return Language::WindowsHebrew;
}

}  // namespace km_detect
