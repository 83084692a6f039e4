#include "platform/keyboard_wayland.h"

#include <qpa/qplatformnativeinterface.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/latingroup.h"

namespace platform {

namespace {

struct KeymapUnref {
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct ContextUnref {
  void operator()(xkb_context* context) const { xkb_context_unref(context); }
};

wl_proxy* AsProxy(void* object) { return static_cast<wl_proxy*>(object); }

// The keymap of the compositor's first seat. The compositor sends the keymap to every keyboard
// of the seat when the keyboard is made and again whenever it changes, so a keyboard of its own
// (beside Qt's) follows it. Its first events come through round trips on a queue of its own,
// so that the keymap is there at the first question; after that they are dispatched with Qt's
// (the default queue, in the main thread), where a new keymap arrives ahead of the key events
// that follow it.
class CompositorKeymap {
 public:
  // Null where Qt does not speak to a Wayland compositor. Made at the first question and kept
  // while the application lives.
  static CompositorKeymap* Instance() {
    if (!instance_ && qGuiApp) {
      QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
      auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration(
                                   QByteArrayLiteral("wl_display")))
                             : nullptr;
      if (display) {
        instance_ = new CompositorKeymap(display);
        // Ahead of the platform's end, which closes the connection.
        qAddPostRoutine(&CompositorKeymap::Drop);
      }
    }
    return instance_;
  }

  std::uint32_t LatinSymbol(std::uint32_t key) const {
    if (!keymap_ || latinGroup_ < 0) return 0;
    if (key < xkb_keymap_min_keycode(keymap_.get()) || key > xkb_keymap_max_keycode(keymap_.get()))
      return 0;
    return SymbolAt(keymap_.get(), key, latinGroup_);
  }

 private:
  explicit CompositorKeymap(wl_display* display)
      : display_(display), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    wl_event_queue* queue = wl_display_create_queue(display_);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(AsProxy(wrapper), queue);
    registry_ = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The globals, then the seat's capabilities, then the keymap.
    for (int trip = 0; trip < 3; ++trip)
      if (wl_display_roundtrip_queue(display_, queue) < 0) break;
    for (void* object :
         {static_cast<void*>(registry_), static_cast<void*>(seat_), static_cast<void*>(keyboard_)})
      if (object) wl_proxy_set_queue(AsProxy(object), nullptr);
    // What came in after the last round trip, before the move.
    wl_display_dispatch_queue_pending(display_, queue);
    wl_event_queue_destroy(queue);
  }

  ~CompositorKeymap() {
    DropSeat();
    wl_registry_destroy(registry_);
  }

  static void Drop() {
    delete instance_;
    instance_ = nullptr;
  }

  static std::uint32_t SymbolAt(xkb_keymap* keymap, std::uint32_t key, int group) {
    // A group past the key's own is brought into range as the key's state would be.
    const xkb_keysym_t* syms = nullptr;
    return xkb_keymap_key_get_syms_by_level(keymap, key, xkb_layout_index_t(group), 0, &syms) > 0
               ? syms[0]
               : 0;
  }

  void TakeKeymap(std::uint32_t format, int fd, std::uint32_t size) {
    // A keymap that cannot be read leaves none: the old one is no longer the compositor's.
    keymap_.reset();
    latinGroup_ = -1;
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0 || !context_) return;
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) return;
    const auto* text = static_cast<const char*>(mapped);
    keymap_.reset(xkb_keymap_new_from_buffer(context_.get(), text, strnlen(text, size),
                                             XKB_KEYMAP_FORMAT_TEXT_V1,
                                             XKB_KEYMAP_COMPILE_NO_FLAGS));
    munmap(mapped, size);
    if (!keymap_) return;
    xkb_keymap* keymap = keymap_.get();
    latinGroup_ = FirstLatinGroup(
        int(xkb_keymap_num_layouts(keymap)), xkb_keymap_min_keycode(keymap),
        xkb_keymap_max_keycode(keymap),
        [keymap](std::uint32_t key, int group) { return SymbolAt(keymap, key, group); });
  }

  void DropKeyboard() {
    if (keyboard_) {
      if (seatVersion_ >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(keyboard_);
      else
        wl_keyboard_destroy(keyboard_);
    }
    keyboard_ = nullptr;
    keymap_.reset();
    latinGroup_ = -1;
  }

  void DropSeat() {
    DropKeyboard();
    if (seat_) {
      if (seatVersion_ >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(seat_);
      else
        wl_seat_destroy(seat_);
    }
    seat_ = nullptr;
    seatName_ = 0;
  }

  static CompositorKeymap* Of(void* data) { return static_cast<CompositorKeymap*>(data); }

  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
    CompositorKeymap* self = Of(data);
    if (self->seat_ || std::strcmp(interface, wl_seat_interface.name) != 0) return;
    self->seatVersion_ = std::min<std::uint32_t>(version, WL_SEAT_RELEASE_SINCE_VERSION);
    self->seat_ = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, self->seatVersion_));
    self->seatName_ = name;
    wl_seat_add_listener(self->seat_, &kSeatListener, self);
  }

  static void OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    CompositorKeymap* self = Of(data);
    if (self->seat_ && name == self->seatName_) self->DropSeat();
  }

  static void OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    CompositorKeymap* self = Of(data);
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (keyboard && !self->keyboard_) {
      self->keyboard_ = wl_seat_get_keyboard(seat);
      wl_keyboard_add_listener(self->keyboard_, &kKeyboardListener, self);
    } else if (!keyboard && self->keyboard_) {
      self->DropKeyboard();
    }
  }

  static void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                       std::uint32_t size) {
    Of(data)->TakeKeymap(format, fd, size);
    close(fd);
  }

  static constexpr wl_registry_listener kRegistryListener = {&OnGlobal, &OnGlobalRemove};
  static constexpr wl_seat_listener kSeatListener = {&OnCapabilities,
                                                     [](void*, wl_seat*, const char*) {}};
  // Only the keymap: Qt's own keyboard handles the keys.
  static constexpr wl_keyboard_listener kKeyboardListener = {
      &OnKeymap,
      [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
      [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
      [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
      [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
         std::uint32_t) {},
      [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
  };

  static inline CompositorKeymap* instance_ = nullptr;

  wl_display* display_;
  std::unique_ptr<xkb_context, ContextUnref> context_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  std::uint32_t seatName_ = 0;
  std::uint32_t seatVersion_ = 0;
  wl_keyboard* keyboard_ = nullptr;
  std::unique_ptr<xkb_keymap, KeymapUnref> keymap_;
  int latinGroup_ = -1;  // of keymap_
};

}  // namespace

std::uint32_t WaylandLatinSymbol(std::uint32_t key) {
  const CompositorKeymap* keymap = CompositorKeymap::Instance();
  return keymap ? keymap->LatinSymbol(key) : 0;
}

}  // namespace platform
