#pragma once
// Program start, environment and the executable's path. Programs are started detached with an
// explicit program and argument list, never through a shell; their results are not awaited.
#include <QChar>
#include <QString>
#include <QStringList>

namespace platform {

// Starts program with arguments as a separate process, in directory (empty: the current one),
// and does not wait for it. A bare name is looked for along PATH; a relative path, or a bare name
// found only through relative PATH entries, is not started, so nothing runs from the current
// directory. Whether it started is returned; callers may ignore it.
bool StartDetached(const QString& program, const QStringList& arguments,
                   const QString& directory = QString());

// An existing regular file (symbolic links followed).
bool FileExists(const QString& path);

QString PathEnvironment();   // PATH, empty when unset
QString ExecutablePath();    // full path of the running executable
QString ExecutableFolder();  // its folder, native separators, no trailing separator but a root's
QChar ListSeparator();       // ':' or ';'

// The program's folder, ListSeparator(), then PATH.
QString ProgramSearchPath();

// The first folder of list (separated by ListSeparator()) that holds the file name, as
// FindProgramIn looks; empty when none does. The current directory is not searched.
QString FindProgram(const QString& name, const QString& list);

// Opens the desktop's file manager on a folder, or on the folder of a file with the file selected
// (selectFile); a relative path counts from the current directory. On Linux the freedesktop
// FileManager1 service is asked over the session bus, without waiting for its answer; when
// there is no bus or the service does not answer, xdg-open opens the folder instead.
void ShowInFileManager(const QString& path, bool selectFile);

}  // namespace platform
