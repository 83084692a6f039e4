#pragma once
// The document apart from its view: the name of its file, the form every save writes, the file's
// bytes where that form would not give them back, and what the file was when last read or
// written. The text itself and its modified flag are the editor's (Memo).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <utility>

#include "platform/filewriter.h"
#include "platform/textcodec.h"

namespace platform {

// A file's name as the platform's file system takes it: on Linux the bytes as the file system
// gives them (a name need not be valid UTF-8, and such a name reaches the file system only
// through Bytes()); on Windows UTF-8, made wide only at the Windows API.
class NativePath {
 public:
  NativePath() = default;
  explicit NativePath(std::string bytes) : bytes_(std::move(bytes)) {}
  // A name as Qt holds it: a dialog's answer, a name typed or shown.
  static NativePath FromQString(const QString& name) {
#ifdef _WIN32
    return NativePath(name.toUtf8().toStdString());
#else
    return NativePath(QFile::encodeName(name).toStdString());
#endif
  }

  const std::string& Bytes() const { return bytes_; }
  bool IsEmpty() const { return bytes_.empty(); }
  // For display: bytes that are not UTF-8 show as the replacement character U+FFFD.
  QString ToQString() const {
    const QByteArray bytes = QByteArray::fromStdString(bytes_);
#ifdef _WIN32
    return QString::fromUtf8(bytes);
#else
    return QFile::decodeName(bytes);
#endif
  }
  bool operator==(const NativePath&) const = default;

 private:
  std::string bytes_;
};

struct Document {
  // Empty while the document is untitled.
  NativePath fileName;
  // The form of the document's file, which every save writes; Windows-1255 with CR LF for a new
  // document.
  DocumentForm form;
  // The file as read where its form would not give it back (mixed line breaks): written as it
  // is while the document is unchanged.
  QByteArray fileBytes;
  // The file as it was when loaded or last saved, and its name: another program's write is
  // asked about.
  NativePath stampName;
  filewriter::Stamp stamp;
};

}  // namespace platform
