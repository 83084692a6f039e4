#include "platform/textfile.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "platform/errors.h"
#include "platform/onthreads.h"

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

// Reads with `read(buffer, room, offset)` (bytes read, 0 at the end, negative on failure) until
// the end, at most limit + 1 bytes: one more than the limit is enough to know the file is too
// large. `fill(buffer, size)` reads the first `size` bytes, the size the file says it has, first:
// the bytes it read, fewer where the file ended sooner.
template <typename Read, typename Fill>
QByteArray ReadAtMost(qsizetype limit, qint64 sizeHint, Read read, Fill fill) {
  if (sizeHint > limit) throw CapacityError("The file is larger than the editor can hold.");
  const qsizetype most = limit + 1;
  QByteArray bytes(std::clamp<qint64>(sizeHint + 1, 1, most), Qt::Uninitialized);
  qsizetype done = sizeHint > 0 ? fill(bytes.data(), static_cast<qsizetype>(sizeHint)) : 0;
  while (done < most && done >= sizeHint) {
    if (done == bytes.size()) bytes.resize(std::min(most, 2 * bytes.size()));
    const qint64 n = read(bytes.data() + done, bytes.size() - done, done);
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

#ifndef _WIN32
// pread, again where a signal cut it short: the bytes read, 0 at the end, -1 on failure.
ssize_t ReadAt(int fd, char* buffer, std::size_t room, qint64 offset) {
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, room, static_cast<off_t>(offset));
    if (n >= 0 || errno != EINTR) return n;
  }
}

// The first `size` bytes of `fd` into `buffer`, in parts on threads: the faults of a fresh
// buffer's pages cost more than the copy, and they are shared among cores. The bytes read, up to
// where the first part ended short (the file ended sooner); `error` is set on a failure.
std::size_t ReadInParts(int fd, char* buffer, std::size_t size, int& error) {
  constexpr std::size_t kLeast = std::size_t{4} << 20;
  constexpr std::size_t kAlign = std::size_t{64} << 10;
  const std::size_t parts = onthreads::PartsFor(size, kLeast);
  const std::size_t each = (size / parts + kAlign - 1) / kAlign * kAlign;
  std::vector<std::size_t> got(parts, 0);
  std::vector<int> errors(parts, 0);
  onthreads::Run(parts, [&](std::size_t part) {
    const std::size_t from = std::min(size, part * each), to = std::min(size, from + each);
    std::size_t& done = got[part];
    while (from + done < to) {
      const ssize_t n =
          ReadAt(fd, buffer + from + done, to - from - done, static_cast<qint64>(from + done));
      if (n <= 0) {
        if (n < 0) errors[part] = errno;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  });
  for (std::size_t part = 0; part < parts; ++part) {
    if (errors[part] != 0) {
      error = errors[part];
      return 0;
    }
    const std::size_t from = std::min(size, part * each);
    if (from + got[part] < std::min(size, from + each)) return from + got[part];
  }
  return size;
}
#endif

}  // namespace

#ifdef _WIN32

QByteArray ReadFile(const NativePath& name, qsizetype limit) {
  const QString path = name.ToQString();
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
    throw FileOpenError(file.errorString().toStdString());
  const auto read = [&file](char* buffer, qint64 room, qint64) {
    const qint64 n = file.read(buffer, room);
    if (n < 0) throw FileReadError(file.errorString().toStdString());
    return n;
  };
  return ReadAtMost(limit, file.size(), read, [&read](char* buffer, qsizetype size) {
    qsizetype done = 0;
    for (qint64 n; done < size && (n = read(buffer + done, size - done, done)) > 0;) done += n;
    return done;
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
  return ReadAtMost(
      limit, st.st_size,
      [&](char* buffer, qint64 room, qint64 offset) -> qint64 {
        const ssize_t n = ReadAt(fd, buffer, static_cast<std::size_t>(room), offset);
        if (n < 0) throw FileReadError(message(errno));
        return n;
      },
      [&](char* buffer, qsizetype size) -> qsizetype {
        int error = 0;
        const std::size_t done = ReadInParts(fd, buffer, static_cast<std::size_t>(size), error);
        if (error != 0) throw FileReadError(message(error));
        return static_cast<qsizetype>(done);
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

void LetGo(QByteArray bytes) {
  constexpr qsizetype kLarge = qsizetype{1} << 20;
  // Bytes that another array shares (the text the editor keeps) are only let go by this one.
  if (bytes.size() < kLarge || !bytes.isDetached()) return;
  try {
    // Once the window has been painted: unmapping stalls the other threads' page faults.
    std::thread([held = std::move(bytes)]() mutable {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      held = QByteArray();
    }).detach();
  } catch (const std::system_error&) {  // no thread to be had: here
  }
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
