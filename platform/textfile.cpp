#include "platform/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/errors.h"

namespace platform {

QByteArray ReadFile(const QString& path, qsizetype limit) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw FileOpenError(file.errorString().toStdString());
  const qint64 size = file.size();
  if (size > limit) throw CapacityError("The file is larger than the editor can hold.");
  QByteArray bytes;
  if (file.isSequential() || size == 0) {
    bytes = file.readAll();  // a device whose size is not known in advance
  } else {
    bytes.resize(size);
    qint64 done = 0;
    while (done < size) {
      const qint64 n = file.read(bytes.data() + done, size - done);
      if (n <= 0) break;
      done += n;
    }
    if (done != size && file.error() != QFileDevice::NoError)
      throw FileReadError(file.errorString().toStdString());
    bytes.truncate(done);
  }
  if (file.error() != QFileDevice::NoError) throw FileReadError(file.errorString().toStdString());
  if (bytes.size() > limit) throw CapacityError("The file is larger than the editor can hold.");
  return bytes;
}

namespace {

void WriteInPlace(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw FileWriteError(file.errorString().toStdString());
  if (file.write(bytes) != bytes.size() || !file.flush())
    throw FileWriteError(file.errorString().toStdString());
  file.close();
  if (file.error() != QFileDevice::NoError) throw FileWriteError(file.errorString().toStdString());
}

}  // namespace

void WriteFile(const QString& path, const QByteArray& bytes) {
  const QFileInfo info(path);
  if (info.exists() && (!info.isFile() || !info.isWritable()))
    throw FileWriteError("The file cannot be written.");
  if (!QFileInfo(info.absolutePath()).isWritable()) {
    WriteInPlace(path, bytes);
    return;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw FileWriteError(file.errorString().toStdString());
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    throw FileWriteError(file.errorString().toStdString());
  }
  if (!file.commit()) throw FileWriteError(file.errorString().toStdString());
}

}  // namespace platform
