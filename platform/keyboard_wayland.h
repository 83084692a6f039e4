#pragma once
// The compositor's keymap under Wayland, read through a keyboard of the program's own on Qt's
// connection and kept current whenever the compositor sends a new one.
#include <cstdint>

namespace platform {

// The key symbol that the XKB key code `key` (the evdev code + 8, a key event's native scan code
// under Wayland) gives at the first level of the keymap's first Latin group (the first that types
// every letter a to z). 0 where there is no such group, the key gives nothing there, or there is
// no keymap: no Wayland connection, no seat, no keyboard, a keymap that does not compile.
std::uint32_t WaylandLatinSymbol(std::uint32_t key);

}  // namespace platform
