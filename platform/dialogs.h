#pragma once
// Message boxes and common dialogs. Commands reach them through Dialogs so that tests can answer
// in place of a person (a scripted implementation records what was shown).
#include <QColor>
#include <QFont>
#include <QString>

class QDialog;
class QPrinter;
class QWidget;

namespace platform {

enum class MsgIcon { None, Question, Stop, Information, Warning };
enum class MsgButtons { Ok, YesNo, YesNoCancel };
enum class MsgResult { Ok, Yes, No, Cancel };

// A common file dialog's design and the state it keeps from one use to the next.
struct FileDialog {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  QString title;   // empty: the system's own title
  QString filter;  // "desc|pattern|desc|pattern", empty for none
  bool fileMustExist = false;
  bool folderMustExist = false;
  bool overwritePrompt = false;
  QString fileName;  // preset before, chosen path after Execute
  QString folder;    // kept between uses
};

// The application title: the caption of plain messages.
QString AppTitle();
void SetAppTitle(const QString& title);

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Question and notice boxes: right-to-left, with icon and buttons; the first button is the
  // default.
  virtual MsgResult MessageBox(QWidget* parent, const QString& text, const QString& caption,
                               MsgIcon icon, MsgButtons buttons) = 0;
  // Plain message: the text, OK, no icon, AppTitle() as caption, left to right.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // The application's box for errors that no command handled.
  virtual void ErrorBox(QWidget* parent, const QString& text) = 0;

  virtual bool ExecuteFile(QWidget* parent, FileDialog& dialog) = 0;
  // The editor's font dialog: the font with its colour.
  virtual bool ExecuteFontAndColor(QWidget* parent, QFont& font, QColor& color) = 0;
  virtual bool ExecutePrint(QWidget* parent, QPrinter& printer) = 0;
  // Any modal window of the program (the DOS conversion dialog, the about box).
  virtual int ExecuteModal(QDialog& dialog) = 0;
};

// The dialogs in use; the real ones until a test installs its own.
Dialogs& CurrentDialogs();
void SetCurrentDialogs(Dialogs* dialogs);  // nullptr restores the real ones

// Qt's dialogs. Filters: "*.*" lists every file, dotless names included; patterns match
// regardless of case; the names shown are the filter's own.
class QtDialogs : public Dialogs {
 public:
  MsgResult MessageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                       MsgButtons buttons) override;
  void ShowMessage(QWidget* parent, const QString& text) override;
  void ErrorBox(QWidget* parent, const QString& text) override;
  bool ExecuteFile(QWidget* parent, FileDialog& dialog) override;
  bool ExecuteFontAndColor(QWidget* parent, QFont& font, QColor& color) override;
  bool ExecutePrint(QWidget* parent, QPrinter& printer) override;
  int ExecuteModal(QDialog& dialog) override;
};

// Why a file dialog does not take `path`, or an empty string when it does: with folderMustExist a
// name in a folder that does not exist, with fileMustExist a file that does not exist. The file
// dialogs show the text and stay open.
QString FileDialogRefusal(const FileDialog& dialog, const QString& path);

// "desc|pattern|..." as Qt name filters whose details are hidden: "*.*" becomes "*.* (*)".
QStringList NameFilters(const QString& filter);

}  // namespace platform
