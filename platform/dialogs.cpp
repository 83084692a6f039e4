/*
 * Builds each message box or common dialog afresh for one call, runs it modally and turns Qt's
 * answer into the program's own types. Callers reach this through CurrentDialogs(), which gives
 * the installed implementation or one shared QtDialogs. A file dialog sends its filter through
 * NameFilters and each chosen path through FileDialogRefusal, looping until a path is taken or the
 * user cancels. The caller's FileDialog, font and colour change only on acceptance.
 */
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/byteview.h"
#include "platform/fontdialog.h"
#include "platform/lines.h"
#include "platform/printsurface.h"

namespace platform {
namespace {

QString g_appTitle = QStringLiteral("Kulmo");
// Not owned: whoever installs it must keep it alive until it is replaced or reset to null.
Dialogs* g_dialogs = nullptr;

// Line breaks of stored texts are CR (any break of lines::Split is taken); each line, the empty
// one after a final break included, gets a mark that fixes its reading order.
QString ForDisplay(const QString& text, QChar directionMark) {
  QString out(directionMark);
  for (const auto& line : lines::BasicSplit<char16_t>(CharView(text))) {
    out.append(QStringView(line.text.data(), static_cast<qsizetype>(line.text.size())));
    // The next line's mark goes in with the break: "a\rb" with mark M becomes M a \n M b, and an
    // empty text is M alone.
    if (line.ending != lines::Break::None) out.append(u'\n').append(directionMark);
  }
  return out;
}

QMessageBox::Icon ToQt(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::Stop:
      return QMessageBox::Critical;
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::Warning:
      return QMessageBox::Warning;
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// Invisible characters of strong direction: first in a line, they settle its base direction
// whatever letters follow.
constexpr QChar kLrm(0x200E);
constexpr QChar kRlm(0x200F);

}  // namespace

QString AppTitle() { return g_appTitle; }
void SetAppTitle(const QString& title) { g_appTitle = title; }

Dialogs& CurrentDialogs() {
  // Made on the first call, even when another implementation is installed, and kept until the
  // program ends.
  static QtDialogs real;
  return g_dialogs ? *g_dialogs : real;
}

void SetCurrentDialogs(Dialogs* dialogs) { g_dialogs = dialogs; }

QStringList NameFilters(const QString& filter) {
  QStringList result;
  const QStringList parts = filter.split(u'|', Qt::SkipEmptyParts);
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      if (p == QLatin1String("*.*")) {
        patterns << QStringLiteral("*");
      } else {
        patterns << p;
        if (p.toLower() != p) patterns << p.toLower();
      }
    }
    result << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return result;
}

MsgResult QtDialogs::MessageBox(QWidget* parent, const QString& text, const QString& caption,
                                MsgIcon icon, MsgButtons buttons) {
  QMessageBox box(ToQt(icon), caption, ForDisplay(text, kRlm), QMessageBox::NoButton, parent);
  box.setLayoutDirection(Qt::RightToLeft);
  // By default Qt guesses the format, and a text with something like <b> in it could be drawn as
  // markup.
  box.setTextFormat(Qt::PlainText);
  switch (buttons) {
    case MsgButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      break;
    case MsgButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      // Escape and the window's close button answer No here, and Cancel in the three-button box.
      box.setEscapeButton(QMessageBox::No);
      break;
    case MsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes:
      return MsgResult::Yes;
    case QMessageBox::No:
      return MsgResult::No;
    case QMessageBox::Ok:
      return MsgResult::Ok;
    default:
      // Cancel ends up here, as does a box closed without a button; one with only OK has a single
      // outcome and reports Ok.
      return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
  }
}

void QtDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, AppTitle(), ForDisplay(text, kLrm), QMessageBox::Ok, parent);
  box.setLayoutDirection(Qt::LeftToRight);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void QtDialogs::ErrorBox(QWidget* parent, const QString& text) {
  // The text goes in without ForDisplay, so it gets no direction marks and its line breaks stay as
  // they are.
  QMessageBox box(QMessageBox::Critical, AppTitle(), text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// The folder is checked first, so a path in a missing folder gets the folder message even when
// fileMustExist is set too. A directory given as the path fails isFile() and is refused like a
// missing file.
QString FileDialogRefusal(const FileDialog& dialog, const QString& path) {
  const QFileInfo file(path);
  if (dialog.folderMustExist && !QFileInfo(file.absolutePath()).isDir())
    return QCoreApplication::translate(
               "QFileDialog",
               "%1\nDirectory not found.\nPlease verify the correct directory name was given.")
        .arg(QDir::toNativeSeparators(file.absolutePath()));
  if (dialog.fileMustExist && !file.isFile())
    return QCoreApplication::translate(
               "QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.")
        .arg(QDir::toNativeSeparators(path));
  return {};
}

bool QtDialogs::ExecuteFile(QWidget* parent, FileDialog& dialog) {
  QFileDialog fd(parent);
  fd.setLayoutDirection(Qt::RightToLeft);  // the system's dialogs of a Hebrew desktop
  const bool save = dialog.kind == FileDialog::Kind::Save;
  fd.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts a new name here whatever fileMustExist says; FileDialogRefusal still applies
  // that flag afterwards.
  fd.setFileMode(save ? QFileDialog::AnyFile
                      : (dialog.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
  if (!dialog.title.isEmpty()) fd.setWindowTitle(dialog.title);
  fd.setOption(QFileDialog::HideNameFilterDetails);
  fd.setOption(QFileDialog::DontConfirmOverwrite, !dialog.overwritePrompt);
  const QStringList filters = NameFilters(dialog.filter);
  if (!filters.isEmpty()) fd.setNameFilters(filters);
  const QFileInfo preset(dialog.fileName);
  // A preset name wins over the kept folder and decides the folder itself: /docs/a.txt opens /docs
  // with a.txt selected. A relative name is resolved against the current directory.
  if (!dialog.fileName.isEmpty()) {
    fd.setDirectory(preset.absolutePath());
    fd.selectFile(preset.fileName());
  } else if (!dialog.folder.isEmpty()) {
    fd.setDirectory(dialog.folder);
  }
  // A name the dialog must not take is refused with a message, and the dialog opens again.
  QString chosen;
  while (true) {
    if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) return false;
    chosen = fd.selectedFiles().constFirst();
    const QString refusal = FileDialogRefusal(dialog, chosen);
    if (refusal.isEmpty()) break;
    QMessageBox box(QMessageBox::Warning, fd.windowTitle(), refusal, QMessageBox::Ok, &fd);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  // The path is stored with the platform's separators, the folder with Qt's forward slashes.
  dialog.fileName = QDir::toNativeSeparators(chosen);
  dialog.folder = fd.directory().absolutePath();
  return true;
}

bool QtDialogs::ExecuteFontAndColor(QWidget* parent, QFont& font, QColor& color) {
  FontColorDialog dialog(font, color, parent);
  dialog.setLayoutDirection(Qt::RightToLeft);
  if (dialog.exec() != QDialog::Accepted) return false;
  font = dialog.SelectedFont();
  color = dialog.SelectedColor();
  return true;
}

bool QtDialogs::ExecutePrint(QWidget* parent, QPrinter& printer) {
  // The dialog works on the caller's printer itself, so the settings chosen are in `printer` on
  // return.
  QPrintDialog dialog(&printer, parent);
  dialog.setLayoutDirection(Qt::RightToLeft);
  // Every line is always printed: no page range, no selection.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
#ifdef _WIN32
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
#endif
  KeepPageRangeOff(dialog);
  return dialog.exec() == QDialog::Accepted;
}

// The result is the dialog's own code, passed on unchanged; the caller keeps ownership.
int QtDialogs::ExecuteModal(QDialog& dialog) { return dialog.exec(); }

}  // namespace platform
