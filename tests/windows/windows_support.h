#pragma once
// What the Windows tests share: UTF-8 and wide names, a private folder with a Hebrew name, whole
// files read and written through the wide API, and whether the run is under wine.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace windows_support {

inline std::wstring Wide(const std::string& utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(std::size_t(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
  return out;
}

// The name in a code page: UTF-8, or the ANSI one as a caller that encoded it for the system's
// 8-bit calls would pass it ("?" for every letter that page does not hold).
inline std::string Narrow(const std::wstring& wide, UINT codePage) {
  const int n = ::WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string out(std::size_t(n), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}
inline std::string Utf8(const std::wstring& wide) { return Narrow(wide, CP_UTF8); }
inline std::string Ansi(const std::wstring& wide) { return Narrow(wide, CP_ACP); }

// Windows' own behaviour is not always wine's: where they differ, a check runs on Windows only.
inline bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// A file's bytes; "<missing>" when it cannot be opened.
inline std::string Get(const std::wstring& path) {
  const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string out;
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
  ::CloseHandle(h);
  return out;
}

inline bool Put(const std::wstring& path, const std::string& bytes) {
  const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  const bool ok =
      ::WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr) && n == bytes.size();
  ::CloseHandle(h);
  return ok;
}

// A private folder under the user's temporary folder, named in Hebrew, removed with all it
// holds (read-only files included).
class Folder {
 public:
  Folder() {
    static int serial = 0;
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
    // A new folder: one that a run ended early left behind stays out of the way.
    do {
      path_ = std::wstring(temp, n) + L"\u05E7\u05D5\u05DC\u05DE\u05D5-" +
              std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
    } while (!::CreateDirectoryW(path_.c_str(), nullptr) &&
             ::GetLastError() == ERROR_ALREADY_EXISTS);
  }
  ~Folder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(LongForm(path_), ec), end; !ec && it != end;
         it.increment(ec))
      ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(LongForm(path_), ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::wstring& Path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
  std::string Utf8Path(const std::wstring& name) const { return Utf8(*this / name); }

  // The names in the folder, sorted.
  std::vector<std::wstring> Entries() const {
    std::vector<std::wstring> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(path_, ec))
      names.push_back(e.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::wstring LongForm(const std::wstring& path) { return L"\\\\?\\" + path; }

 private:
  std::wstring path_;
};

}  // namespace windows_support
