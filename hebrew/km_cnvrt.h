// km_cnvrt: character tables and line conversions between DOS Hebrew (code page 862,
// visual order) and Windows Hebrew (Windows-1255, logical order).
//
// Standard library only. Every routine accepts every byte value and never throws. The line
// routines take one line of at most 255 bytes in a LineBuf and allocate nothing; the line-list
// conversions below take lines of any length and give the same results for lines up to 255.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace km_cnvrt {

// A set of byte values held as 256 membership bits.
class ByteSet {
 public:
  constexpr ByteSet() = default;

  static constexpr ByteSet range(unsigned char first, unsigned char last) noexcept {
    ByteSet s;
    for (unsigned b = first; b <= last; ++b) s.insert(static_cast<unsigned char>(b));
    return s;
  }

  static constexpr ByteSet of(std::string_view chars) noexcept {
    ByteSet s;
    for (char c : chars) s.insert(static_cast<unsigned char>(c));
    return s;
  }

  constexpr bool contains(unsigned char c) const noexcept {
    return (m_words[c >> 6] >> (c & 63u)) & 1u;
  }

  constexpr int count() const noexcept {
    int n = 0;
    for (std::uint64_t w : m_words) n += std::popcount(w);
    return n;
  }

  constexpr ByteSet operator|(const ByteSet& o) const noexcept {
    ByteSet s;
    for (std::size_t i = 0; i < m_words.size(); ++i) s.m_words[i] = m_words[i] | o.m_words[i];
    return s;
  }

  constexpr ByteSet operator~() const noexcept {
    ByteSet s;
    for (std::size_t i = 0; i < m_words.size(); ++i) s.m_words[i] = ~m_words[i];
    return s;
  }

  constexpr bool operator==(const ByteSet&) const noexcept = default;

 private:
  constexpr void insert(unsigned char c) noexcept {
    m_words[c >> 6] |= std::uint64_t{1} << (c & 63u);
  }

  std::array<std::uint64_t, 4> m_words{};
};

// Character classes (constants: they need no building).
inline constexpr ByteSet LatinAlnumSet =
    ByteSet::range('0', '9') | ByteSet::range('A', 'Z') | ByteSet::range('a', 'z');
inline constexpr ByteSet HebrewSet = ByteSet::range(0xE0, 0xFA);  // Windows-1255 alef..tav
inline constexpr ByteSet BracketSet = ByteSet::of("()[]{}");
inline constexpr ByteSet HebOrBracketSet = HebrewSet | BracketSet;
// Separators for whole-word search: neither a Latin letter or digit nor a Hebrew letter.
inline constexpr ByteSet WordBreakSet = ~(LatinAlnumSet | HebrewSet);

inline constexpr std::size_t PadSpacesLength = 200;

// Built by InitTables(), read-only afterwards.
// ConvTable[b]: what byte b of a DOS Hebrew line becomes (0x80..0x9A -> 0xE0..0xFA,
// ( ) [ ] { } < > swapped with their partners, everything else unchanged).
extern const std::array<unsigned char, 256>& ConvTable;
// Exactly PadSpacesLength spaces.
extern const std::string_view PadSpaces;

// Fills ConvTable and PadSpaces. Runs once, from this unit's static initialiser, so the
// tables are ready before main(); a further call does nothing. Code that reads ConvTable or
// PadSpaces directly from a static initialiser of its own calls InitTables() first.
void InitTables() noexcept;

// One line of at most 255 bytes with an explicit length. `data` beyond `len` is unspecified.
struct LineBuf {
  static constexpr std::size_t Capacity = 255;

  unsigned char data[Capacity];
  unsigned char len = 0;

  // The first 255 bytes of `bytes` (the rest is dropped).
  static LineBuf FromBytes(std::string_view bytes) noexcept;

  std::string_view view() const noexcept { return {reinterpret_cast<const char*>(data), len}; }
  std::size_t size() const noexcept { return len; }
  bool empty() const noexcept { return len == 0; }
};

// ( ) [ ] { } give their partners; every other byte, '<' and '>' included, is returned as is.
unsigned char MirrorBracket(unsigned char c) noexcept;

// Logical <-> visual order without code-page change: Hebrew reversed, runs that begin with
// a Latin letter or digit kept in their own order. Same length as the source.
LineBuf ReverseHebrewLine(const LineBuf& source) noexcept;

// DOS line in visual order of a right-to-left document -> Windows line in logical order.
LineBuf DosToWinRTL(const LineBuf& source) noexcept;

// DOS line of a left-to-right document with each Hebrew run stored reversed -> Windows line.
LineBuf DosToWinLTR(const LineBuf& source) noexcept;

// Windows line in logical order -> DOS line in visual order, right-aligned in 78 columns:
// max(78, n) bytes.
LineBuf WinToDos(const LineBuf& source) noexcept;

// The routines above, applied to every line of a text.
enum class LineConversion { ReverseHebrew, DosToWinRTL, DosToWinLTR, WinToDos };

// The line of `text` that starts at `pos`, without its line break; `pos` moves past the break.
// Lines end at CR LF, a lone CR or a lone LF, as the editor splits them; a final line break ends
// the last line, so `for (pos = 0; pos < text.size();)` visits every line once.
std::string_view NextLine(std::string_view text, std::size_t& pos) noexcept;

// Every line of `text`, whatever its length, converted and followed by CR LF: an empty text
// gives an empty result. ConvertedLinesSize is the exact size of the result; ConvertLines
// writes it to `out` (room for that size) and returns it.
std::size_t ConvertedLinesSize(std::string_view text, LineConversion conversion) noexcept;
std::size_t ConvertLines(std::string_view text, LineConversion conversion, char* out) noexcept;
std::string ConvertLines(std::string_view text, LineConversion conversion);

}  // namespace km_cnvrt
