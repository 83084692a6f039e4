#include "platform/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "util/km_util_path.h"

namespace platform {

bool StartProgram(const QString& program, const QStringList& arguments) {
  if (program.isEmpty()) return false;
  return QProcess::startDetached(program, arguments);
}

bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

QString PathEnvironment() { return qEnvironmentVariable("PATH"); }

QString ExecutablePath() {
  return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

QString ExecutableFolder() {
  return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QChar ListSeparator() { return QDir::listSeparator(); }

QString ProgramSearchPath() {
  return QString::fromStdString(km_util::ProgramSearchPathFrom(ExecutableFolder().toStdString(),
                                                               PathEnvironment().toStdString(),
                                                               ListSeparator().toLatin1()));
}

QString FindProgram(const QString& name, const QString& list) {
  const std::string found = km_util::FindProgram(
      name.toStdString(), list.toStdString(), ListSeparator().toLatin1(),
      QDir::separator().toLatin1(),
      [](const std::string& candidate) { return FileExists(QString::fromStdString(candidate)); });
  return QString::fromStdString(found);
}

void ShowInFileManager(const QString& path, bool selectFile) {
  const QFileInfo info(path);
#if defined(Q_OS_WIN)
  // explorer.exe reads its own command line: "/e,/select,C:\a b\c.txt" must not be quoted
  // whole, so it goes out as is, with only the path quoted when it needs it.
  QString target = QDir::toNativeSeparators(selectFile ? info.absoluteFilePath() : path);
  if (target.contains(QLatin1Char(' ')) || target.contains(QLatin1Char(','))) {
    if (target.endsWith(QLatin1Char('\\'))) target.chop(1);  // \" would escape the quote
    target = QLatin1Char('"') + target + QLatin1Char('"');
  }
  QProcess process;
  process.setProgram(QStringLiteral("explorer.exe"));
  process.setNativeArguments(QStringLiteral("/e,") +
                             (selectFile ? QStringLiteral("/select,") : QString()) + target);
  process.startDetached();
#elif defined(Q_OS_MACOS)
  if (selectFile) {
    StartProgram(QStringLiteral("open"), {QStringLiteral("-R"), info.absoluteFilePath()});
  } else {
    StartProgram(QStringLiteral("open"), {info.absoluteFilePath()});
  }
#else
  StartProgram(QStringLiteral("xdg-open"),
               {selectFile ? info.absolutePath() : info.absoluteFilePath()});
#endif
}

}  // namespace platform
