// The window's place: the settings file's place and the automatic width's widening, in terms of
// the outer frame. Until the window manager has framed the window its frame is not known: the
// window is placed as if it had none, and placed again, from what was asked, once the frame is
// there (FitOuterGeometry), the settings' place first and the widening after it.
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "app/km_geometry.h"
#include "app/km_main.h"

namespace {

km_geometry::Rect RectOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// The outer frame as the window manager has it now: a widget's own frame geometry is brought up
// to date only when the widget moves or is resized, and a frame can come without either.
QRect OuterOf(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle ? handle->frameGeometry() : window.frameGeometry();
}

// The screens' available areas, the primary first.
std::vector<km_geometry::Rect> ScreenAreas() {
  std::vector<km_geometry::Rect> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) areas.push_back(RectOf(primary->availableGeometry()));
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen != primary) areas.push_back(RectOf(screen->availableGeometry()));
  return areas;
}

}  // namespace

void Tmainform::SetOuterGeometry(const QRect& outer) {
  SetStoredPlace({outer.x(), outer.y(), outer.width(), outer.height()});
}

void Tmainform::SetStoredPlace(const StoredPlace& stored) {
  place_ = {};
  place_.active = true;
  place_.stored = stored;
  place_.inner = size();
  PlaceWindow();
}

void Tmainform::WidenWindow(int innerWidth) {
  // A window that something else resized since it was placed starts from its size now.
  if (!place_.active || size() != place_.placed) {
    place_ = {};
    place_.active = true;
    place_.inner = size();
  }
  place_.neededInner = std::max(place_.neededInner, innerWidth);
  PlaceWindow();
}

void Tmainform::FitOuterGeometry() {
  if (!place_.active) return;
  if (windowState() != Qt::WindowNoState) {
    place_ = {};
    return;
  }
  if (OuterOf(*this).size() == geometry().size()) return;  // not framed yet
  PlaceWindow();
}

void Tmainform::PlaceWindow() {
  const QRect frame = OuterOf(*this);
  const QSize border = frame.size() - geometry().size();
  const StoredPlace& s = place_.stored;
  km_geometry::Rect r{s.left.value_or(frame.x()), s.top.value_or(frame.y()),
                      s.width.value_or(place_.inner.width() + border.width()),
                      s.height.value_or(place_.inner.height() + border.height())};
  if (s.left || s.top || s.width || s.height)
    r = km_geometry::OnScreens(r, ScreenAreas(), geometry().y() - frame.y());
  if (place_.neededInner > 0) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    r = km_geometry::Widened(r, place_.neededInner + border.width(),
                             screen ? screen->geometry().width() : r.width);
  }
  // A place nobody asked for is the window manager's to choose. A window's position is its
  // frame's, by the frame Qt knew at its last move: the client goes where the frame now puts it.
  if (QPoint(r.x, r.y) != frame.topLeft())
    move(QPoint(r.x, r.y) + (geometry().topLeft() - frame.topLeft()) -
         (geometry().topLeft() - pos()));
  resize(r.width - border.width(), r.height - border.height());
  place_.placed = size();
  if (!border.isNull()) place_ = {};
}
