#pragma once
// Makes a file or folder unwritable for the life of the object, for root too (the immutable
// flag, which root's permission bypass does not cross).
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace testing_support {

class Unwritable {
 public:
  explicit Unwritable(std::string path) : path_(std::move(path)) {
    struct stat st {};
    if (stat(path_.c_str(), &st) == 0) mode_ = st.st_mode & 07777;
    chmod(path_.c_str(), mode_ & ~mode_t(0222));
    if (geteuid() == 0) immutable_ = SetImmutable(true);
  }
  ~Unwritable() {
    if (immutable_) SetImmutable(false);
    chmod(path_.c_str(), mode_);
  }
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;
  // False when root could not set the flag (a file system without it): the test cannot run.
  bool Works() const { return geteuid() != 0 || immutable_; }

 private:
  bool SetImmutable(bool on) {
    const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
  }
  std::string path_;
  mode_t mode_ = 0644;
  bool immutable_ = false;
};

}  // namespace testing_support
