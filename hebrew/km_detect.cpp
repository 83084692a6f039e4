#include "hebrew/km_detect.h"

#include <array>

#include "hebrew/km_cnvrt.h"

namespace km_detect {

namespace {

enum : unsigned char { Other, Latin, Dos, Windows };

constexpr std::array<unsigned char, 256> kClass = [] {
  std::array<unsigned char, 256> c{};
  for (int b = 'A'; b <= 'Z'; ++b) c[b] = c[b + 32] = Latin;
  for (int b = 0x80; b <= 0x9A; ++b) c[b] = Dos;
  for (int b = 0xE0; b <= 0xFA; ++b) c[b] = Windows;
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
  std::size_t pos = 0;
  for (std::size_t line = 0; line < maxLines && pos < text.size(); ++line)
    CountLine(km_cnvrt::NextLine(text, pos), counts);
  return counts;
}

Language Decide(const LetterCounts& counts, bool mayBeDos) noexcept {
  if (mayBeDos && counts.dos > counts.windows) return Language::DosHebrew;
  if (counts.windows < counts.latin) return Language::English;
  return Language::WindowsHebrew;
}

}  // namespace km_detect
