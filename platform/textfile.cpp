#include "platform/textfile.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "platform/errors.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace platform {

namespace {

// Reads with `read(buffer, room)` (bytes read, 0 at the end, negative on failure) until the end,
// at most limit + 1 bytes: one more than the limit is enough to know the file is too large.
template <typename Read>
QByteArray ReadAtMost(qsizetype limit, qint64 sizeHint, Read read) {
  if (sizeHint > limit) throw CapacityError("The file is larger than the editor can hold.");
  const qsizetype most = limit + 1;
  QByteArray bytes(std::clamp<qint64>(sizeHint + 1, 1, most), Qt::Uninitialized);
  qsizetype done = 0;
  while (done < most) {
    if (done == bytes.size()) bytes.resize(std::min(most, 2 * bytes.size()));
    const qint64 n = read(bytes.data() + done, bytes.size() - done);
    if (n == 0) break;
    done += n;
  }
  if (done > limit) throw CapacityError("The file is larger than the editor can hold.");
  bytes.truncate(done);
  return bytes;
}

#ifdef __linux__
// The kernel's own file systems: their "regular" files may block or change the system when read
// (the kernel's log is consumed as it is read).
bool OnKernelFileSystem(int fd) {
  constexpr decltype(statfs::f_type) kConfigFs = 0x62656570;  // not in linux/magic.h
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (fs.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case kConfigFs:
      return true;
    default:
      return false;
  }
}
#endif

}  // namespace

#ifdef _WIN32

QByteArray ReadFile(const NativePath& name, qsizetype limit) {
  const QString path = name.ToQString();
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
    throw FileOpenError(file.errorString().toStdString());
  return ReadAtMost(limit, file.size(), [&file](char* buffer, qint64 room) {
    const qint64 n = file.read(buffer, room);
    if (n < 0) throw FileReadError(file.errorString().toStdString());
    return n;
  });
}

#else

QByteArray ReadFile(const NativePath& path, qsizetype limit) {
  const std::string& name = path.Bytes();
  const auto message = [](int error) { return qt_error_string(error).toStdString(); };
  // A pipe would block the open and a device never end: neither is opened at all, and the open
  // does not wait should the name change in between.
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) throw FileOpenError(message(errno));
  if (!S_ISREG(st.st_mode)) throw FileOpenError(message(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw FileOpenError(message(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw FileOpenError(message(EINVAL));
#ifdef __linux__
  if (OnKernelFileSystem(fd)) throw FileOpenError(message(EINVAL));
#endif
  // The size is a hint: some file systems' files say 0, and another program may be writing.
  return ReadAtMost(limit, st.st_size, [&](char* buffer, qint64 room) -> qint64 {
    for (;;) {
      const ssize_t n = ::read(fd, buffer, static_cast<size_t>(room));
      if (n >= 0) return n;
      if (errno != EINTR) throw FileReadError(message(errno));
    }
  });
}

#endif

NameKind KindOf(const NativePath& path) {
#ifdef _WIN32
  const QFileInfo info(path.ToQString());
  if (!info.exists()) return NameKind::Nothing;
  return info.isDir() ? NameKind::Folder : info.isFile() ? NameKind::RegularFile : NameKind::Other;
#else
  struct stat st {};
  if (path.IsEmpty() || ::stat(path.Bytes().c_str(), &st) != 0) return NameKind::Nothing;
  return S_ISREG(st.st_mode)   ? NameKind::RegularFile
         : S_ISDIR(st.st_mode) ? NameKind::Folder
                               : NameKind::Other;
#endif
}

QByteArray ReadFile(const QString& path, qsizetype limit) {
  return ReadFile(NativePath::FromQString(path), limit);
}

void WriteFile(const NativePath& path, std::span<const std::string_view> pieces) {
  try {
    filewriter::WritePieces(path.Bytes(), filewriter::Pieces(pieces));
  } catch (const filewriter::WriteError& e) {
    throw FileWriteError(qt_error_string(e.error()).toStdString());  // in the user's language
  }
}

void WriteFile(const NativePath& path, const QByteArray& bytes) {
  const std::string_view whole(bytes.constData(), static_cast<size_t>(bytes.size()));
  WriteFile(path, std::span(&whole, 1));
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  WriteFile(NativePath::FromQString(path), bytes);
}

FileStamp StampOf(const NativePath& path) { return filewriter::StampOf(path.Bytes()); }
FileStamp StampOf(const QString& path) { return StampOf(NativePath::FromQString(path)); }

}  // namespace platform
