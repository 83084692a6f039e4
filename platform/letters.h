#pragma once
// The letter classes of the document's bytes: Latin letters and digits, the Hebrew letters of
// Windows-1255 and of DOS code page 862, brackets. Standard library only; every set is a constant.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace letters {

// A set of byte values held as 256 membership bits.
class ByteSet {
 public:
  constexpr ByteSet() = default;

  static constexpr ByteSet Range(unsigned char first, unsigned char last) noexcept {
    ByteSet s;
    for (unsigned b = first; b <= last; ++b) s.Insert(static_cast<unsigned char>(b));
    return s;
  }

  static constexpr ByteSet Of(std::string_view chars) noexcept {
    ByteSet s;
    for (char c : chars) s.Insert(static_cast<unsigned char>(c));
    return s;
  }

  constexpr bool Contains(unsigned char c) const noexcept {
    return (words_[c >> 6] >> (c & 63u)) & 1u;
  }

  constexpr int Count() const noexcept {
    int n = 0;
    for (std::uint64_t w : words_) n += std::popcount(w);
    return n;
  }

  constexpr ByteSet operator|(const ByteSet& o) const noexcept {
    ByteSet s;
    for (std::size_t i = 0; i < words_.size(); ++i) s.words_[i] = words_[i] | o.words_[i];
    return s;
  }

  constexpr ByteSet operator~() const noexcept {
    ByteSet s;
    for (std::size_t i = 0; i < words_.size(); ++i) s.words_[i] = ~words_[i];
    return s;
  }

  constexpr bool operator==(const ByteSet&) const noexcept = default;

 private:
  constexpr void Insert(unsigned char c) noexcept {
    words_[c >> 6] |= std::uint64_t{1} << (c & 63u);
  }

  std::array<std::uint64_t, 4> words_{};
};

// Hebrew alef..tav: the same 27 letters in the same order in both code pages.
inline constexpr unsigned char WinAlef = 0xE0, WinTav = 0xFA;  // Windows-1255
inline constexpr unsigned char DosAlef = 0x80, DosTav = 0x9A;  // code page 862
inline constexpr unsigned char CodePageShift = WinAlef - DosAlef;

inline constexpr ByteSet LatinLetterSet = ByteSet::Range('A', 'Z') | ByteSet::Range('a', 'z');
inline constexpr ByteSet LatinAlnumSet = ByteSet::Range('0', '9') | LatinLetterSet;
inline constexpr ByteSet HebrewSet = ByteSet::Range(WinAlef, WinTav);
// Also Windows-1255's typographic quotes and dashes: a byte range, not a meaning.
inline constexpr ByteSet DosHebrewSet = ByteSet::Range(DosAlef, DosTav);
inline constexpr ByteSet BracketSet = ByteSet::Of("()[]{}");
inline constexpr ByteSet HebOrBracketSet = HebrewSet | BracketSet;
// Separators of words (whole-word search, deleting a word): neither a Latin letter or digit
// nor a Hebrew letter.
inline constexpr ByteSet WordBreakSet = ~(LatinAlnumSet | HebrewSet);

}  // namespace letters
