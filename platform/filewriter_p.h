#pragma once
// What the file writer's Linux and Windows halves share: a stream's state, the temporary file's
// name and the rule of writing a file in place.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/filewriter.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace filewriter {

struct Stream::State {
  std::string path;     // as given, for messages
  std::string pending;  // written a piece at a time
  int error = 0;
  bool done = false;
#ifdef _WIN32
  std::wstring target;  // the file whose name the temporary file takes
  std::wstring temp;    // the temporary file; empty while writing directly
  HANDLE file = INVALID_HANDLE_VALUE;
  bool hasOld = false;
  DWORD oldAttributes = 0;
  FILETIME oldCreation{};
#else
  std::string target;  // the file whose name the temporary file takes
  int folder = -1;
  int file = -1;
  std::string name;  // the temporary file's name; empty while it has none
  bool direct = false;
  bool hasOld = false;
  struct stat old {};
#endif
};

}  // namespace filewriter

namespace filewriter::detail {

// `prefix`, eight letters and digits, then `suffix`: a name that no other call, in this process
// or another, gives at the same time. Whether it is free in its folder is for the caller to find
// (created exclusively, and another name tried when it is taken).
std::string TemporaryName(std::string_view prefix, std::string_view suffix);

// Writes `bytes` over an open file of `oldSize` bytes: the part past the old end first, flushed,
// so that a full device is found before any old byte is overwritten (the old length then comes
// back); then the old bytes overwritten from the start; then the file cut to the new length. It
// is never truncated first. `File` gives WriteAt(offset, bytes), Sync(), Size(size&) and
// Truncate(size), each 0 or the error number. `Bytes` gives size() and substr(pos, n).
template <typename File, typename Bytes>
int OverwriteInPlace(File& file, std::uint64_t oldSize, const Bytes& bytes) {
  const std::uint64_t newSize = bytes.size();
  if (newSize > oldSize) {
    int e = file.WriteAt(oldSize, bytes.substr(oldSize));
    if (!e) e = file.Sync();
    if (e) {
      std::uint64_t now = 0;
      if (file.Size(now) == 0 && now != oldSize && file.Truncate(oldSize) == 0) file.Sync();
      return e;
    }
  }
  if (const int e = file.WriteAt(0, bytes.substr(0, std::min(oldSize, newSize)))) return e;
  if (newSize < oldSize) {
    if (const int e = file.Truncate(newSize)) return e;
  }
  return file.Sync();
}

}  // namespace filewriter::detail
