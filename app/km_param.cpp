#ifdef _WIN32
#include <windows.h>
#endif

#include <QCoreApplication>
#include <QFileInfo>
#include <QToolBar>

#include "app/km_main.h"
#include "app/km_param.h"
#include "hebrew/km_heb.h"
#include "platform/application.h"
#include "platform/memo.h"
#include "util/km_util.h"

namespace km_param {

namespace {

// The arguments after the program's own name.
std::vector<std::string> ProcessArguments() {
#ifdef _WIN32
  // The wide command line, so that a name in any script arrives whole. The split looks only at
  // ASCII characters, which UTF-8 keeps as they are; the arguments are UTF-8 like elsewhere.
  const QString line = QString::fromWCharArray(GetCommandLineW());
  std::vector<std::string> args = SplitWindowsCommandLine(line.toStdString());
  if (!args.empty()) args.erase(args.begin());
  return args;
#else
  const QStringList arguments = QCoreApplication::arguments();
  std::vector<std::string> args;
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  return args;
#endif
}

}  // namespace

void ApplyCommandLine() { ApplyCommandLine(ProcessArguments()); }

void ApplyCommandLine(const std::vector<std::string>& args) {
  // A pipe or a device is a file too: opening it then says it cannot be opened.
  const CommandLine line = ParseArguments(args, [](const std::string& name) {
    const QFileInfo info(QString::fromStdString(name));
    return info.exists() && !info.isDir();
  });

  Tmainform& form = *mainform;
  if (line.hideToolbar) form.ToolBar1->hide();
  if (line.raisedButtons) form.SetToolBarFlat(false);

  for (const Step step : PlanApplication(line)) {
    switch (step) {
      case Step::SetDirectionRightToLeft:
        km_heb::SetDirection(form.Memo1, drRightToLeft);
        break;
      case Step::SetDirectionLeftToRight:
        km_heb::SetDirection(form.Memo1, drLeftToRight);
        break;
      case Step::OpenDocument:
        form.OpenDocument(QString::fromStdString(line.fileName));
        break;
      case Step::ToggleWrap:
        form.mnu_WrapClick();
        break;
      case Step::SetSelection:
        // The Home that opening the file posted would collapse the selection afterwards.
        km_util::DeliverPostedKeys(form.Memo1);
        km_util::SetSelection(form.Memo1, line.selStart, line.selLength);
        break;
      case Step::GoToTop:
        km_util::GoToTop(form.Memo1);
        break;
      case Step::Maximize:
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
        break;
      case Step::Minimize:
        platform::Minimize(&form);
        break;
    }
  }
}

}  // namespace km_param
