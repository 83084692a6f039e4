#pragma once
// Keyboard layouts, named by their layout identifiers: "0000040D" Hebrew, "00000409" US English.
//
// On X11 a layout is one group of the XKB keymap: Hebrew is the group named "Hebrew" (or one whose
// name starts with "Hebrew"); US English is the group named "English (US)", else the first whose
// name starts with "English", else the first that is not Hebrew. Loading locks that group
// on the core keyboard, so it is the layout of every client of the display, this program included.
// On Windows the system's layout calls are used. Elsewhere, and on X11 without a display (the
// offscreen platform), loading fails and no name can be read.
#include <QString>
#include <optional>

namespace platform {

// Loads and activates the layout named by id (hexadecimal digits in either case) for the
// program's input. False, with nothing changed, when it cannot: an identifier the platform does
// not know, a keymap without such a group, no display.
bool LoadKeyboardLayout(const QString& id);

// The identifier of the active layout (8 hexadecimal digits, upper case), or nullopt when it
// cannot be read. On X11 the US English group and a group of the layout "us" (any variant) read as
// "00000409"; another group reads as the identifier of its language when it is one of a few common
// ones (German "00000407", ...), else "00000000".
std::optional<QString> ActiveKeyboardLayoutName();

}  // namespace platform
