#pragma once
// The option set of the find and replace dialogs, 16 bits. Standard library only.
#include <cstdint>

namespace platform {

using TFindOptions = std::uint16_t;

inline constexpr TFindOptions frDown = 0x0001;        // towards the end; clear: towards the start
inline constexpr TFindOptions frMatchCase = 0x0020;   // exact; clear: a..z fold to A..Z
inline constexpr TFindOptions frReplace = 0x0200;     // the press was Replace
inline constexpr TFindOptions frReplaceAll = 0x0400;  // the press was Replace all
inline constexpr TFindOptions frWholeWord = 0x0800;   // whole words only

}  // namespace platform
