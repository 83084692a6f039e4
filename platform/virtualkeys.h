#pragma once
// The virtual keys that key messages to the editor carry (Memo::SendKeyMessage), by the values
// of the Windows key codes.

namespace platform {

inline constexpr int kVkShift = 0x10;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkHome = 0x24;

}  // namespace platform
