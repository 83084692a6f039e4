#pragma once
// Writing a document file so that a failure never loses the old text. Standard library and the
// operating system's file calls only.
//
// The new bytes go to a temporary file in the file's folder, are flushed to the device and only
// then renamed over the old file, which takes its owner, group, mode and extended attributes
// along. Where the replacement cannot keep them, where the file has more than one name (hard
// links), where the folder is not writable or the rename is refused, the file is written in place
// instead: once the new length is known to be within the file-size limit and the file's holes
// hold blocks, the part past the old end first, then the old bytes overwritten from the start,
// then cut to the new length; it is never truncated first. A write past the file-size limit
// fails (EFBIG) and does not end the process.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace filewriter {

// A failed write: the system's error number and the path.
class WriteError : public platform::FileWriteError {
 public:
  WriteError(const std::string& path, int error);
  int error() const { return error_; }

 private:
  int error_;
};

// What a file on disk was when it was read or written: another program's write changes it,
// even one that keeps the size and the modification time (a copy that keeps the time, a file
// renamed over it), since the file's identity or its change time then differs.
struct Stamp {
  bool exists = false;
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::uint64_t device = 0, inode = 0;  // 0 where the system gives none (Windows)
  std::int64_t ctimeNs = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& path);

// Writes `bytes` as the whole content of `path`, following a symbolic link to its file. Throws
// WriteError, with the old file whole, when any step fails.
void Write(const std::string& path, std::string_view bytes);

#ifndef _WIN32
// The calls that put the new bytes and the new name on the device, made through this table so
// that a test can watch their order. They default to the system's own.
struct SystemCalls {
  int (*fsync)(int fd);
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
};
SystemCalls& Calls();
#endif

}  // namespace filewriter
