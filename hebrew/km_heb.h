#pragma once
// Text direction, keyboard layout and the right-to-left menu bar.
class QMenuBar;

namespace km_heb {

// Lays the menu bar out from the right; its menus open right to left.
void SetMenuRightToLeft(QMenuBar* menu);

}  // namespace km_heb
