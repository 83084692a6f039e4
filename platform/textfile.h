#pragma once
// Whole-file reading and writing of documents.
#include <QByteArray>
#include <QString>

namespace platform {

// Every byte of the file. Throws FileOpenError when it cannot be opened for reading,
// FileReadError when reading fails afterwards, CapacityError when it is larger than `limit`.
QByteArray ReadFile(const QString& path, qsizetype limit);

// Writes the bytes exactly. The old file is replaced only once the new text is on disk
// (a temporary file in the same folder); where the folder itself is not writable the file is
// written in place. Throws FileWriteError; a failed write leaves the old file whole.
void WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace platform
