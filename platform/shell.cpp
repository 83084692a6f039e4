/*
 * Starts programs and opens the desktop's file manager. A program name passes through
 * ResolveProgram before a start, which turns it into a full path or refuses it; FindProgram does
 * the search by handing FindProgramIn standard strings and a file test. ShowInFileManager takes
 * one of three routes by platform. Its D-Bus route finishes later, from the event loop, where an
 * error answer leads to xdg-open.
 */
#include "platform/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#endif

#include "platform/programpath.h"

namespace platform {

namespace {

// The program to run as a full path, or empty when it would be looked for in the current
// directory.
QString ResolveProgram(const QString& program) {
  if (program.isEmpty()) return {};
  if (QFileInfo(program).isAbsolute()) return program;
  // A name with a folder in it but no root, such as "bin/tool", would count from the current
  // directory.
  if (program.contains(u'/') || program.contains(QDir::separator())) return {};
  return FindProgram(program, PathEnvironment());
}

}  // namespace

bool StartDetached(const QString& program, const QStringList& arguments, const QString& directory) {
  const QString resolved = ResolveProgram(program);
  if (resolved.isEmpty()) return false;
  return QProcess::startDetached(resolved, arguments, directory);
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

QString FindProgram(const QString& name, const QString& list) {
  // The strings cross over as UTF-8, and each candidate comes back the same way for the file test.
  const std::string found = FindProgramIn(
      name.toStdString(), list.toStdString(), ListSeparator().toLatin1(),
      QDir::separator().toLatin1(),
      [](const std::string& candidate) { return FileExists(QString::fromStdString(candidate)); });
  return QString::fromStdString(found);
}

void ShowInFileManager(const QString& path, bool selectFile) {
  const QFileInfo info(path);
#if defined(Q_OS_WIN)
  const QString target = QDir::toNativeSeparators(selectFile ? info.absoluteFilePath() : path);
  const QString explorer = ResolveProgram(QStringLiteral("explorer.exe"));
  if (explorer.isEmpty()) return;
  // explorer.exe reads its own command line, so it goes out as built.
  QProcess process;
  process.setProgram(explorer);
  process.setNativeArguments(
      QString::fromStdString(ExplorerParameters(target.toStdString(), selectFile)));
  process.startDetached();
#elif defined(Q_OS_MACOS)
  if (selectFile) {
    StartDetached(QStringLiteral("open"), {QStringLiteral("-R"), info.absoluteFilePath()});
  } else {
    StartDetached(QStringLiteral("open"), {info.absoluteFilePath()});
  }
#else
  const QString target = QDir::cleanPath(info.absoluteFilePath());
  // What xdg-open gets if the service fails: for a file its folder, as xdg-open given the file
  // would open the file itself.
  const QString folder = selectFile ? info.absolutePath() : target;
  // The folder is captured by value, because the call may come after this function has returned.
  const auto openFolder = [folder] { StartDetached(QStringLiteral("xdg-open"), {folder}); };
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    openFolder();
    return;
  }
  const QString service = QStringLiteral("org.freedesktop.FileManager1");
  QDBusMessage call = QDBusMessage::createMethodCall(
      service, QStringLiteral("/org/freedesktop/FileManager1"), service,
      selectFile ? QStringLiteral("ShowItems") : QStringLiteral("ShowFolders"));
  call << QStringList{QString::fromLatin1(QUrl::fromLocalFile(target).toEncoded())} << QString();
  // A file manager started on demand may take a few seconds to answer; none at all is an error
  // at once.
  constexpr int kAnswerWithinMs = 10000;
  // The application owns the watcher, so it is freed with it if no answer has come by then.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerWithinMs),
                                              QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [openFolder](QDBusPendingCallWatcher* answered) {
                     // A timeout arrives here as an error too. The watcher is deleted later, since
                     // it is still emitting this signal.
                     if (answered->isError()) openFolder();
                     answered->deleteLater();
                   });
#endif
}

}  // namespace platform
