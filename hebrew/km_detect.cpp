#include "hebrew/km_detect.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// A byte's class counted as one in the class's 16 bits of a word.
constexpr std::array<std::uint64_t, 256> kOneOfClass = [] {
  std::array<std::uint64_t, 256> one{};
  for (unsigned b = 0; b < 256; ++b) one[b] = std::uint64_t{1} << (16 * kClass[b]);
  return one;
}();

}  // namespace

void CountLine(std::string_view line, LetterCounts& counts) noexcept {
  std::array<std::size_t, 4> n{};
  // Bytes in turn into two words of four 16-bit counts (an addition a byte, the two words
  // independent), emptied before a count can pass 16 bits: a long line costs little.
  constexpr std::size_t kBlock = 2 * 0xFFFE;
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  for (std::size_t i = 0, size = line.size(); i < size;) {
    const std::size_t stop = std::min(size, i + kBlock);
    std::uint64_t a = 0, b = 0;
    for (; i + 2 <= stop; i += 2) {
      a += kOneOfClass[p[i]];
      b += kOneOfClass[p[i + 1]];
    }
    if (i < stop) a += kOneOfClass[p[i++]];
    for (int c = 0; c < 4; ++c) n[c] += ((a >> (16 * c)) & 0xFFFF) + ((b >> (16 * c)) & 0xFFFF);
  }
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
