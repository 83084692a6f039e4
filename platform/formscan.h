#pragma once
// What a file's bytes say of their Unicode form where no mark says it: how far they are UTF-8,
// and UTF-16 told by its zero bytes. Standard library only.
#include <cstddef>
#include <string_view>

namespace formscan {

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The bytes beyond ASCII (0x80..0xFF) and those of them in no valid UTF-8 sequence (stray):
// overlong forms, surrogates, code points past U+10FFFF, lone continuation bytes and sequences
// cut short count as stray, a byte at a time.
struct Utf8Survey {
  std::size_t nonAscii = 0;
  std::size_t stray = 0;
  std::size_t firstStray = kNone;  // the offset of the first stray byte
  bool hebrew = false;             // a valid sequence is a Hebrew letter (U+05D0..U+05EA)

  // UTF-8 Hebrew but for a few stray bytes: at least 95% of the bytes beyond ASCII in valid
  // sequences, a Hebrew letter among them, and a stray byte.
  bool NearlyHebrew() const { return stray > 0 && hebrew && 20 * stray <= nonAscii; }
};

// The length of the valid UTF-8 sequence at `p` (a byte beyond ASCII, `left` bytes from there
// to the end) and its code point `c`; 0 for none (a stray byte at `p`).
std::size_t Utf8SequenceAt(const unsigned char* p, std::size_t left, char32_t& c);

// Stops once more than one in 20 of the bytes beyond ASCII are stray, whatever the rest holds:
// the counts are then those up to there, and firstStray is exact in every case.
Utf8Survey SurveyUtf8(std::string_view bytes);

// The bytes of `bytes` that do not continue a UTF-8 sequence (10xxxxxx): the characters of valid
// UTF-8, and the most that any UTF-8 of those bytes holds.
std::size_t Utf8Characters(std::string_view bytes);

// The length of the ASCII bytes (0x00..0x7F) that begin `bytes`.
std::size_t AsciiLength(std::string_view bytes);

enum class Utf16 { None, LittleEndian, BigEndian };

// UTF-16 without a byte-order mark: an even length, and in the first 4 KiB at least three
// quarters of the odd positions zero and no even one (little-endian), or the other way round
// (big-endian).
Utf16 Utf16ByZeros(std::string_view bytes);

}  // namespace formscan
