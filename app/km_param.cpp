#ifdef _WIN32
#include <windows.h>
#endif

#include <QToolBar>
#include <algorithm>

#include "app/km_main.h"
#include "app/km_param.h"
#include "hebrew/km_heb.h"
#include "platform/application.h"
#include "platform/memo.h"
#include "platform/textfile.h"
#include "util/km_util.h"

namespace km_param {

namespace {

// The arguments after the program's own name.
std::vector<std::string> ProcessArguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
  // The wide command line, so that a name in any script arrives whole. The split looks only at
  // ASCII characters, which UTF-8 keeps as they are; the arguments are UTF-8 like elsewhere.
  const QString line = QString::fromWCharArray(GetCommandLineW());
  std::vector<std::string> args = SplitWindowsCommandLine(line.toStdString());
  if (!args.empty()) args.erase(args.begin());
  return args;
#else
  // Not QCoreApplication::arguments(), which decodes them: a name need not be valid UTF-8.
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
#endif
}

}  // namespace

void ApplyCommandLine(int argc, char** argv) { ApplyCommandLine(ProcessArguments(argc, argv)); }

void ApplyCommandLine(const std::vector<std::string>& args) {
  // A pipe or a device is a file too: opening it then says it cannot be opened.
  const CommandLine line = ParseArguments(args, [](const std::string& name) {
    const platform::NameKind kind = platform::KindOf(platform::NativePath(name));
    return kind != platform::NameKind::Nothing && kind != platform::NameKind::Folder;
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
        form.OpenDocument(platform::NativePath(line.fileName));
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
