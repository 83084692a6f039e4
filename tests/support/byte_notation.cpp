/*
 * Converts between raw single-byte text and a printable spelling of it. Bytes scans from the left
 * and tries the visible space, then a four-character hex group, then a literal byte. Notation
 * escapes each "{" and each byte above 0x7E, so Bytes turns its output back into the same bytes.
 */
#include "tests/support/byte_notation.h"

namespace testing_support {

namespace {

constexpr std::string_view kVisibleSpace = "␣";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string Bytes(std::string_view notation) {
  std::string out;
  for (std::size_t i = 0; i < notation.size();) {
    if (notation.substr(i).starts_with(kVisibleSpace)) {
      out += ' ';
      i += kVisibleSpace.size();
    } else if (notation[i] == '{' && i + 3 < notation.size() && notation[i + 3] == '}' &&
               HexDigit(notation[i + 1]) >= 0 && HexDigit(notation[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(notation[i + 1]) * 16 + HexDigit(notation[i + 2]));
      i += 4;
    } else {
      out += notation[i++];
    }
  }
  return out;
}

std::string Notation(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that a high byte is not negative as an index: 0xE0 gives kHex[14] and kHex[0],
  // "{E0}".
  for (const unsigned char c : bytes) {
    if (c == ' ')
      out += kVisibleSpace;
    else if (c < 0x20 || c > 0x7E || c == '{')
      out += {'{', kHex[c >> 4], kHex[c & 15], '}'};
    else
      out += static_cast<char>(c);
  }
  return out;
}

}  // namespace testing_support
