#pragma once
// Text direction, keyboard layout and the right-to-left menu bar.
#include <functional>

class QMenuBar;

namespace platform {
class Memo;
}

enum TTextDirection { drRightToLeft = 0, drLeftToRight = 1 };

namespace km_heb {

// Alignment flush right or left, then the Ctrl+Shift pair of that side sent to the editor.
void SetDirection(platform::Memo* editor, TTextDirection d);

// Ctrl down, Shift down, Shift up, Ctrl up: the right-hand keys for right to left, the left-hand
// keys for left to right; delivered before the call returns.
void SendCtrlShift(platform::Memo* window, TTextDirection d);

// The editor's direction as its reading order says.
TTextDirection CurrentDirection(const platform::Memo* editor);

// Commands that rebuild or resize the editor keep its direction: reads it, makes the change,
// then sets the same direction again.
void KeepDirection(platform::Memo* editor, const std::function<void()>& change);

// Lays the menu bar out from the right; its menus open right to left.
void SetMenuRightToLeft(QMenuBar* menu);

// drRightToLeft activates the Hebrew layout, drLeftToRight US English. A layout that cannot be
// loaded leaves the active one as it was.
void SetKeyboardLayout(TTextDirection d);

// US English active: Hebrew; any other layout: US English. Nothing when the active layout
// cannot be read.
void ToggleKeyboardLayout();

}  // namespace km_heb
