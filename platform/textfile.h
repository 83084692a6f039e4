#pragma once
// Whole-file reading and writing of documents.
#include <QByteArray>
#include <QString>
#include <span>
#include <string_view>

#include "platform/document.h"
#include "platform/filewriter.h"

namespace platform {

// Every byte of the file. Throws FileOpenError when it cannot be opened for reading or is not a
// regular file (a pipe, a device, a folder, a file of the kernel's own file systems such as
// /proc and /sys, refused unread), FileReadError when reading fails afterwards,
// CapacityError when it holds more than `limit` bytes; never reads more than limit + 1 bytes.
QByteArray ReadFile(const NativePath& path, qsizetype limit);
QByteArray ReadFile(const QString& path, qsizetype limit);

// Lets go of bytes read, the large ones on a thread of its own a moment later: giving 50 MB back
// to the system takes ~10 ms, and holds up the page faults of the window's first paint.
void LetGo(QByteArray bytes);

// Writes the bytes exactly, as filewriter::Write does: the old file is whole until the new
// text is on the device. Throws FileWriteError.
void WriteFile(const NativePath& path, const QByteArray& bytes);
void WriteFile(const QString& path, const QByteArray& bytes);
// The same for bytes in several stretches (a text's pieces), written without joining them.
void WriteFile(const NativePath& path, std::span<const std::string_view> pieces);

// What a name names, symbolic links followed: a pipe or a device is Other.
enum class NameKind { Nothing, RegularFile, Folder, Other };
NameKind KindOf(const NativePath& path);

// What the file is now (filewriter::Stamp), to notice another program's write.
using FileStamp = filewriter::Stamp;
FileStamp StampOf(const NativePath& path);
FileStamp StampOf(const QString& path);

}  // namespace platform
