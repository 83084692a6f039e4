#include "platform/filewriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/filewriter_p.h"

#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>
#endif

namespace filewriter {

WriteError::WriteError(const std::string& path, int error)
    : platform::FileWriteError(path + ": " + std::generic_category().message(error)),
      error_(error) {}

Pieces::Pieces(std::span<const std::string_view> parts) : parts_(parts) {
  for (const std::string_view part : parts) size_ += part.size();
}

Pieces Pieces::substr(std::size_t pos, std::size_t n) const {
  Pieces cut;
  pos = std::min(pos, size_);
  cut.size_ = std::min(n, size_ - pos);
  cut.skip_ = skip_ + pos;
  std::size_t first = 0;
  while (first < parts_.size() && cut.skip_ >= parts_[first].size() && cut.size_ > 0) {
    cut.skip_ -= parts_[first].size();
    ++first;
  }
  cut.parts_ = parts_.subspan(first);
  return cut;
}

namespace detail {

std::string TemporaryName(std::string_view prefix, std::string_view suffix) {
  static std::atomic<std::uint64_t> counter{0};
#ifdef _WIN32
  const std::uint64_t process = static_cast<std::uint64_t>(::_getpid());
#else
  const std::uint64_t process = static_cast<std::uint64_t>(::getpid());
#endif
  std::uint64_t v =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
      (process << 40) ^ (std::hash<std::thread::id>{}(std::this_thread::get_id()) << 20) ^
      ++counter;
  // splitmix64: every bit of the time, the process, the thread and the count in every letter.
  v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9u;
  v = (v ^ (v >> 27)) * 0x94D049BB133111EBu;
  v ^= v >> 31;
  std::string name(prefix);
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int i = 0; i < 8; ++i, v /= 36) name += kDigits[v % 36];
  name.append(suffix);
  return name;
}

}  // namespace detail

#ifndef _WIN32

SystemCalls& Calls() {
  static SystemCalls calls{::fsync, ::renameat};
  return calls;
}

namespace {

[[noreturn]] void Fail(const std::string& path, int error) { throw WriteError(path, error); }

// The refused replace: the caller writes in place instead.
constexpr int kRefused = -1;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // The descriptor, no longer closed here.
  int Take() { return std::exchange(fd_, -1); }
  // Closes and reports the error close gives (a write the device refused late).
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Every byte written at `offset`, the stretches gathered into calls of at most kMostWritten
// bytes; a write that makes no progress is a full device. A larger call has the kernel cache the
// file in larger blocks of memory, which can take far longer to find: 50 MB written in calls of
// 8 MiB took 150-220 ms where calls of 256 KiB to 1 MiB took 22-25 ms, on the same machine.
int WriteAll(int fd, Pieces bytes, off_t offset) {
  constexpr size_t kMostWritten = size_t{256} << 10;
  std::vector<iovec> gather;
  while (bytes.size() > 0) {
    gather.clear();
    bytes.substr(0, kMostWritten).ForEach([&gather](std::string_view part) {
      if (gather.size() < IOV_MAX) gather.push_back({const_cast<char*>(part.data()), part.size()});
    });
    const ssize_t n = ::pwritev(fd, gather.data(), static_cast<int>(gather.size()), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    bytes = bytes.substr(static_cast<size_t>(n));
    offset += n;
  }
  return 0;
}

int WriteAll(int fd, std::string_view bytes, off_t offset) {
  return WriteAll(fd, Pieces(std::span(&bytes, 1)), offset);
}

int Sync(int fd) {
  while (Calls().fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Every byte written. The device starts on each piece while the next is written, so that the
// flush at the end has little left to wait for.
int WriteStarting(int fd, const Pieces& bytes) {
  constexpr size_t kPiece = size_t{8} << 20;
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    const size_t size = std::min(kPiece, bytes.size() - at);
    if (const int e = WriteAll(fd, bytes.substr(at, size), static_cast<off_t>(at))) return e;
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd, static_cast<off_t>(at), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#endif
  }
  return 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extended attributes of `from` (ACLs and security labels among them) set on `fd`.
int CopyAttributes(const std::string& from, int fd) {
  const ssize_t listSize = ::listxattr(from.c_str(), nullptr, 0);
  if (listSize < 0) return errno == ENOTSUP ? 0 : errno;
  std::vector<char> names(static_cast<size_t>(listSize));
  const ssize_t got = ::listxattr(from.c_str(), names.data(), names.size());
  if (got < 0) return errno;
  std::vector<char> value;
  for (const char* name = names.data(); name < names.data() + got; name += std::strlen(name) + 1) {
    const ssize_t size = ::getxattr(from.c_str(), name, nullptr, 0);
    if (size < 0) return errno;
    value.resize(static_cast<size_t>(size));
    const ssize_t read = ::getxattr(from.c_str(), name, value.data(), value.size());
    if (read < 0) return errno;
    if (::fsetxattr(fd, name, value.data(), static_cast<size_t>(read), 0) != 0) return errno;
  }
  return 0;
}

// The replacement takes the old file's owner, group, attributes and mode; kRefused when any of
// them cannot be kept.
int KeepMetadata(const std::string& target, const struct stat& old, int fd) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return kRefused;
  if (CopyAttributes(target, fd) != 0) return kRefused;
  // After the owner: changing it clears the set-user and set-group bits.
  if (::fchmod(fd, old.st_mode & 07777) != 0) return kRefused;
  if (::fstat(fd, &now) != 0) return errno;
  if ((now.st_mode & 07777) != (old.st_mode & 07777)) return kRefused;  // setgid dropped
  return 0;
}

// A temporary file in the folder, unnamed where the file system allows it, so that a process
// killed while writing leaves nothing behind.
int CreateTemporary(int folder, mode_t mode, std::string& name) {
#ifdef O_TMPFILE
  static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
  if (procFds) {
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
      name.clear();
      return fd;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -errno;
  }
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = detail::TemporaryName(".kulmo-", "");
    const int fd = ::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -errno;
  }
  return -EEXIST;
}

// Gives the unnamed temporary file a name in its folder.
int NameTemporary(int folder, int fd, std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = detail::TemporaryName(".kulmo-", "");
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// A replaced file's blocks and cached pages are freed when its last name and its last descriptor
// are gone; for a file of many megabytes that takes about as long as writing it did. A descriptor
// held over the rename moves that work to a thread of its own, so that the save ends when the new
// file is in place. The next write waits for it first: the room it frees is there again.
class OldFiles {
 public:
  // A descriptor of the file about to be replaced, or -1 where holding one is not worth it: a
  // small file, or a file system other than a local disk's (a network one would keep the
  // replaced file under a name of its own while it is open).
  static int Hold(const std::string& target, const struct stat& old) {
    if (old.st_size < (off_t{1} << 20)) return -1;
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    struct statfs fs {};
    if (::fstat(fd, &st) != 0 || st.st_dev != old.st_dev || st.st_ino != old.st_ino ||
        ::fstatfs(fd, &fs) != 0 || !LocalDisk(fs.f_type)) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  // Closes `fd` on a thread of its own (here when none can be started).
  static void Release(int fd) {
    if (fd < 0) return;
    Wait();
    // A forked process starts with none of its own: the count it was given is its parent's.
    const pid_t self = ::getpid();
    if (owner_.exchange(self) != self) pending_.store(0);
    pending_.fetch_add(1);
    try {
      std::thread([fd] {
        ::close(fd);
        Done();
      }).detach();
    } catch (const std::system_error&) {
      ::close(fd);
      Done();
    }
  }

  // Until every release has closed its file. A process forked meanwhile has no such thread.
  static void Wait() {
    if (owner_.load() != ::getpid()) return;
    for (int n = pending_.load(); n > 0; n = pending_.load()) pending_.wait(n);
  }

 private:
  static bool LocalDisk(decltype(statfs::f_type) type) {
    switch (type) {
      case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
      case XFS_SUPER_MAGIC:
      case BTRFS_SUPER_MAGIC:
      case F2FS_SUPER_MAGIC:
      case TMPFS_MAGIC:
        return true;
      default:
        return false;
    }
  }

  static void Done() {
    pending_.fetch_sub(1);
    pending_.notify_all();
  }

  static inline std::atomic<int> pending_{0};
  static inline std::atomic<pid_t> owner_{0};
};

// The atomic replace (or creation) of `target`. 0 when done; kRefused when the folder refuses it
// or the file's metadata cannot be kept; else the error, with nothing changed.
int Replace(const std::string& target, const struct stat* old, const Pieces& bytes) {
  Fd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return errno;
  std::string name;
  // The old file's owner and mode come after the text; until then nobody else may read it.
  const int created = CreateTemporary(folder.get(), old ? 0600 : 0666, name);
  if (created < 0) return old && (created == -EACCES || created == -EPERM) ? kRefused : -created;
  Fd file(created);
  auto fail = [&](int error) {
    if (!name.empty()) ::unlinkat(folder.get(), name.c_str(), 0);
    return error;
  };
  if (const int e = WriteStarting(file.get(), bytes)) return fail(e);
  // After the text: a write clears the set-group-id bit and file capabilities.
  if (old) {
    if (const int e = KeepMetadata(target, *old, file.get())) return fail(e);
  }
  if (const int e = Sync(file.get())) return fail(e);
  if (name.empty()) {
    if (const int e = NameTemporary(folder.get(), file.get(), name)) return fail(e);
  }
  if (const int e = file.Close()) return fail(e);
  Fd replaced(old ? OldFiles::Hold(target, *old) : -1);
  if (Calls().renameat(folder.get(), name.c_str(), folder.get(), NameOf(target).c_str()) != 0) {
    const int e = errno;
    return fail(old && (e == EPERM || e == EACCES) ? kRefused : e);
  }
  Sync(folder.get());  // the new name on the device; the text already is
  OldFiles::Release(replaced.Take());
  return 0;
}

// A file of `size` bytes is within the process's file-size limit.
int WithinSizeLimit(size_t size) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return size > limit.rlim_cur ? EFBIG : 0;
}

// Zeros written into the holes of the file's first `end` bytes: what the file reads is the same,
// and overwriting those bytes afterwards needs no room the device may not have.
int FillHoles(int fd, off_t end) {
  static const char kZeros[64 * 1024] = {};
  for (off_t at = 0; at < end;) {
    const off_t hole = ::lseek(fd, at, SEEK_HOLE);
    if (hole < 0) return errno == ENXIO || errno == EINVAL ? 0 : errno;  // no holes known
    if (hole >= end) return 0;
    off_t data = ::lseek(fd, hole, SEEK_DATA);
    if (data < 0) {
      if (errno != ENXIO) return errno;
      data = end;  // a hole to the end of the file
    }
    for (at = hole; at < std::min(data, end);) {
      const size_t size =
          static_cast<size_t>(std::min<off_t>(sizeof kZeros, std::min(data, end) - at));
      if (const int e = WriteAll(fd, std::string_view(kZeros, size), at)) return e;
      at += static_cast<off_t>(size);
    }
  }
  return 0;
}

// The in-place rule's file: a descriptor opened for writing.
class InPlaceFile {
 public:
  explicit InPlaceFile(int fd) : fd_(fd) {}
  int WriteAt(std::uint64_t offset, const Pieces& bytes) {
    return WriteAll(fd_, bytes, static_cast<off_t>(offset));
  }
  int Sync() { return filewriter::Sync(fd_); }
  int Size(std::uint64_t& size) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    size = static_cast<std::uint64_t>(st.st_size);
    return 0;
  }
  int Truncate(std::uint64_t size) {
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Writes over the file itself (detail::OverwriteInPlace). Nothing is overwritten until the room
// is known: the new length within the file-size limit, the holes of the old bytes filled, and
// the part past the old end written and flushed, so that a full device is found first.
int WriteInPlace(const std::string& target, const Pieces& bytes) {
  Fd file(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (file.get() < 0) return errno;
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return errno;
  const auto oldSize = static_cast<size_t>(st.st_size);
  if (const int e = WithinSizeLimit(bytes.size())) return e;
  if (const int e = FillHoles(file.get(), static_cast<off_t>(std::min(oldSize, bytes.size()))))
    return e;
  InPlaceFile inPlace(file.get());
  if (const int e = detail::OverwriteInPlace(inPlace, oldSize, bytes)) return e;
  return file.Close();
}

}  // namespace

Stamp StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  const auto ns = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  };
  Stamp stamp;
  stamp.exists = true;
  stamp.size = static_cast<std::int64_t>(st.st_size);
  stamp.mtimeNs = ns(st.st_mtim);
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.ctimeNs = ns(st.st_ctim);
  return stamp;
}

namespace {

// A write past the file-size limit then fails with EFBIG instead of ending the process.
void IgnoreFileSizeSignal() {
  static const bool signalIgnored = ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  (void)signalIgnored;
}

}  // namespace

void Write(const std::string& path, std::string_view bytes) {
  WritePieces(path, Pieces(std::span(&bytes, 1)));
}

void WritePieces(const std::string& path, const Pieces& bytes) {
  IgnoreFileSizeSignal();
  OldFiles::Wait();
  std::string target = path;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) Fail(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // A symbolic link keeps pointing where it did: the file it names is the one replaced.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (!real) Fail(path, errno);
    target = real.get();
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) Fail(path, errno);
  } else if (errno != ENOENT) {
    Fail(path, errno);
  } else {
    struct stat link {};
    // A dangling link: its file is created where it points.
    if (::lstat(path.c_str(), &link) == 0) {
      if (const int e = WriteInPlace(path, bytes)) Fail(path, e);
      return;
    }
  }
  const bool folderWritable =
      ::faccessat(AT_FDCWD, FolderOf(target).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  if (!exists || (folderWritable && st.st_nlink == 1)) {
    const int e = Replace(target, exists ? &st : nullptr, bytes);
    if (e == 0) return;
    if (e != kRefused) Fail(path, e);
  }
  if (const int e = WriteInPlace(target, bytes)) Fail(path, e);
}

Stream::Stream(const std::string& path) : state_(std::make_unique<State>()) {
  IgnoreFileSizeSignal();
  OldFiles::Wait();
  State& s = *state_;
  s.path = path;
  s.target = path;
  s.pending.reserve(kPiece);
  struct stat st {};
  int directFlags = -1;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) Fail(EISDIR);
    if (S_ISREG(st.st_mode)) {
      // A symbolic link keeps pointing where it did: the file it names is the one replaced.
      const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                             &std::free);
      if (!real) Fail(errno);
      s.target = real.get();
      s.hasOld = true;
      s.old = st;
    } else {
      // A pipe without a reader is refused at once instead of waiting for one.
      directFlags = O_NONBLOCK;
    }
  } else if (errno != ENOENT) {
    Fail(errno);
  } else if (struct stat link{}; ::lstat(path.c_str(), &link) == 0) {
    directFlags = O_CREAT | O_TRUNC;  // a dangling link: its file is created where it points
  }
  if (directFlags >= 0) {
    s.direct = true;
    s.file = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | directFlags, 0666);
    if (s.file < 0) Fail(errno);
    ::fcntl(s.file, F_SETFL, ::fcntl(s.file, F_GETFL) & ~O_NONBLOCK);
    return;
  }
  s.folder = ::open(FolderOf(s.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s.folder < 0) Fail(errno);
  // The old file's mode comes after the bytes; until then nobody else may read them.
  const int created = CreateTemporary(s.folder, s.hasOld ? 0600 : 0666, s.name);
  if (created < 0) Fail(-created);
  s.file = created;
}

Stream::~Stream() {
  State& s = *state_;
  if (s.file >= 0) ::close(s.file);
  if (!s.done && !s.name.empty()) ::unlinkat(s.folder, s.name.c_str(), 0);
  if (s.folder >= 0) ::close(s.folder);
}

void Stream::Flush() {
  State& s = *state_;
  const char* data = s.pending.data();
  size_t size = s.pending.size();
  while (size > 0) {
    const ssize_t n = ::write(s.file, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
    data += n;
    size -= static_cast<size_t>(n);
  }
  s.pending.clear();
}

void Stream::Commit() {
  State& s = *state_;
  if (s.error) Fail(s.error);
  Flush();
  if (s.direct) {
    // A device or a pipe may have nothing to flush.
    const int e = Sync(s.file);
    if (e && e != EINVAL && e != EROFS && e != ENOTSUP) Fail(e);
  } else {
    // The old file's owner, mode and attributes, as far as they can be kept.
    if (s.hasOld) KeepMetadata(s.target, s.old, s.file);
    if (const int e = Sync(s.file)) Fail(e);
    if (s.name.empty()) {
      if (const int e = NameTemporary(s.folder, s.file, s.name)) Fail(e);
    }
  }
  const int fd = s.file;
  s.file = -1;
  if (::close(fd) != 0) Fail(errno);
  if (!s.direct) {
    if (Calls().renameat(s.folder, s.name.c_str(), s.folder, NameOf(s.target).c_str()) != 0)
      Fail(errno);
    Sync(s.folder);  // the new name on the device; the bytes already are
  }
  s.done = true;
}

#endif

void Stream::Write(std::string_view bytes) {
  State& s = *state_;
  if (s.error) Fail(s.error);
  if (s.pending.size() + bytes.size() > kPiece) Flush();
  s.pending.append(bytes);
  if (s.pending.size() >= kPiece) Flush();
}

void Stream::Fail(int error) {
  state_->error = error;
  throw WriteError(state_->path, error);
}

}  // namespace filewriter
