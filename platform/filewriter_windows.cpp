// The file writer on Windows. A name is UTF-8 inside the program; it is made wide here, once, in
// the \\?\ form that the wide calls take at any length, so that neither the ANSI code page nor
// MAX_PATH limits it.
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/filewriter.h"
#include "platform/filewriter_p.h"

namespace filewriter {
namespace {

[[noreturn]] void Fail(const std::string& path, int error) { throw WriteError(path, error); }

// The refused replace: the caller writes in place instead.
constexpr int kRefused = -1;

// The attributes a replacement takes from the old file. A read-only file is never replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The error number of a Windows error, as WriteError carries it.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
    case ERROR_NO_UNICODE_TRANSLATION:
      return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

int LastError() { return ErrnoOf(::GetLastError()); }

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (Valid()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
  // Closes and reports the error the close gives.
  int Close() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(h) ? 0 : LastError();
  }

 private:
  HANDLE h_;
};

// The whole path of a UTF-8 name in the \\?\ form (\\?\UNC\ for a share); 0, or EINVAL for a
// name that is not UTF-8.
int ToWidePath(const std::string& utf8, std::wstring& out) {
  if (utf8.empty()) return ENOENT;
  if (utf8.find('\0') != std::string::npos) return EINVAL;
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return EINVAL;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), n);
  if (wide.starts_with(L"\\\\?\\")) {
    out = std::move(wide);
    return 0;
  }
  // Relative names, "/", "." and ".." resolved as Windows resolves them.
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return LastError();
  std::wstring full(size, L'\0');
  const DWORD got = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (got == 0) return LastError();
  if (got >= size) return EINVAL;
  full.resize(got);
  if (full.starts_with(L"\\\\.\\"))
    out = std::move(full);  // a device
  else if (full.starts_with(L"\\\\"))
    out = L"\\\\?\\UNC\\" + full.substr(2);
  else
    out = L"\\\\?\\" + full;
  return 0;
}

std::wstring AsciiWide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

std::int64_t UnixNs(std::int64_t fileTime) {
  constexpr std::int64_t kUnixEpoch = 116444736000000000;  // 1970 in 100 ns since 1601
  return (fileTime - kUnixEpoch) * 100;
}

std::int64_t Ticks(const FILETIME& t) {
  return static_cast<std::int64_t>((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
}

// An existing file, its symbolic links followed, seen through a handle that neither reads nor
// writes it, so that no other program's sharing refuses it.
struct Existing {
  bool device = false;  // a device or a pipe, not a file on a disk: nothing else is known
  BY_HANDLE_FILE_INFORMATION info{};
  std::int64_t changeTime = 0;
  std::wstring finalPath;  // its own name, in the \\?\ form; empty where none is given
};

// 0 with the file; ENOENT when there is none; else the error.
int Examine(const std::wstring& path, Existing& out) {
  const Handle h(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.Valid()) return LastError();
  if (::GetFileType(h.get()) != FILE_TYPE_DISK) {
    out.device = true;
    return 0;
  }
  if (!::GetFileInformationByHandle(h.get(), &out.info)) return LastError();
  FILE_BASIC_INFO basic{};
  if (::GetFileInformationByHandleEx(h.get(), FileBasicInfo, &basic, sizeof basic))
    out.changeTime = basic.ChangeTime.QuadPart;
  const DWORD size = ::GetFinalPathNameByHandleW(h.get(), nullptr, 0, VOLUME_NAME_DOS);
  if (size > 0) {
    std::wstring name(size, L'\0');
    const DWORD got = ::GetFinalPathNameByHandleW(h.get(), name.data(), size, VOLUME_NAME_DOS);
    if (got > 0 && got < size) out.finalPath = name.substr(0, got);
  }
  return 0;
}

// Every byte written at `offset`; a write that makes no progress is a full device.
int WriteAt(HANDLE h, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(h, bytes.data(), size, &n, &at)) return LastError();
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(n);
    offset += n;
  }
  return 0;
}

int WriteAt(HANDLE h, std::uint64_t offset, const Pieces& bytes) {
  int error = 0;
  bytes.ForEach([&](std::string_view part) {
    if (!error) error = WriteAt(h, offset, part);
    offset += part.size();
  });
  return error;
}

// The in-place rule's file: a handle opened for writing.
class InPlaceFile {
 public:
  explicit InPlaceFile(HANDLE h) : h_(h) {}
  int WriteAt(std::uint64_t offset, const Pieces& bytes) {
    return filewriter::WriteAt(h_, offset, bytes);
  }
  int Sync() { return ::FlushFileBuffers(h_) ? 0 : LastError(); }
  int Size(std::uint64_t& size) {
    LARGE_INTEGER now{};
    if (!::GetFileSizeEx(h_, &now)) return LastError();
    size = static_cast<std::uint64_t>(now.QuadPart);
    return 0;
  }
  int Truncate(std::uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFileInformationByHandle(h_, FileEndOfFileInfo, &end, sizeof end) ? 0 : LastError();
  }

 private:
  HANDLE h_;
};

// Writes over the file itself (detail::OverwriteInPlace), sharing it with the readers that share
// it for writing; `disposition` OPEN_ALWAYS makes a missing file.
int WriteInPlace(const std::wstring& target, const Pieces& bytes, DWORD disposition) {
  Handle file(::CreateFileW(target.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return LastError();
  std::uint64_t oldSize = 0;
  InPlaceFile inPlace(file.get());
  if (const int e = inPlace.Size(oldSize)) return e;
  if (const int e = detail::OverwriteInPlace(inPlace, oldSize, bytes)) return e;
  return file.Close();
}

// A name in the folder that no file has now.
std::wstring FreeName(const std::wstring& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = folder + L"\\" + AsciiWide(detail::TemporaryName("~kulmo-", ".tmp"));
    if (::GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES &&
        ::GetLastError() == ERROR_FILE_NOT_FOUND)
      return name;
  }
  return {};
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

// A new file of its own name in the folder, made with CREATE_NEW, another name tried while one is
// taken; INVALID_HANDLE_VALUE with `error` the Windows error when none can be made.
HANDLE CreateTemporary(const std::wstring& folder, std::wstring& temp, DWORD& error) {
  error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = folder + L"\\" + AsciiWide(detail::TemporaryName("~kulmo-", ".tmp"));
    const HANDLE created = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE) return created;
    error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  temp.clear();
  return INVALID_HANDLE_VALUE;
}

// The old file's attributes and creation time given to its replacement before ReplaceFileW,
// which carries them itself on Windows but not on every system that runs Windows programs.
void TakeOldAttributes(HANDLE file, DWORD attributes, const FILETIME& created) {
  FILE_BASIC_INFO basic{};  // zero: left as it is
  basic.CreationTime.QuadPart = Ticks(created);
  basic.FileAttributes = attributes & kKeptAttributes;
  ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

// The flushed and closed temporary file in the target's place: a new file by a rename, an old
// one (hasOld) by ReplaceFileW, which gives the replacement the old file's attributes, ACL and
// creation time. 0 when done; kRefused, with `why` the error, when the rename finds a file made
// meanwhile (or a symbolic link to none) or the replace is refused (a reader holds the file
// without sharing its deletion, the ACL cannot be kept), the old file whole; else the error. The
// temporary file is the caller's to remove when this fails.
int PutInPlace(const std::wstring& temp, const std::wstring& target, bool hasOld, int& why) {
  if (!hasOld) {
    if (::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD error = ::GetLastError();
    why = ErrnoOf(error);
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? kRefused : why;
  }
  // With a backup name ReplaceFileW never leaves the old file nameless: it is the backup when
  // the replacement could not take its place.
  const std::wstring backup = FreeName(FolderOf(target));
  if (backup.empty()) return EEXIST;
  if (::ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(), 0, nullptr, nullptr)) {
    ::DeleteFileW(backup.c_str());
    return 0;
  }
  why = ErrnoOf(::GetLastError());
  if (::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
      ::GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES &&
      !::MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
    return why;  // the old text stays whole, under the backup name
  return kRefused;
}

// The new bytes in a new temporary file of the folder, flushed, then put in the file's place.
// 0 when done; kRefused when the folder takes no new file or the file cannot be replaced, with
// the old file whole; else the error.
int Replace(const std::wstring& target, const Existing* old, const Pieces& bytes) {
  std::wstring temp;
  DWORD error = 0;
  Handle file(CreateTemporary(FolderOf(target), temp, error));
  if (!file.Valid()) return old && error == ERROR_ACCESS_DENIED ? kRefused : ErrnoOf(error);
  auto fail = [&](int e) {
    if (file.Valid()) file.Close();
    ::DeleteFileW(temp.c_str());
    return e;
  };
  if (const int e = WriteAt(file.get(), 0, bytes)) return fail(e);
  if (old) TakeOldAttributes(file.get(), old->info.dwFileAttributes, old->info.ftCreationTime);
  if (!::FlushFileBuffers(file.get())) return fail(LastError());
  if (const int e = file.Close()) return fail(e);
  int why = 0;
  if (const int e = PutInPlace(temp, target, old != nullptr, why)) return fail(e);
  return 0;
}

}  // namespace

std::wstring WidePath(const std::string& utf8) {
  std::wstring wide;
  return ToWidePath(utf8, wide) == 0 ? wide : std::wstring();
}

Stamp StampOf(const std::string& path) {
  std::wstring wide;
  Existing file;
  if (ToWidePath(path, wide) != 0 || Examine(wide, file) != 0) return {};
  Stamp stamp;
  stamp.exists = true;
  stamp.size = static_cast<std::int64_t>((std::uint64_t{file.info.nFileSizeHigh} << 32) |
                                         file.info.nFileSizeLow);
  stamp.mtimeNs = UnixNs(Ticks(file.info.ftLastWriteTime));
  stamp.device = file.info.dwVolumeSerialNumber;
  stamp.inode = (std::uint64_t{file.info.nFileIndexHigh} << 32) | file.info.nFileIndexLow;
  stamp.ctimeNs = file.changeTime ? UnixNs(file.changeTime) : 0;
  return stamp;
}

void Write(const std::string& path, std::string_view bytes) {
  WritePieces(path, Pieces(std::span(&bytes, 1)));
}

void WritePieces(const std::string& path, const Pieces& bytes) {
  std::wstring target;
  if (const int e = ToWidePath(path, target)) Fail(path, e);
  Existing old;
  const int examined = Examine(target, old);
  if (examined == ENOENT) {
    int e = Replace(target, nullptr, bytes);
    if (e == kRefused) e = WriteInPlace(target, bytes, OPEN_ALWAYS);
    if (e) Fail(path, e);
    return;
  }
  if (examined) Fail(path, examined);
  if (old.device) Fail(path, EINVAL);
  if (old.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) Fail(path, EISDIR);
  // Windows refuses to change a read-only file, and so does the writer: the file stays as it is.
  if (old.info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) Fail(path, EACCES);
  // A symbolic link keeps pointing where it did: the file it names is the one replaced.
  if (!old.finalPath.empty()) target = old.finalPath;
  // A file of more than one name (hard links) keeps them all only when written in place.
  if (old.info.nNumberOfLinks == 1) {
    const int e = Replace(target, &old, bytes);
    if (e == 0) return;
    if (e != kRefused) Fail(path, e);
  }
  if (const int e = WriteInPlace(target, bytes, OPEN_EXISTING)) Fail(path, e);
}

Stream::Stream(const std::string& path) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.path = path;
  s.pending.reserve(kPiece);
  if (const int e = ToWidePath(path, s.target)) Fail(e);
  Existing old;
  const int examined = Examine(s.target, old);
  if (examined != 0 && examined != ENOENT) Fail(examined);
  if (examined == 0 && old.device) {
    // A device or a pipe is written directly, never renamed over.
    s.file = ::CreateFileW(s.target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (s.file == INVALID_HANDLE_VALUE) Fail(LastError());
    return;
  }
  if (examined == 0) {
    if (old.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) Fail(EISDIR);
    if (old.info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) Fail(EACCES);
    // A symbolic link keeps pointing where it did: the file it names is the one replaced.
    if (!old.finalPath.empty()) s.target = old.finalPath;
    s.hasOld = true;
    s.oldAttributes = old.info.dwFileAttributes;
    s.oldCreation = old.info.ftCreationTime;
  }
  DWORD error = 0;
  s.file = CreateTemporary(FolderOf(s.target), s.temp, error);
  if (s.file == INVALID_HANDLE_VALUE) Fail(ErrnoOf(error));
}

Stream::~Stream() {
  State& s = *state_;
  if (s.file != INVALID_HANDLE_VALUE) ::CloseHandle(s.file);
  if (!s.done && !s.temp.empty()) ::DeleteFileW(s.temp.c_str());
}

void Stream::Flush() {
  State& s = *state_;
  std::string_view bytes = s.pending;
  while (!bytes.empty()) {
    DWORD n = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!::WriteFile(s.file, bytes.data(), size, &n, nullptr)) Fail(LastError());
    if (n == 0) Fail(ENOSPC);
    bytes.remove_prefix(n);
  }
  s.pending.clear();
}

void Stream::Commit() {
  State& s = *state_;
  if (s.error) Fail(s.error);
  Flush();
  const bool direct = s.temp.empty();
  if (!direct && s.hasOld) TakeOldAttributes(s.file, s.oldAttributes, s.oldCreation);
  // A device or a pipe may have nothing to flush.
  if (!::FlushFileBuffers(s.file) && !direct) Fail(LastError());
  const HANDLE file = s.file;
  s.file = INVALID_HANDLE_VALUE;
  if (!::CloseHandle(file)) Fail(LastError());
  if (!direct) {
    int why = 0;
    if (const int e = PutInPlace(s.temp, s.target, s.hasOld, why)) Fail(e == kRefused ? why : e);
  }
  s.done = true;
}

}  // namespace filewriter
