#pragma once
// Text rules of the editing and view commands that need no window: word runs, the time format
// of the date command, and the widest line of a text. Standard library only.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace km_util {

// '0'..'9', 'A'..'Z', 'a'..'z' and the Windows-1255 Hebrew letters 224..250; every other byte,
// line breaks included, is a gap.
bool IsWordChar(unsigned char c);

// Length of the run of bytes of one kind (word or gap) that begins at text[0]; 0 for an empty
// text.
std::size_t WordRunLength(std::string_view text);

// A Qt date-time format without its time-zone fields ("t" and its longer forms) and the blanks
// that joined them to the rest; quoted literals are kept as they are.
std::string WithoutTimeZone(std::string_view format);

// The width of the widest line of `text` (lines separated by CR LF, or by a lone LF or CR), as
// long as it is wider than `atLeast`; `atLeast` otherwise. `measure` gives a line's exact width;
// `advance` holds each byte's width alone, so that a line's sum of advances bounds its exact
// width from above. Only lines whose bound beats the widest found so far are measured, widest
// bound first.
int WidestLine(std::string_view text, const std::array<double, 256>& advance, int atLeast,
               const std::function<int(std::string_view line)>& measure);

}  // namespace km_util
