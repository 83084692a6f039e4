#include "platform/keyboard.h"

#include <QtGui/qtguiglobal.h>

#if defined(_WIN32)
#include <windows.h>
#include <algorithm>
// windows.h maps the name to its A/W form; the function defined here is platform's own.
#undef LoadKeyboardLayout
#elif defined(KULMO_HAVE_X11) && QT_CONFIG(xcb)
#define KULMO_KEYBOARD_XKB 1
#include <QGuiApplication>
#include <algorithm>
#include <vector>
// X11 headers last: their macros (None, Bool, Status, ...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace platform {

#if defined(_WIN32)

namespace {

bool isLayoutId(const QString& id) {
  return id.size() == KL_NAMELENGTH - 1 && std::all_of(id.begin(), id.end(), [](QChar c) {
           const char16_t u = c.toUpper().unicode();
           return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F');
         });
}

}  // namespace

bool LoadKeyboardLayout(const QString& id) {
  if (!isLayoutId(id)) return false;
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

std::optional<QString> ActiveKeyboardLayoutName() {
  char name[KL_NAMELENGTH] = {};
  if (!GetKeyboardLayoutNameA(name)) return std::nullopt;
  return QString::fromLatin1(name).toUpper();
}

#elif defined(KULMO_KEYBOARD_XKB)

namespace {

constexpr char kHebrew[] = "0000040D";
constexpr char kUsEnglish[] = "00000409";

bool sameId(const QString& id, const char* known) {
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

bool isHebrewGroup(const QString& name) { return name.startsWith(kHebrewGroup); }

// Qt's own connection to the X server, or null when the program does not run on xcb.
Display* qtDisplay() {
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

// The names of the keymap's groups by group index (empty for an unnamed group), or nullopt
// when the keymap cannot be read.
std::optional<std::vector<QString>> groupNames(Display* dpy) {
  XkbDescPtr xkb = XkbAllocKeyboard();
  if (!xkb) return std::nullopt;
  std::optional<std::vector<QString>> result;
  if (XkbGetControls(dpy, XkbAllControlsMask, xkb) == Success &&
      XkbGetNames(dpy, XkbGroupNamesMask, xkb) == Success && xkb->ctrls && xkb->names) {
    result.emplace();
    const int count = std::min<int>(xkb->ctrls->num_groups, XkbNumKbdGroups);
    for (int i = 0; i < count; ++i) {
      QString name;
      if (const Atom atom = xkb->names->groups[i]; atom != None) {
        if (char* text = XGetAtomName(dpy, atom)) {
          name = QString::fromUtf8(text);
          XFree(text);
        }
      }
      result->push_back(name);
    }
  }
  XkbFreeKeyboard(xkb, 0, True);  // with its names and controls
  return result;
}

// The group that holds the layout id, or -1.
int groupOf(const std::vector<QString>& names, const QString& id) {
  auto find = [&](auto&& matches) {
    const auto it = std::find_if(names.begin(), names.end(), matches);
    return it == names.end() ? -1 : int(it - names.begin());
  };
  if (sameId(id, kHebrew)) {
    const int plain = find([](const QString& n) { return n == kHebrewGroup; });
    return plain >= 0 ? plain : find(isHebrewGroup);
  }
  if (sameId(id, kUsEnglish)) return find([](const QString& n) { return n == kUsEnglishGroup; });
  return -1;
}

QString idOf(const QString& groupName) {
  if (isHebrewGroup(groupName)) return QLatin1String(kHebrew);
  if (groupName == kUsEnglishGroup) return QLatin1String(kUsEnglish);
  for (const LanguageGroup& language : kOtherLanguages)
    if (groupName == QLatin1String(language.name)) return QLatin1String(language.id);
  return QLatin1String(kUnknown);
}

}  // namespace

bool LoadKeyboardLayout(const QString& id) {
  Display* dpy = qtDisplay();
  if (!dpy) return false;
  const std::optional<std::vector<QString>> names = groupNames(dpy);
  if (!names) return false;
  const int group = groupOf(*names, id);
  if (group < 0) return false;
  // The server reports the new state to every client that listens for it, Qt's keyboard
  // included, ahead of any key event that follows: typed text uses the new group.
  if (!XkbLockGroup(dpy, XkbUseCoreKbd, unsigned(group))) return false;
  XFlush(dpy);
  return true;
}

std::optional<QString> ActiveKeyboardLayoutName() {
  Display* dpy = qtDisplay();
  if (!dpy) return std::nullopt;
  XkbStateRec state{};
  if (XkbGetState(dpy, XkbUseCoreKbd, &state) != Success) return std::nullopt;
  const std::optional<std::vector<QString>> names = groupNames(dpy);
  if (!names) return std::nullopt;
  return state.group < names->size() ? idOf((*names)[state.group]) : QLatin1String(kUnknown);
}

#else

bool LoadKeyboardLayout(const QString& id) {
  Q_UNUSED(id);
  return false;
}

std::optional<QString> ActiveKeyboardLayoutName() { return std::nullopt; }

#endif

}  // namespace platform
