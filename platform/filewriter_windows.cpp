// The file writer on Windows. A name is UTF-8 inside the program; it is made wide here, once, in
// the \\?\ form that the wide calls take at any length, so that neither the ANSI code page nor
// MAX_PATH limits it.
#include "platform/filewriter.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <string>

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

std::wstring AsciiWide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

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

// The in-place rule's file: a handle opened for writing.
class InPlaceFile {
 public:
  explicit InPlaceFile(HANDLE h) : h_(h) {}
  int WriteAt(std::uint64_t offset, std::string_view bytes) {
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
int WriteInPlace(const std::wstring& target, std::string_view bytes, DWORD disposition) {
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

// The new bytes in a new temporary file of the folder (made with CREATE_NEW, another name tried
// while one is taken), flushed, then put in the file's place: a new file by a rename, an old one
// by ReplaceFileW, which gives the replacement the old file's attributes, ACL and creation time.
// The attributes and the creation time are set on the replacement first as well, for a system
// whose ReplaceFileW does not carry them. 0 when done; kRefused when the folder takes no new
// file or the replace is refused (a reader holds the file, the ACL cannot be kept), with the old
// file whole; else the error.
int Replace(const std::wstring& target, const Existing* old, std::string_view bytes) {
  const std::wstring folder = target.substr(0, target.rfind(L'\\'));
  std::wstring temp;
  HANDLE created = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE &&
                        (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
       ++attempt) {
    temp = folder + L"\\" + AsciiWide(detail::TemporaryName("~kulmo-", ".tmp"));
    created = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) error = ::GetLastError();
  }
  if (created == INVALID_HANDLE_VALUE)
    return old && error == ERROR_ACCESS_DENIED ? kRefused : ErrnoOf(error);
  Handle file(created);
  auto fail = [&](int e) {
    if (file.Valid()) file.Close();
    ::DeleteFileW(temp.c_str());
    return e;
  };
  if (const int e = WriteAt(file.get(), 0, bytes)) return fail(e);
  if (old) {
    FILE_BASIC_INFO basic{};  // zero: left as it is
    basic.CreationTime.QuadPart = Ticks(old->info.ftCreationTime);
    basic.FileAttributes = old->info.dwFileAttributes & kKeptAttributes;
    ::SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic);
  }
  if (!::FlushFileBuffers(file.get())) return fail(LastError());
  if (const int e = file.Close()) return fail(e);

  if (!old) {
    if (::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    // A file made meanwhile, or a symbolic link to none: written in place.
    const DWORD moveError = ::GetLastError();
    return fail(moveError == ERROR_ALREADY_EXISTS || moveError == ERROR_FILE_EXISTS
                    ? kRefused
                    : ErrnoOf(moveError));
  }
  // With a backup name ReplaceFileW never leaves the old file nameless: it is the backup when
  // the replacement could not take its place.
  const std::wstring backup = FreeName(folder);
  if (backup.empty()) return fail(EEXIST);
  if (::ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(), 0, nullptr, nullptr)) {
    ::DeleteFileW(backup.c_str());
    return 0;
  }
  const DWORD replaceError = ::GetLastError();
  if (::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
      ::GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES &&
      !::MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
    return fail(ErrnoOf(replaceError));  // the old text stays whole, under the backup name
  return fail(kRefused);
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

}  // namespace filewriter
