/*
 * Runs a callback when X11 reports that a window was reparented or its frame extents changed.
 * WatchFrame installs one filter on the application for each call; the filter compares events with
 * its window, queues the callback on a match and leaves the event to Qt. The window's destruction
 * removes and deletes the filter.
 */
#include "platform/framewatch.h"

#include <QWidget>

#ifdef KULMO_HAVE_X11
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <utility>

// After Qt's headers: Xlib's macros would meet Qt's names.
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#endif

namespace platform {

#ifdef KULMO_HAVE_X11
namespace {

class FrameFilter : public QAbstractNativeEventFilter {
 public:
  FrameFilter(QWidget* window, std::function<void()> changed, xcb_atom_t extents)
      : window_(window), changed_(std::move(changed)), extents_(extents) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !window_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    bool news = false;
    // The top bit only marks an event sent by another client, so it is masked off before the type
    // is compared.
    switch (event->response_type & 0x7F) {
      case XCB_REPARENT_NOTIFY:
        news = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == Id();
        break;
      case XCB_PROPERTY_NOTIFY: {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        news = p->window == Id() && p->atom == extents_;
        break;
      }
      default:
        break;
    }
    // Queued: Qt handles the event itself first.
    if (news) QMetaObject::invokeMethod(window_, changed_, Qt::QueuedConnection);
    return false;
  }

 private:
  xcb_window_t Id() const {
    // winId() would create a native window where there is none yet, so the attribute is tested
    // first; 0 matches no real window.
    return window_->testAttribute(Qt::WA_WState_Created) ? xcb_window_t(window_->winId()) : 0;
  }

  QPointer<QWidget> window_;
  std::function<void()> changed_;
  xcb_atom_t extents_;
};

}  // namespace
#endif

void WatchFrame(QWidget* window, std::function<void()> changed) {
#ifdef KULMO_HAVE_X11
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* dpy = x11 ? x11->display() : nullptr;
  if (!dpy) return;
  // False has the atom created if nobody has interned it yet, so a property set later still
  // matches.
  const Atom extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
  if (extents == None) return;
  auto* filter = new FrameFilter(window, std::move(changed), xcb_atom_t(extents));
  qGuiApp->installNativeEventFilter(filter);
  // Gone with the window.
  QObject::connect(window, &QObject::destroyed, qGuiApp, [filter] {
    qGuiApp->removeNativeEventFilter(filter);
    delete filter;
  });
#else
  (void)window;
  (void)changed;
#endif
}

}  // namespace platform
