#include "app/km_geometry.h"

#include <algorithm>
#include <cstdint>

namespace km_geometry {

namespace {

using Long = std::int64_t;

// The area that two rectangles share (a stored place may lie anywhere in int's range).
Long Overlap(const Rect& a, const Rect& b) {
  const Long w = std::min(Long(a.x) + a.width, Long(b.x) + b.width) - std::max(a.x, b.x);
  const Long h = std::min(Long(a.y) + a.height, Long(b.y) + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// The area that holds most of `r`; nullptr when none holds any of it.
const Rect* MostOf(const Rect& r, const std::vector<Rect>& areas) {
  const Rect* best = nullptr;
  Long most = 0;
  for (const Rect& area : areas) {
    const Long shared = Overlap(r, area);
    if (shared > most) {
      most = shared;
      best = &area;
    }
  }
  return best;
}

// The area nearest to `r` (the first of equals).
const Rect& Nearest(const Rect& r, const std::vector<Rect>& areas) {
  const auto gap = [](Long a, Long aEnd, Long b, Long bEnd) {
    return std::max<Long>({0, b - aEnd, a - bEnd});
  };
  const Rect* best = &areas.front();
  Long nearest = -1;
  for (const Rect& area : areas) {
    const Long dx = gap(r.x, Long(r.x) + r.width, area.x, Long(area.x) + area.width);
    const Long dy = gap(r.y, Long(r.y) + r.height, area.y, Long(area.y) + area.height);
    const Long distance = dx * dx + dy * dy;
    if (nearest < 0 || distance < nearest) {
      nearest = distance;
      best = &area;
    }
  }
  return *best;
}

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

Rect OnScreens(const Rect& outer, const std::vector<Rect>& areas, int titleBarHeight) {
  if (areas.empty()) return outer;
  const auto titleBar = [titleBarHeight](const Rect& r) {
    return Rect{r.x, r.y, r.width, std::min(std::max(titleBarHeight, 20), r.height)};
  };
  const Rect* screen = MostOf(titleBar(outer), areas);
  if (!screen) screen = MostOf(outer, areas);
  if (!screen) screen = &Nearest(titleBar(outer), areas);

  Rect r = outer;
  r.width = Clamp(r.width, 1, screen->width);
  r.height = Clamp(r.height, 1, screen->height);
  // Screens do not overlap: the title bar is wholly on them when their shares add up to it.
  const Rect bar = titleBar(r);
  Long shown = 0;
  for (const Rect& area : areas) shown += Overlap(bar, area);
  if (shown >= Long(bar.width) * bar.height) return r;
  r.x = Clamp(r.x, screen->x, screen->x + screen->width - r.width);
  r.y = Clamp(r.y, screen->y, screen->y + screen->height - r.height);
  return r;
}

Rect Widened(const Rect& outer, int wanted, int screenWidth) {
  Rect r = outer;
  if (wanted <= r.width) return r;
  if (wanted < screenWidth) {
    r.width = wanted;
  } else {
    r.width = std::max(r.width, screenWidth);
    r.x = std::max(r.x, 0);
  }
  if (Long(r.x) + r.width > screenWidth) r.x = screenWidth - r.width;
  return r;
}

}  // namespace km_geometry
