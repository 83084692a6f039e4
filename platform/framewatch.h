#pragma once
// News of a top-level window's frame from the window manager: under X11 the frame comes (the
// window reparented, _NET_FRAME_EXTENTS set or changed) with no Qt event of its own when the
// window keeps its place on the screen.
#include <functional>

class QWidget;

namespace platform {

// Calls `changed` after each such news for `window`, once Qt has taken it in (its frame geometry
// is then the new one), for as long as `window` lives. Nothing where the program does not run
// on X11.
void WatchFrame(QWidget* window, std::function<void()> changed);

}  // namespace platform
