#pragma once
// The notation that test tables use for single-byte text, first byte at the left: "{E0}" is the
// byte 0xE0 (two hexadecimal digits, either case) and "␣" a space; every other character stands
// for itself, a "{" that does not open such a group included.
#include <string>
#include <string_view>

namespace testing_support {

// The bytes that the notation spells.
std::string Bytes(std::string_view notation);

// Bytes in the notation, for failure messages: a space as "␣"; "{", controls and bytes above
// 0x7E as "{XX}".
std::string Notation(std::string_view bytes);

}  // namespace testing_support
