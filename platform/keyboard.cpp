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
#include <functional>
#include <vector>
// X11 headers last: their macros (None, Bool, Status, ...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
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

}  // namespace

bool LoadKeyboardLayout(const QString& id) {
  Display* dpy = QtDisplay();
  if (!dpy) return false;
  const std::optional<std::vector<Group>> groups = KeymapGroups(dpy);
  if (!groups) return false;
  const int group = GroupOf(*groups, id);
  if (group < 0) return false;
  // The server reports the new state to every client that listens for it, Qt's keyboard
  // included, ahead of any key event that follows: typed text uses the new group.
  if (!XkbLockGroup(dpy, XkbUseCoreKbd, unsigned(group))) return false;
  XFlush(dpy);
  return true;
}

std::optional<QString> ActiveKeyboardLayoutName() {
  Display* dpy = QtDisplay();
  if (!dpy) return std::nullopt;
  XkbStateRec state{};
  if (XkbGetState(dpy, XkbUseCoreKbd, &state) != Success) return std::nullopt;
  const std::optional<std::vector<Group>> groups = KeymapGroups(dpy);
  if (!groups) return std::nullopt;
  return IdOf(*groups, state.group);
}

#else

bool LoadKeyboardLayout(const QString& id) {
  Q_UNUSED(id);
  return false;
}

std::optional<QString> ActiveKeyboardLayoutName() { return std::nullopt; }

#endif

}  // namespace platform
