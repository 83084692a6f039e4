// km_cnvrt: character tables and line conversions between DOS Hebrew (code page 862,
// visual order) and Windows Hebrew (Windows-1255, logical order).
//
// Standard library only (threads included). Every routine accepts every byte value and never
// throws. The line routines take one line of at most 255 bytes in a LineBuf and allocate
// nothing; the line-list conversions below take lines of any length and give the same results
// for lines up to 255.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/letters.h"

namespace km_cnvrt {

// Character classes: the letter classes of the document's bytes, under the names this unit gives
// them.
using letters::BracketSet;
using letters::ByteSet;
using letters::HebOrBracketSet;
using letters::HebrewSet;
using letters::LatinAlnumSet;
using letters::WordBreakSet;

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

  std::string_view View() const noexcept { return {reinterpret_cast<const char*>(data), len}; }
  std::size_t Size() const noexcept { return len; }
  bool Empty() const noexcept { return len == 0; }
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

// Every line of `text` (lines::Split), whatever its length, converted and followed by CR LF: an
// empty text gives an empty result. ConvertedLinesSize is the exact size of the result;
// ConvertLines writes it to `out` (room for that size) and returns it; a text of several MiB is
// converted in parts on as many threads as there are processors, up to sixteen.
std::size_t ConvertedLinesSize(std::string_view text, LineConversion conversion) noexcept;
std::size_t ConvertLines(std::string_view text, LineConversion conversion, char* out) noexcept;
std::string ConvertLines(std::string_view text, LineConversion conversion);

}  // namespace km_cnvrt
