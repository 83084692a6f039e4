// The settings file and the Options menu.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPalette>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/km_main.h"
#include "app/km_main_p.h"
#include "platform/inifile.h"
#include "platform/memo.h"
#include "platform/shell.h"
#include "print/km_print.h"
#include "util/km_util.h"

using namespace km_main_p;

namespace {

// Carries the settings between the INI file named by FIniName and the live window. SaveSettings
// writes the menu checks, font, colour, outer frame, print margins and recent paths. LoadSettings
// reads them back and applies them, mostly with the present state as the default, so a missing key
// changes nothing. FFontColor keeps the colour value last read and FFontColorShown the colour it
// produced; together they let a save return an untouched value as it was. The small helpers
// convert between file bytes, Qt strings and native paths.
const std::string kSection = "KULMO";
constexpr qint32 kSystemColour = qint32(0x80000000);
constexpr int kWindowText = 8;

// Strings in the file are in the system's 8-bit encoding, as file names are.
std::string Bytes(const QString& s) { return QFile::encodeName(s).toStdString(); }
QString Text(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

// A file name as the file holds it: on Linux its bytes as they are, valid UTF-8 or not.
std::string NameBytes(const platform::NativePath& path) {
#ifdef _WIN32
  return Bytes(path.ToQString());
#else
  return path.Bytes();
#endif
}
// The inverse of NameBytes: the two must change together, or the recent files saved by one run
// would not be found by the next.
platform::NativePath NameOf(const std::string& s) {
#ifdef _WIN32
  return platform::NativePath::FromQString(Text(s));
#else
  return platform::NativePath(s);
#endif
}

// The settings file's own name as IniFile takes it: the platform's native path (UTF-8 on
// Windows, whatever the ANSI code page).
std::string IniPath(const QString& name) { return platform::NativePath::FromQString(name).Bytes(); }

// The Windows system colours by index, as this desktop's palette gives them.
QColor SystemColour(int index) {
  using R = QPalette::ColorRole;
  static constexpr std::array<R, 27> kRoles = {R::Button,
                                               R::Window,
                                               R::Highlight,
                                               R::Mid,
                                               R::Window,
                                               R::Base,
                                               R::Shadow,
                                               R::WindowText,
                                               R::Text,
                                               R::HighlightedText,
                                               R::Window,
                                               R::Window,
                                               R::Mid,
                                               R::Highlight,
                                               R::HighlightedText,
                                               R::Button,
                                               R::Dark,
                                               R::PlaceholderText,
                                               R::ButtonText,
                                               R::Text,
                                               R::Light,
                                               R::Shadow,
                                               R::Midlight,
                                               R::ToolTipText,
                                               R::ToolTipBase,
                                               R::Button,
                                               R::Link};
  // An index outside the table, 27 or more, gets the ordinary text colour instead of reading past
  // the array.
  const R role = index >= 0 && index < int(kRoles.size()) ? kRoles[index] : R::Text;
  return QApplication::palette().color(role);
}

QColor ColourOf(qint32 value) {
  // A high byte of 0x80 marks the low byte as a system colour index: 0x80000008 gives index 8, the
  // palette's Text role. The comparison is unsigned because the marker makes the value negative as
  // a qint32.
  if ((quint32(value) & 0xFF000000u) == quint32(kSystemColour)) return SystemColour(value & 0xFF);
  // Red is in the lowest byte and blue in the third: 0x00FF0000 is pure blue. ColourValue packs in
  // the same order.
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The FontColor value of the editor's colour `now`: the value read when the colour it gave is
// unchanged, else RGB.
qint32 ColourValue(const QColor& now, qint32 read, const QColor& shown) {
  // A system colour index thus survives a save and keeps following the palette, rather than being
  // fixed at today's RGB. An invalid `shown` means no colour has been recorded yet, so the value
  // read is converted for the comparison.
  if (now == (shown.isValid() ? shown : ColourOf(read))) return read;
  // Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
  return qint32(now.red() | now.green() << 8 | now.blue() << 16);
}

}  // namespace

QString Tmainform::IniNameForExecutable() {
  const QFileInfo exe(platform::ExecutablePath());
  // Only the last suffix is replaced: a program named a.b.exe gets a.b.INI.
  const QString beside =
      exe.absolutePath() + u'/' + exe.completeBaseName() + QStringLiteral(".INI");
#ifdef _WIN32
  return QDir::toNativeSeparators(beside);  // as the messages show it
#else
  const std::string chosen = platform::ChooseIniPath(
      Bytes(beside), QFileInfo::exists(beside),
      qEnvironmentVariable("XDG_CONFIG_HOME").toStdString(), Bytes(QDir::homePath()));
  return Text(chosen);
#endif
}

void Tmainform::SaveSettings() {
  try {
    // The chosen folder may not exist yet when settings are first saved.
    QDir().mkpath(QFileInfo(FIniName).absolutePath());
    platform::IniFile ini(IniPath(FIniName));
    if (isMaximized()) {
      ini.WriteBool(kSection, "ViewFullScreen", true);
    } else {
      ini.WriteBool(kSection, "ViewFullScreen", false);
      // The outer frame is stored because SetStoredPlace takes its four values as the outer frame;
      // storing the inner size would shrink the window by its border at each save and load.
      const QRect outer = frameGeometry();
      if (platform::PlacesOwnWindows()) {  // else the position is not the program's to keep
        ini.WriteInteger(kSection, "ViewLeft", outer.x());
        ini.WriteInteger(kSection, "ViewTop", outer.y());
      }
      ini.WriteInteger(kSection, "ViewWidth", outer.width());
      ini.WriteInteger(kSection, "ViewHeight", outer.height());
    }
    ini.WriteBool(kSection, "FontProp", mnu_FontProp->isChecked());
    ini.WriteBool(kSection, "WrapLines", mnu_Wrap->isChecked());
    ini.WriteBool(kSection, "AutoWidth", mnu_AutoWidth->isChecked());
    const QFont font = Memo1->font();
    ini.WriteString(kSection, "FontName", Bytes(font.family()));
    ini.WriteInteger(kSection, "FontSize", font.pointSize());
    ini.WriteInteger(kSection, "FontColor",
                     ColourValue(Memo1->TextColor(), FFontColor, FFontColorShown));
    ini.WriteBool(kSection, "FontStyleBold", font.bold());
    ini.WriteBool(kSection, "FontStyleItalic", font.italic());
    ini.WriteBool(kSection, "FontStyleUnderline", font.underline());
    ini.WriteBool(kSection, "FontStyleStrikeOut", font.strikeOut());
    ini.WriteBool(kSection, "SaveOnExit", mnu_optSaveOnExit->isChecked());
    ini.WriteBool(kSection, "ToolBarFlat", ToolBarFlat());
    ini.WriteInteger(kSection, "TopMargin", km_print::TopMargin);
    ini.WriteInteger(kSection, "BotMargin", km_print::BotMargin);
    ini.WriteInteger(kSection, "LineMargin", km_print::LineMargin);
    ini.WriteBool(kSection, "AskSaveOnExit", mnu_AskSaveOnExit->isChecked());
    // Numbered from 1 with the newest first, the order LoadSettings counts on when it rebuilds the
    // list.
    const QList<platform::NativePath> recent = RecentPaths();
    for (int n = 1; n <= recent.size(); ++n)
      ini.WriteString(kSection, "LastFile" + std::to_string(n), NameBytes(recent[n - 1]));
    ini.Save();  // every key in one replacement of the file
  } catch (const std::exception&) {
    Dlg().ShowMessage(this, QStringLiteral("Error writing to INI file") + u'\r' + FIniName);
  }
}

void Tmainform::LoadSettings() {
  platform::IniFile ini(IniPath(FIniName));
  if (!ini.Load()) return;  // the file read once; the keys come from what was read
  if (ini.ReadBool(kSection, "ViewFullScreen", isMaximized())) {
    // The minimized bit is cleared as well, otherwise the window would stay minimized with the
    // maximized state merely waiting behind it.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
  } else {
    // The state is reset before the place is set: FitOuterGeometry discards a pending place while
    // the window is in any other state.
    setWindowState(Qt::WindowNoState);
    // A key that is missing or not a number leaves that value as the window has it.
    const auto view = [&ini](const char* key) -> std::optional<int> {
      // Two reads with different defaults tell a missing key from a stored number: a missing one
      // gives 0 and then 1, which differ, while a stored 0 gives 0 both times.
      const std::int32_t value = ini.ReadInteger(kSection, key, 0);
      if (value != ini.ReadInteger(kSection, key, 1)) return std::nullopt;
      return value;
    };
    // PlaceWindow fills each absent value from the window as it is, so a file holding only a width
    // and height leaves the position alone.
    SetStoredPlace({view("ViewLeft"), view("ViewTop"), view("ViewWidth"), view("ViewHeight")});
  }

  mnu_FontProp->setChecked(ini.ReadBool(kSection, "FontProp", mnu_FontProp->isChecked()));
  Memo1->SetPitch(mnu_FontProp->isChecked() ? platform::Memo::FontPitch::Variable
                                            : platform::Memo::FontPitch::Fixed);
  mnu_Wrap->setChecked(ini.ReadBool(kSection, "WrapLines", mnu_Wrap->isChecked()));
  // Applied directly rather than through mnu_WrapClick, which would flip the check just read.
  Memo1->SetWordWrap(mnu_Wrap->isChecked());
  mnu_AutoWidth->setChecked(ini.ReadBool(kSection, "AutoWidth", mnu_AutoWidth->isChecked()));
  FAutoWidth = mnu_AutoWidth->isChecked();

  QFont font = Memo1->font();
  font.setFamily(Text(ini.ReadString(kSection, "FontName", Bytes(font.family()))));
  // QFont accepts only point sizes above zero, and pointSize() is -1 for a font sized in pixels;
  // the lower bound of 1 covers that and a zero or negative number in the file.
  font.setPointSize(std::max(1, int(ini.ReadInteger(kSection, "FontSize", font.pointSize()))));
  Memo1->setFont(font);
  // The default is what a save would write now, so a missing key keeps the present colour.
  FFontColor = ini.ReadInteger(kSection, "FontColor",
                               ColourValue(Memo1->TextColor(), FFontColor, FFontColorShown));
  Memo1->SetTextColor(ColourOf(FFontColor));
  // Taken back from the editor after setting, so that ColourValue later compares like with like
  // and sees a difference only when the colour was really changed.
  FFontColorShown = Memo1->TextColor();

  // Unlike the other settings, a missing style key turns the style off instead of keeping the
  // present one.
  font.setBold(ini.ReadBool(kSection, "FontStyleBold", false));
  font.setItalic(ini.ReadBool(kSection, "FontStyleItalic", false));
  font.setUnderline(ini.ReadBool(kSection, "FontStyleUnderline", false));
  font.setStrikeOut(ini.ReadBool(kSection, "FontStyleStrikeOut", false));
  Memo1->setFont(font);
  // A change of zero leaves the size as loaded but brings the size control and its tooltip into
  // line with it.
  ChangeFontSize(0);

  mnu_optSaveOnExit->setChecked(
      ini.ReadBool(kSection, "SaveOnExit", mnu_optSaveOnExit->isChecked()));
  SetToolBarFlat(ini.ReadBool(kSection, "ToolBarFlat", ToolBarFlat()));
  km_print::TopMargin = ini.ReadInteger(kSection, "TopMargin", km_print::TopMargin);
  km_print::BotMargin = ini.ReadInteger(kSection, "BotMargin", km_print::BotMargin);
  km_print::LineMargin = ini.ReadInteger(kSection, "LineMargin", km_print::LineMargin);
  mnu_AskSaveOnExit->setChecked(
      ini.ReadBool(kSection, "AskSaveOnExit", mnu_AskSaveOnExit->isChecked()));

  // Read from last to first because AddRecentFile puts each path on top: with A, B, C stored as 1,
  // 2, 3, adding C, B, A leaves A first again. Missing or empty entries are skipped without
  // leaving a gap.
  for (int n = 8; n >= 1; --n) {
    const std::string path = ini.ReadString(kSection, "LastFile" + std::to_string(n), "");
    if (!path.empty()) AddRecentFile(NameOf(path));
  }
}

void Tmainform::mnu_optSaveOnExitClick() {
  mnu_optSaveOnExit->setChecked(!mnu_optSaveOnExit->isChecked());
}

void Tmainform::mnu_optSaveNowClick() { SaveSettings(); }

// Starts a second instance of this program with the settings file as its argument; this window
// does not reload the file afterwards.
void Tmainform::mnu_OptEditClick() { km_util::RunProgram(platform::ExecutablePath(), {FIniName}); }

void Tmainform::mnu_AskSaveOnExitClick() {
  mnu_AskSaveOnExit->setChecked(!mnu_AskSaveOnExit->isChecked());
}
