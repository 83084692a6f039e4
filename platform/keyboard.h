#pragma once
// Keyboard layouts, named by their layout identifiers: "0000040D" Hebrew, "00000409" US English.
//
// On X11 a layout is one group of the XKB keymap: Hebrew is the group named "Hebrew" (or one whose
// name starts with "Hebrew"); US English is the group named "English (US)", else the first whose
// name starts with "English", else the first that is not Hebrew. The group is locked on the core
// keyboard, which all clients of the display share, so the program keeps a layout of its own as
// if per application: its group is locked while one of its windows has the keyboard focus, and
// when the focus goes to another program the group that was active before the program took the
// keyboard is given back (unless something else changed the group meanwhile); the same at exit.
// On Windows the system's layout calls are used. Under Wayland the desktop chooses the layout.
// Elsewhere, and on X11 without a display (the offscreen platform), loading fails and no name can
// be read.
#include <QString>
#include <Qt>
#include <optional>

class QKeyEvent;

namespace platform {

// Loads and activates the layout named by id (hexadecimal digits in either case) for the
// program's input: on X11 at once while the program has the keyboard focus, else when it gets it.
// False, with nothing changed, when it cannot: an identifier the platform does not know, a
// keymap without such a group, no display, Wayland.
bool LoadKeyboardLayout(const QString& id);

// Under Wayland a client cannot choose the keyboard layout: the desktop does.
bool DesktopChoosesKeyboardLayout();

// The key that the physical key of a key press types in the keymap's first Latin group (the first
// that types every letter a to z), at its first level, as a Qt key (Qt::Key_Q for "q"): what a
// shortcut belongs to, whatever layout is active. The keymap is the X server's on X11 and the
// compositor's under Wayland. Qt::Key_unknown where there is no such group, the key types no
// ASCII character there, or the keymap cannot be read (offscreen, a compositor without a
// keyboard, a build without the Wayland client libraries).
Qt::Key LatinKeyOf(const QKeyEvent& event);

// The identifier of the active layout (8 hexadecimal digits, upper case), or nullopt when it
// cannot be read. On X11 the US English group and a group of the layout "us" (any variant) read as
// "00000409"; another group reads as the identifier of its language when it is one of a few common
// ones (German "00000407", ...), else "00000000".
std::optional<QString> ActiveKeyboardLayoutName();

}  // namespace platform
