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
//
// On Windows a path is UTF-8, whatever the ANSI code page, and may be of any length. The
// temporary file has a name of its own (made with CREATE_NEW), is flushed, and takes the old
// file's place through ReplaceFileW, which keeps its attributes, ACL and creation time. A
// read-only file is refused. A file with hard links, or one that a reader holds open while
// sharing it for writing, is written in place by the same rule.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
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
  std::uint64_t device = 0, inode = 0;  // on Windows the volume's serial number and file index
  std::int64_t ctimeNs = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& path);

// Bytes held in several stretches of memory, in order (a text's pieces): a view over them, which
// the stretches and the list of them outlive. Written as they are, never copied into one piece.
class Pieces {
 public:
  Pieces() = default;
  explicit Pieces(std::span<const std::string_view> parts);

  std::size_t size() const { return size_; }
  // The bytes [pos, pos + n), clamped to these.
  Pieces substr(std::size_t pos, std::size_t n = std::string_view::npos) const;
  // Each stretch in order, cut to the view; none empty.
  template <typename Sink>
  void ForEach(const Sink& sink) const {
    std::size_t skip = skip_, left = size_;
    for (std::string_view part : parts_) {
      if (left == 0) return;
      if (skip >= part.size()) {
        skip -= part.size();
        continue;
      }
      part = part.substr(skip, left);
      skip = 0;
      left -= part.size();
      sink(part);
    }
  }

 private:
  std::span<const std::string_view> parts_;
  std::size_t skip_ = 0;  // bytes of the first part before the view
  std::size_t size_ = 0;
};

// Writes `bytes` as the whole content of `path`, following a symbolic link to its file. Throws
// WriteError, with the old file whole, when any step fails (on Windows also for a name that is
// not UTF-8).
void Write(const std::string& path, std::string_view bytes);
// The same with the bytes in stretches, as they are held.
void WritePieces(const std::string& path, const Pieces& bytes);

// A file written as a stream of pieces, for output whose length is not known beforehand. The
// bytes go to a temporary file beside `path`, which takes the file's name in Commit() once every
// byte is on the device; a stream given up before that (destroyed, or failed) leaves the old file
// as it was and nothing beside it. A path that names no regular file (a device such as
// /dev/full, a pipe, a dangling link) is written directly, never renamed over. Every call throws
// WriteError, with the path as given, on the first failure; writes are gathered in pieces of
// kPiece bytes, so a failure may be reported by a later call than the one that caused it.
class Stream {
 public:
  static constexpr std::size_t kPiece = std::size_t{64} << 10;

  explicit Stream(const std::string& path);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  struct State;
  void Flush();
  [[noreturn]] void Fail(int error);
  std::unique_ptr<State> state_;
};

#ifdef _WIN32
// The whole path of a UTF-8 name, wide, in the \\?\ form that the wide calls take at any length
// (\\?\UNC\ for a share): the one conversion of a name on its way to the Windows API. Empty for
// a name that is not UTF-8.
std::wstring WidePath(const std::string& utf8);
#else
// The calls that put the new bytes and the new name on the device, made through this table so
// that a test can watch their order. They default to the system's own.
struct SystemCalls {
  int (*fsync)(int fd);
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
};
SystemCalls& Calls();
#endif

}  // namespace filewriter
