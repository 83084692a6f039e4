#include "platform/keyboard.h"

#include <QtGui/qtguiglobal.h>
#include <QGuiApplication>
#include <QKeyEvent>
#include <cstdint>

#include "platform/latingroup.h"
#if defined(KULMO_HAVE_WAYLAND_KEYMAP)
#include "platform/keyboard_wayland.h"
#endif

#if defined(_WIN32)
#include <windows.h>
#include <algorithm>
// windows.h maps the name to its A/W form; the function defined here is platform's own.
#undef LoadKeyboardLayout
#elif defined(KULMO_HAVE_X11) && QT_CONFIG(xcb)
#define KULMO_KEYBOARD_XKB 1
#include <QPointer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>
// X11 headers last: their macros (None, Bool, Status, ...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace platform {

#if defined(_WIN32)

namespace {

bool IsLayoutId(const QString& id) {
  return id.size() == KL_NAMELENGTH - 1 && std::all_of(id.begin(), id.end(), [](QChar c) {
           const char16_t u = c.toUpper().unicode();
           return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F');
         });
}

}  // namespace

bool LoadKeyboardLayout(const QString& id) {
  if (!IsLayoutId(id)) return false;
  const QString wanted = id.toUpper();
  const HKL previous = GetKeyboardLayout(0);
  if (!LoadKeyboardLayoutA(wanted.toLatin1().constData(), KLF_ACTIVATE)) return false;
  // A layout the system does not have comes back as a substitute: keep the previous one then.
  if (ActiveKeyboardLayoutName() != wanted) {
    ActivateKeyboardLayout(previous, 0);
    return false;
  }
  return true;
}

Qt::Key LatinKeyOf(const QKeyEvent& event) {
  // The virtual keys of letters and digits are their characters in every layout of a Latin
  // script; a Hebrew layout keeps those of US English.
  const quint32 vk = event.nativeVirtualKey();
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return Qt::Key(vk);
  return Qt::Key_unknown;
}

std::optional<QString> ActiveKeyboardLayoutName() {
  char name[KL_NAMELENGTH] = {};
  if (!GetKeyboardLayoutNameA(name)) return std::nullopt;
  return QString::fromLatin1(name).toUpper();
}

#elif defined(KULMO_KEYBOARD_XKB)

namespace {

constexpr char kHebrew[] = "0000040D";
constexpr char kUsEnglish[] = "00000409";

bool SameId(const QString& id, const char* known) {
  return id.compare(QLatin1String(known), Qt::CaseInsensitive) == 0;
}

// Group names of other common languages, exactly as the XKB layouts name their main variant.
struct LanguageGroup {
  const char* name;
  const char* id;
};
constexpr LanguageGroup kOtherLanguages[] = {
    {"Arabic", "00000401"},  {"German", "00000407"},    {"Greek", "00000408"},
    {"Spanish", "0000040A"}, {"French", "0000040C"},    {"Italian", "00000410"},
    {"Russian", "00000419"}, {"Ukrainian", "00000422"}, {"English (UK)", "00000809"},
};
constexpr char kUnknown[] = "00000000";

const QLatin1String kHebrewGroup("Hebrew");
const QLatin1String kUsEnglishGroup("English (US)");
const QLatin1String kEnglishPrefix("English");

bool IsHebrewGroup(const QString& name) { return name.startsWith(kHebrewGroup); }

// Qt's own connection to the X server, or null when the program does not run on xcb.
Display* QtDisplay() {
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

QString AtomName(Display* dpy, Atom atom) {
  QString name;
  if (atom == None) return name;
  if (char* text = XGetAtomName(dpy, atom)) {
    name = QString::fromUtf8(text);
    XFree(text);
  }
  return name;
}

// The groups of the keymap by group index: the name (empty for an unnamed group) and whether
// the group holds the layout "us", of any variant.
struct Group {
  QString name;
  bool us = false;
};

// Marks the groups that the keymap's symbols ("pc+us(intl)+il:2+inet(evdev)") take from "us".
void MarkUsGroups(const QString& symbols, std::vector<Group>& groups) {
  for (const QString& part : symbols.split(u'+')) {
    const qsizetype colon = part.indexOf(u':');
    const int index = colon < 0 ? 1 : part.mid(colon + 1).toInt();
    const QString layout = part.left(colon).section(u'(', 0, 0);
    if (layout == QLatin1String("us") && index >= 1 && index <= int(groups.size()))
      groups[index - 1].us = true;
  }
}

// nullopt when the keymap cannot be read.
std::optional<std::vector<Group>> KeymapGroups(Display* dpy) {
  XkbDescPtr xkb = XkbAllocKeyboard();
  if (!xkb) return std::nullopt;
  std::optional<std::vector<Group>> result;
  if (XkbGetControls(dpy, XkbAllControlsMask, xkb) == Success &&
      XkbGetNames(dpy, XkbGroupNamesMask | XkbSymbolsNameMask, xkb) == Success && xkb->ctrls &&
      xkb->names) {
    result.emplace();
    const int count = std::min<int>(xkb->ctrls->num_groups, XkbNumKbdGroups);
    for (int i = 0; i < count; ++i) result->push_back({AtomName(dpy, xkb->names->groups[i])});
    MarkUsGroups(AtomName(dpy, xkb->names->symbols), *result);
  }
  XkbFreeKeyboard(xkb, 0, True);  // with its names and controls
  return result;
}

int FindGroup(const std::vector<Group>& groups, const std::function<bool(const Group&)>& matches) {
  const auto it = std::find_if(groups.begin(), groups.end(), matches);
  return it == groups.end() ? -1 : int(it - groups.begin());
}

// The English layout: the group "English (US)", else the first whose name starts with
// "English", else the first that is not Hebrew; -1 when there is none.
int EnglishGroup(const std::vector<Group>& groups) {
  int group = FindGroup(groups, [](const Group& g) { return g.name == kUsEnglishGroup; });
  if (group < 0)
    group = FindGroup(groups, [](const Group& g) { return g.name.startsWith(kEnglishPrefix); });
  if (group < 0) group = FindGroup(groups, [](const Group& g) { return !IsHebrewGroup(g.name); });
  return group;
}

// The group that holds the layout id, or -1.
int GroupOf(const std::vector<Group>& groups, const QString& id) {
  if (SameId(id, kHebrew)) {
    const int plain = FindGroup(groups, [](const Group& g) { return g.name == kHebrewGroup; });
    return plain >= 0 ? plain
                      : FindGroup(groups, [](const Group& g) { return IsHebrewGroup(g.name); });
  }
  if (SameId(id, kUsEnglish)) return EnglishGroup(groups);
  return -1;
}

QString IdOf(const std::vector<Group>& groups, int group) {
  if (group < 0 || group >= int(groups.size())) return QLatin1String(kUnknown);
  const QString& name = groups[group].name;
  if (IsHebrewGroup(name)) return QLatin1String(kHebrew);
  // What loading US English locks reads back as US English.
  if (groups[group].us || group == EnglishGroup(groups)) return QLatin1String(kUsEnglish);
  for (const LanguageGroup& language : kOtherLanguages)
    if (name == QLatin1String(language.name)) return QLatin1String(language.id);
  return QLatin1String(kUnknown);
}

// The group locked on the core keyboard, or -1 when it cannot be read.
int LockedGroup(Display* dpy) {
  XkbStateRec state{};
  return XkbGetState(dpy, XkbUseCoreKbd, &state) == Success ? state.group : -1;
}

bool LockGroup(Display* dpy, int group) {
  // The server reports the new state to every client that listens for it, Qt's keyboard
  // included, ahead of any key event that follows: typed text uses the new group.
  if (!XkbLockGroup(dpy, XkbUseCoreKbd, unsigned(group))) return false;
  XFlush(dpy);
  return true;
}

// The layout per application: the group the program chose is locked while it has the keyboard
// focus (one of its windows, its dialogs included, is active), and the group found when it took
// the keyboard is given back when the focus goes to another program.
class LayoutKeeper : public QObject {
 public:
  static LayoutKeeper& Instance() {
    static QPointer<LayoutKeeper> keeper;
    if (!keeper) keeper = new LayoutKeeper;
    return *keeper;
  }

  void Choose(Display* dpy, int group) {
    chosen_ = group;
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) Take(dpy);
  }

 private:
  LayoutKeeper() : QObject(qGuiApp) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
              if (Display* dpy = QtDisplay())
                state == Qt::ApplicationActive ? Take(dpy) : Give(dpy);
            });
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] {
      if (Display* dpy = QtDisplay()) Give(dpy);
    });
  }

  void Take(Display* dpy) {
    if (chosen_ < 0) return;
    const int now = LockedGroup(dpy);
    if (!holding_) {
      given_ = now;
      holding_ = true;
    }
    if (now != chosen_) LockGroup(dpy, chosen_);
  }

  // Another program that locked a group of its own meanwhile keeps it.
  void Give(Display* dpy) {
    if (!holding_) return;
    holding_ = false;
    if (given_ >= 0 && given_ != chosen_ && LockedGroup(dpy) == chosen_) LockGroup(dpy, given_);
  }

  int chosen_ = -1;  // the program's group
  int given_ = -1;   // the group active before the program took the keyboard
  bool holding_ = false;
};

// The keymap's key symbols and types, read afresh (the client-side copy of Xlib does not follow
// changes while Qt reads the display's events).
struct KeymapDeleter {
  void operator()(XkbDescPtr xkb) const { XkbFreeKeyboard(xkb, 0, True); }
};
using Keymap = std::unique_ptr<XkbDescRec, KeymapDeleter>;

// The symbol of `key` at the first level of `group`, a group past the key's own brought into
// range as the server does.
KeySym SymbolAt(XkbDescPtr xkb, unsigned key, int group) {
  const int groups = XkbKeyNumGroups(xkb, key);
  if (groups == 0) return NoSymbol;
  if (group >= groups) {
    const unsigned char info = XkbKeyGroupInfo(xkb, key);
    switch (XkbOutOfRangeGroupAction(info)) {
      case XkbClampIntoRange:
        group = groups - 1;
        break;
      case XkbRedirectIntoRange:
        group = XkbOutOfRangeGroupNumber(info);
        if (group >= groups) group = 0;
        break;
      default:
        group %= groups;
        break;
    }
  }
  return XkbKeySymEntry(xkb, key, 0, group);
}

// The first group in which the keys type every letter a to z, or -1.
int LatinGroup(XkbDescPtr xkb) {
  int groups = 0;
  for (unsigned key = xkb->min_key_code; key <= xkb->max_key_code; ++key)
    groups = std::max<int>(groups, XkbKeyNumGroups(xkb, key));
  return FirstLatinGroup(
      groups, xkb->min_key_code, xkb->max_key_code,
      [xkb](std::uint32_t key, int group) { return std::uint32_t(SymbolAt(xkb, key, group)); });
}

// The key symbol of the X key code `key` at the first level of the keymap's first Latin group,
// or 0.
std::uint32_t X11LatinSymbol(quint32 key) {
  Display* dpy = QtDisplay();
  if (!dpy || key == 0 || key > 255) return 0;
  const Keymap xkb(XkbGetMap(dpy, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd));
  if (!xkb || key < xkb->min_key_code || key > xkb->max_key_code) return 0;
  const int group = LatinGroup(xkb.get());
  return group < 0 ? 0 : std::uint32_t(SymbolAt(xkb.get(), key, group));
}

}  // namespace

bool LoadKeyboardLayout(const QString& id) {
  Display* dpy = QtDisplay();
  if (!dpy) return false;
  const std::optional<std::vector<Group>> groups = KeymapGroups(dpy);
  if (!groups) return false;
  const int group = GroupOf(*groups, id);
  if (group < 0) return false;
  LayoutKeeper::Instance().Choose(dpy, group);
  return true;
}

std::optional<QString> ActiveKeyboardLayoutName() {
  Display* dpy = QtDisplay();
  if (!dpy) return std::nullopt;
  const int group = LockedGroup(dpy);
  if (group < 0) return std::nullopt;
  const std::optional<std::vector<Group>> groups = KeymapGroups(dpy);
  if (!groups) return std::nullopt;
  return IdOf(*groups, group);
}

#else

bool LoadKeyboardLayout(const QString& id) {
  Q_UNUSED(id);
  return false;
}

std::optional<QString> ActiveKeyboardLayoutName() { return std::nullopt; }

#endif

#if !defined(_WIN32)

Qt::Key LatinKeyOf(const QKeyEvent& event) {
  // The native scan code is the XKB key code on X11 and under Wayland alike.
  const quint32 key = event.nativeScanCode();
  std::uint32_t sym = 0;
#if defined(KULMO_HAVE_WAYLAND_KEYMAP)
  if (DesktopChoosesKeyboardLayout()) sym = WaylandLatinSymbol(key);
#endif
#if defined(KULMO_KEYBOARD_XKB)
  if (!sym) sym = X11LatinSymbol(key);
#endif
  Q_UNUSED(key);
  const char c = AsciiOfSymbol(sym);
  return c ? Qt::Key(QChar::toUpper(char32_t(c))) : Qt::Key_unknown;
}

#endif

bool DesktopChoosesKeyboardLayout() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace platform
