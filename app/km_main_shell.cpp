// Other programs: a new window, the file manager, the file search.
#include <QDir>
#include <QFileInfo>

#include "app/km_main.h"
#include "app/km_main_p.h"
#include "platform/shell.h"
#include "util/km_util.h"

using namespace km_main_p;

void Tmainform::mnu_WindowNewClick() { km_util::RunProgram(platform::ExecutablePath(), {}); }

void Tmainform::mnu_ExploreClick() {
  if (!FFileName().IsEmpty()) {
    // A relative name counts from the current directory of this moment.
    platform::ShowInFileManager(QFileInfo(FFileName().ToQString()).absoluteFilePath(), true);
  } else {
    QString folder = platform::ExecutableFolder();  // a root already ends in its separator
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    platform::ShowInFileManager(folder, false);
  }
}

void Tmainform::mnu_SearchFilesClick() {
  const QString name = QString::fromLatin1(km_util::kSearchProgram.data(),
                                           qsizetype(km_util::kSearchProgram.size()));
  const QString found = platform::FindProgram(name, km_util::ProgramSearchPath());
  if (!found.isEmpty()) {
    km_util::RunProgram(found, {});
    return;
  }
  const QString text = QStringLiteral("להפעלת אפשרות זו דרוש הקובץ %1.").arg(name) + u'\r' +
                       QStringLiteral("יש לוודא שהקובץ %1 נמצא באותה התיקיה עם ").arg(name) +
                       QFileInfo(platform::ExecutablePath()).fileName();
  Dlg().MessageBox(this, text, QStringLiteral("חיפוש טקסט בקבצים"), MsgIcon::Information,
                   MsgButtons::Ok);
}
