/*
 * Saves the text of a discarded document as a new file and thins out the older ones. Keep drives
 * it: the folder is made, a name free for that second is claimed by creating an empty file, the
 * text is written over it, and then the surplus is pruned. The names carry the order: with a
 * fixed-width time stamp in front, sorting by name sorts by time, and the same stamp tells
 * recovery files from others in the folder.
 */
#include "platform/recovery.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/filewriter.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace recovery {
namespace {

namespace fs = std::filesystem;

// "2024-05-01_14-03-22_01_": the time and the serial number before the document's name.
constexpr std::string_view kPattern = "0000-00-00_00-00-00_00_";
// The most of a document's name that a recovery file's name takes, and the longest extension
// kept when it is shortened.
constexpr std::size_t kLongestName = 120;
constexpr std::size_t kLongestExtension = 16;
// The pattern has two digits for the serial number; 100 would print as three, and Prune would no
// longer recognise the file.
constexpr int kSerials = 99;

template <typename Char>
bool FollowsPattern(std::basic_string_view<Char> name) {
  if (name.size() <= kPattern.size()) return false;
  for (std::size_t i = 0; i < kPattern.size(); ++i) {
    const Char c = name[i];
    if (kPattern[i] == '0' ? c < Char('0') || c > Char('9') : c != Char(kPattern[i])) return false;
  }
  return true;
}

// The first `size` bytes, without splitting a UTF-8 character.
std::string_view Cut(std::string_view s, std::size_t size) {
  // When the byte at the cut continues a character, the cut moves back: 61 C3 A9 cut at 2 gives 61
  // alone, since A9 is a continuation byte.
  if (s.size() <= size) return s;
  while (size > 0 && (static_cast<unsigned char>(s[size]) & 0xC0) == 0x80) --size;
  return s.substr(0, size);
}

std::string Shortened(std::string_view name) {
  if (name.size() <= kLongestName) return std::string(name);
  const std::size_t dot = name.rfind('.');
  // The extension is measured with its dot, and a leading dot begins no extension. A 130-byte
  // ASCII name ending in ".txt" keeps its first 116 bytes and ".txt", 120 in all.
  const std::string_view extension =
      dot != std::string_view::npos && dot > 0 && name.size() - dot <= kLongestExtension
          ? name.substr(dot)
          : std::string_view();
  return std::string(Cut(name, kLongestName - extension.size())) + std::string(extension);
}

#ifdef _WIN32
fs::path PathOf(const std::string& utf8) { return fs::u8path(utf8); }
constexpr char kSeparator = '\\';
#else
fs::path PathOf(const std::string& bytes) { return fs::path(bytes); }
constexpr char kSeparator = '/';
#endif

// The folder and its missing parents, each readable by its owner alone.
void MakeFolder(const std::string& folder) {
#ifdef _WIN32
  std::error_code ec;
  fs::create_directories(PathOf(folder), ec);
  if (ec) throw filewriter::WriteError(folder, ec.default_error_condition().value());
#else
  fs::path made;
  for (const fs::path& part : fs::path(folder)) {
    made /= part;
    struct stat st {};
    if (::stat(made.c_str(), &st) == 0) continue;
    // EEXIST is no failure here: another process may have made the folder since the stat.
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
      throw filewriter::WriteError(made.string(), errno);
  }
#endif
}

// A new, empty file of the name, only the owner's; false when the name is taken.
bool Claim(const std::string& path) {
#ifdef _WIN32
  std::error_code ec;
  if (fs::exists(PathOf(path), ec)) return false;
  filewriter::Write(path, {});
  return true;
#else
  // O_EXCL makes the test and the creation one step, so two processes cannot claim the same name.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw filewriter::WriteError(path, errno);
  }
  ::close(fd);
  return true;
#endif
}

// Removes the oldest recovery files beyond kKept; what cannot be removed stays.
void Prune(const std::string& folder) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(PathOf(folder), ec)) {
    const fs::path::string_type name = entry.path().filename().native();
    if (entry.symlink_status(ec).type() == fs::file_type::regular &&
        FollowsPattern(std::basic_string_view<fs::path::value_type>(name)))
      files.push_back(entry.path());
  }
  if (files.size() <= std::size_t(kKept)) return;
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().native() < b.filename().native();
  });
  // With 22 files, i takes 0 and 1: the two oldest go and 20 stay.
  for (std::size_t i = 0; i + std::size_t(kKept) < files.size(); ++i) fs::remove(files[i], ec);
}

}  // namespace

#ifdef _WIN32
std::string Folder(const std::string& localAppData) { return localAppData + "\\Kulmo\\recovery"; }
#else
std::string Folder(const std::string& xdgStateHome, const std::string& home) {
  const fs::path base = !xdgStateHome.empty() && fs::path(xdgStateHome).is_absolute()
                            ? fs::path(xdgStateHome)
                            : fs::path(home) / ".local" / "state";
  return (base / "kulmo").string();
}
#endif

std::string FileName(const std::tm& when, int serial, std::string_view documentName) {
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d_%02d_", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec, serial);
  // An empty name needs the substitute: a bare stamp does not follow the pattern, so Prune would
  // pass the file over.
  return stamp + Shortened(documentName.empty() ? "untitled.txt" : documentName);
}

bool IsRecoveryName(std::string_view name) { return FollowsPattern(name); }

std::string Keep(const std::string& folder, std::string_view bytes, std::string_view documentName,
                 const std::tm& when) {
  MakeFolder(folder);
  for (int serial = 1; serial <= kSerials; ++serial) {
    const std::string path = folder + kSeparator + FileName(when, serial, documentName);
    if (!Claim(path)) continue;
    try {
      // Over the claimed file: its mode is kept.
      filewriter::Write(path, bytes);
    } catch (...) {
      // The claimed file goes too, or a partial one would count as a recovery file. The error code
      // keeps a failed removal from replacing the exception being passed on.
      std::error_code ec;
      fs::remove(PathOf(path), ec);
      throw;
    }
    // Pruned after the write, so that a failed one costs no older file.
    Prune(folder);
    return path;
  }
  throw filewriter::WriteError(folder, EEXIST);
}

}  // namespace recovery
