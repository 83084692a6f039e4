#pragma once
// Process-wide set-up of the toolkit: translations, design fonts, the tool-tip pause; the wait
// cursor.
class QApplication;
class QFont;
class QWidget;

namespace platform {

// Loads Qt's Hebrew translation, maps the design font faces onto installed ones and
// installs the style that carries the hint pause and lays right-to-left menus out.
void SetUpApplication(QApplication& app);

// The delay before a tool tip shows, in milliseconds.
void SetHintPause(int milliseconds);

// Whether the program can place its own windows: not under Wayland, where the compositor does.
bool PlacesOwnWindows();

// Minimises a top-level window. A Wayland compositor ignores the request while the window is not
// yet on the screen: there it is made once the window has drawn its first frame.
void Minimize(QWidget* window);

// The wait cursor over every window of the program for the life of the object.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The design fonts: the window's "MS Sans Serif" 8 points and the editor's fixed-pitch "System".
QFont DesignWindowFont();
// 13 pixels high at 96 dots per inch is 10 points.
QFont DesignEditorFont(int pointSize = 10);

}  // namespace platform
