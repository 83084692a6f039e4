// The settings file and the Options menu.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPalette>
#include <array>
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

const std::string kSection = "KULMO";
constexpr qint32 kSystemColour = qint32(0x80000000);
constexpr int kWindowText = 8;

// Strings in the file are in the system's 8-bit encoding, as file names are.
std::string Bytes(const QString& s) { return QFile::encodeName(s).toStdString(); }
QString Text(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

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
  const R role = index >= 0 && index < int(kRoles.size()) ? kRoles[index] : R::Text;
  return QApplication::palette().color(role);
}

QColor ColourOf(qint32 value) {
  if ((quint32(value) & 0xFF000000u) == quint32(kSystemColour)) return SystemColour(value & 0xFF);
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The FontColor value of the editor's colour `now`: the value read when the colour it gave is
// unchanged, else RGB.
qint32 ColourValue(const QColor& now, qint32 read, const QColor& shown) {
  if (now == (shown.isValid() ? shown : ColourOf(read))) return read;
  return qint32(now.red() | now.green() << 8 | now.blue() << 16);
}

}  // namespace

QString Tmainform::IniNameForExecutable() {
  const QFileInfo exe(platform::ExecutablePath());
  const QString beside =
      exe.absolutePath() + u'/' + exe.completeBaseName() + QStringLiteral(".INI");
#ifdef _WIN32
  return beside;
#else
  const std::string chosen = platform::ChooseIniPath(
      Bytes(beside), QFileInfo::exists(beside),
      qEnvironmentVariable("XDG_CONFIG_HOME").toStdString(), Bytes(QDir::homePath()));
  return Text(chosen);
#endif
}

void Tmainform::SetOuterGeometry(const QRect& outer) {
  const QSize border = frameGeometry().size() - geometry().size();
  move(outer.topLeft());  // a window's position is its frame's
  resize(outer.size() - border);
  // Until the window manager has framed the window, its frame is not known: the window is placed
  // and sized as if it had none, and set right once the frame is there.
  pendingOuter_ = border.isNull() ? outer : QRect();
}

void Tmainform::FitOuterGeometry() {
  if (pendingOuter_.isNull()) return;
  if (windowState() != Qt::WindowNoState) {
    pendingOuter_ = QRect();
    return;
  }
  const QSize border = frameGeometry().size() - geometry().size();
  if (border.isNull()) return;
  const QRect outer = pendingOuter_;
  pendingOuter_ = QRect();
  move(outer.topLeft());
  resize(outer.size() - border);
}

void Tmainform::SaveSettings() {
  try {
    QDir().mkpath(QFileInfo(FIniName).absolutePath());
    platform::IniFile ini(Bytes(FIniName));
    if (isMaximized()) {
      ini.WriteBool(kSection, "ViewFullScreen", true);
    } else {
      ini.WriteBool(kSection, "ViewFullScreen", false);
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
    const QStringList recent = RecentFiles();
    for (int n = 1; n <= recent.size(); ++n)
      ini.WriteString(kSection, "LastFile" + std::to_string(n), Bytes(recent[n - 1]));
    ini.Save();  // every key in one replacement of the file
  } catch (const std::exception&) {
    Dlg().ShowMessage(this, QStringLiteral("Error writing to INI file") + u'\r' + FIniName);
  }
}

void Tmainform::LoadSettings() {
  platform::IniFile ini(Bytes(FIniName));
  if (!ini.Load()) return;  // the file read once; the keys come from what was read
  if (ini.ReadBool(kSection, "ViewFullScreen", isMaximized())) {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
  } else {
    setWindowState(Qt::WindowNoState);
    QRect outer = frameGeometry();
    outer.moveLeft(ini.ReadInteger(kSection, "ViewLeft", outer.x()));
    outer.moveTop(ini.ReadInteger(kSection, "ViewTop", outer.y()));
    outer.setWidth(ini.ReadInteger(kSection, "ViewWidth", outer.width()));
    outer.setHeight(ini.ReadInteger(kSection, "ViewHeight", outer.height()));
    SetOuterGeometry(outer);
  }

  mnu_FontProp->setChecked(ini.ReadBool(kSection, "FontProp", mnu_FontProp->isChecked()));
  Memo1->SetPitch(mnu_FontProp->isChecked() ? platform::Memo::FontPitch::Variable
                                            : platform::Memo::FontPitch::Fixed);
  mnu_Wrap->setChecked(ini.ReadBool(kSection, "WrapLines", mnu_Wrap->isChecked()));
  Memo1->SetWordWrap(mnu_Wrap->isChecked());
  mnu_AutoWidth->setChecked(ini.ReadBool(kSection, "AutoWidth", mnu_AutoWidth->isChecked()));
  FAutoWidth = mnu_AutoWidth->isChecked();

  QFont font = Memo1->font();
  font.setFamily(Text(ini.ReadString(kSection, "FontName", Bytes(font.family()))));
  font.setPointSize(std::max(1, int(ini.ReadInteger(kSection, "FontSize", font.pointSize()))));
  Memo1->setFont(font);
  FFontColor = ini.ReadInteger(kSection, "FontColor",
                               ColourValue(Memo1->TextColor(), FFontColor, FFontColorShown));
  Memo1->SetTextColor(ColourOf(FFontColor));
  FFontColorShown = Memo1->TextColor();

  font.setBold(ini.ReadBool(kSection, "FontStyleBold", false));
  font.setItalic(ini.ReadBool(kSection, "FontStyleItalic", false));
  font.setUnderline(ini.ReadBool(kSection, "FontStyleUnderline", false));
  font.setStrikeOut(ini.ReadBool(kSection, "FontStyleStrikeOut", false));
  Memo1->setFont(font);
  ChangeFontSize(0);

  mnu_optSaveOnExit->setChecked(
      ini.ReadBool(kSection, "SaveOnExit", mnu_optSaveOnExit->isChecked()));
  SetToolBarFlat(ini.ReadBool(kSection, "ToolBarFlat", ToolBarFlat()));
  km_print::TopMargin = ini.ReadInteger(kSection, "TopMargin", km_print::TopMargin);
  km_print::BotMargin = ini.ReadInteger(kSection, "BotMargin", km_print::BotMargin);
  km_print::LineMargin = ini.ReadInteger(kSection, "LineMargin", km_print::LineMargin);
  mnu_AskSaveOnExit->setChecked(
      ini.ReadBool(kSection, "AskSaveOnExit", mnu_AskSaveOnExit->isChecked()));

  for (int n = 8; n >= 1; --n) {
    const QString path = Text(ini.ReadString(kSection, "LastFile" + std::to_string(n), ""));
    if (!path.isEmpty()) AddRecentFile(path);
  }
}

void Tmainform::mnu_optSaveOnExitClick() {
  mnu_optSaveOnExit->setChecked(!mnu_optSaveOnExit->isChecked());
}

void Tmainform::mnu_optSaveNowClick() { SaveSettings(); }

void Tmainform::mnu_OptEditClick() { km_util::RunProgram(platform::ExecutablePath(), {FIniName}); }

void Tmainform::mnu_AskSaveOnExitClick() {
  mnu_AskSaveOnExit->setChecked(!mnu_AskSaveOnExit->isChecked());
}
