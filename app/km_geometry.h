#pragma once
// The window's place rules in screen pixels, standard library only: where a stored place may put
// the window, and how the automatic width widens it.
#include <vector>

namespace km_geometry {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// A place read from the settings file (the window's outer frame), made one that can be shown:
// its size cut to the available area of the screen it is on, and, when its title bar (the top
// `titleBarHeight` rows, at least 20) is not wholly on the screens' available areas, moved onto
// that screen. The screen is the one holding most of the title bar, else most of the window,
// else the one nearest to the title bar. A place that can be shown is returned as it is.
Rect OnScreens(const Rect& outer, const std::vector<Rect>& areas, int titleBarHeight);

// The automatic width's widening of the outer frame `outer` to `wanted` pixels on a screen
// `screenWidth` wide: the window takes `wanted` when that is less than the screen width, else
// the screen width (with its left edge at 0); a window that now reaches past the screen's right
// edge is moved left to meet it. The window never becomes narrower; its top and height stay.
Rect Widened(const Rect& outer, int wanted, int screenWidth);

}  // namespace km_geometry
