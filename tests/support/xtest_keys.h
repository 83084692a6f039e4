#pragma once
// Keys pressed as a keyboard presses them: by key code through XTEST on an X server, so that the
// server's keymap and its locked group decide what each key is (directly for an X client, through
// the compositor for a Wayland client of weston's X11 back end).
#include <string>
#include <vector>

class Tmainform;
struct _XDisplay;

namespace testing_support {

// An X key symbol (X11/X.h's KeySym, whose header's macros clash with Qt's names).
using KeySymbol = unsigned long;

// The X server's keymap made of the layouts ("us,il") and its group locked; false when
// setxkbmap fails.
bool SetKeymap(_XDisplay* dpy, const std::string& layouts);
void LockGroup(_XDisplay* dpy, int group);

// The key code of a key symbol in the keymap as it is now (read on a connection of its own: the
// keymap that Xlib keeps on a connection does not follow setxkbmap); 0 when it has none.
unsigned KeycodeOf(_XDisplay* dpy, KeySymbol sym);

// The keys held down in order, then released in reverse order.
void PressChord(_XDisplay* dpy, const std::vector<unsigned>& codes);

// Every item of the form's command table enabled and visible (a selection, something to undo, a
// find text, eight recent files), and no command run by its item (Ctrl+Q would close the window,
// Ctrl+N start another): what is left to see is whether a key reaches the item.
void ReadyEveryShortcut(Tmainform& form);

// Presses each shortcut of the command table by key code, with the keymap and group as they are,
// and expects its item run once. `trace` names the keymap and group in failures.
void ExpectEveryShortcutRuns(Tmainform& form, _XDisplay* dpy, const std::string& trace);

}  // namespace testing_support
