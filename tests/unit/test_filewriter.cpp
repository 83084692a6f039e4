// The file writer on real faults: a full device (a file-size limit, a small tmpfs), a folder that
// is not writable, hard and symbolic links, another owner, a sticky folder, long names. Each
// checks what is on disk afterwards: the bytes, the mode, the owner, the links, stray files.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/filewriter.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(size_t size, char seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i % 23);
  return s;
}

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::string Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file holds exactly `bytes`; else where it first differs, in few words.
testing::AssertionResult Holds(const std::string& path, const std::string& bytes) {
  const std::string now = Get(path);
  if (now == bytes) return testing::AssertionSuccess();
  const auto diff = std::mismatch(now.begin(), now.end(), bytes.begin(), bytes.end());
  return testing::AssertionFailure()
         << path << " holds " << now.size() << " bytes, not " << bytes.size()
         << ", first unlike at " << (diff.first - now.begin());
}

struct stat Stat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool SetImmutable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

// A private folder, removed with all it holds.
class Folder {
 public:
  Folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/filewriter_XXXXXX";
    path_ = ::mkdtemp(name.data()) ? name : "";
    ::chmod(path_.c_str(), 0755);  // other users of the tests can reach what is inside
  }
  ~Folder() {
    for (const std::string& p : locked_) {
      SetImmutable(p, false);
      ::chmod(p.c_str(), 0755);
    }
    for (const std::string& m : mounts_) ::umount2(m.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

  // A sub-folder whose entries cannot change: no file can be created or renamed in it, while
  // the files it holds stay writable (for root too, through the immutable flag).
  std::string Locked(const std::string& name, const std::function<void(const std::string&)>& fill) {
    const std::string dir = *this / name;
    fs::create_directory(dir);
    fill(dir);
    locked_.push_back(dir);
    const bool ok = ::geteuid() == 0 ? SetImmutable(dir, true) : ::chmod(dir.c_str(), 0555) == 0;
    return ok ? dir : "";
  }
  // A tmpfs of `bytes` mounted as a sub-folder; empty when mounting is not allowed.
  std::string Tmpfs(const std::string& name, size_t bytes) {
    const std::string dir = *this / name;
    fs::create_directory(dir);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return "";
    mounts_.push_back(dir);
    return dir;
  }

 private:
  std::string path_;
  std::vector<std::string> locked_, mounts_;
};

enum Outcome { kThrewWriteError = 0, kWrote = 1, kOtherError = 2 };

// Runs `prepare` then the write in a child process: faults that change the process (a file-size
// limit, another user) stay in the child.
Outcome WriteInChild(const std::string& path, const std::string& bytes,
                     const std::function<bool()>& prepare) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = kOtherError;
    if (prepare()) {
      try {
        filewriter::Write(path, bytes);
        code = kWrote;
      } catch (const platform::FileWriteError&) {
        code = kThrewWriteError;
      } catch (...) {
      }
    }
    ::_exit(code);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return kOtherError;
  return static_cast<Outcome>(WEXITSTATUS(status));
}

// A device that is full past `bytes` of any file, without root. The signal that a write past it
// sends is left as it is by default: it ends the process unless the writer ignores it.
std::function<bool()> FileSizeLimit(rlim_t bytes) {
  return [bytes] {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
}

// A file-size limit is a full device that the writer meets as an error, never as the end of
// the process, and in place finds before the first old byte is overwritten.
TEST(FileWriter, AFullDeviceFailsAndLeavesTheOldFileWhole) {
  enum Way { kReplace, kLockedFolder, kHardLink };
  struct Case {
    const char* what;
    Way way;
    size_t oldSize, newSize;
  };
  const Case cases[] = {
      {"replace, new text past the limit", kReplace, 100, 64 * 1024},
      {"replace, old file already past the limit", kReplace, 40 * 1024, 48 * 1024},
      {"in place, growing past the limit", kLockedFolder, 8 * 1024, 64 * 1024},
      {"in place, old file past the limit, same length", kHardLink, 40 * 1024, 40 * 1024},
      {"in place, old file past the limit, shorter", kHardLink, 40 * 1024, 30 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    const std::string old = Bytes(c.oldSize, 'a');
    const std::string dir =
        c.way == kLockedFolder
            ? folder.Locked("ro", [&](const std::string& d) { Put(d + "/doc.txt", old); })
            : folder.path();
    if (dir.empty()) GTEST_SKIP() << "cannot lock a folder here";
    const std::string path = dir + "/doc.txt";
    std::vector<std::string> entries{"doc.txt"};
    if (c.way != kLockedFolder) Put(path, old);
    if (c.way == kHardLink) {
      ASSERT_EQ(::link(path.c_str(), (dir + "/other name").c_str()), 0);
      entries.push_back("other name");
    }

    EXPECT_EQ(WriteInChild(path, Bytes(c.newSize, 'n'), FileSizeLimit(16 * 1024)),
              kThrewWriteError);
    EXPECT_TRUE(Holds(path, old));
    EXPECT_EQ(Entries(dir), entries);
  }
}

TEST(FileWriter, AFullTmpfsFailsAndLeavesTheOldFileWhole) {
  Folder folder;
  const std::string dir = folder.Tmpfs("small", 64 * 1024);
  if (dir.empty()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string old = Bytes(20 * 1024, 'o');
  Put(dir + "/doc.txt", old);
  // Fill what is left.
  {
    std::ofstream filler(dir + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  EXPECT_THROW(filewriter::Write(dir + "/doc.txt", Bytes(30 * 1024, 'n')),
               platform::FileWriteError);
  EXPECT_EQ(Get(dir + "/doc.txt"), old);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"doc.txt", "filler"}));
}

// A sparse file written in place on a full device: its holes take room only once written, so
// the room is found before any old byte is overwritten.
TEST(FileWriter, InPlaceOverASparseFileOnAFullDeviceLeavesItWhole) {
  Folder folder;
  const std::string dir = folder.Tmpfs("small", 1 << 20);
  if (dir.empty()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string path = dir + "/doc.txt";
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const std::string head = Bytes(1000, 'h'), tail = Bytes(100, 't');
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), 601'000), ssize_t(tail.size()));
    ::close(fd);
  }
  ASSERT_EQ(::link(path.c_str(), (dir + "/other name").c_str()), 0);
  const std::string old = Get(path);
  ASSERT_EQ(old.size(), 601'100u);
  ASSERT_LT(Stat(path).st_blocks * 512, 100'000) << "the file has no hole";
  {
    std::ofstream filler(dir + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }

  std::string typed = old;
  typed.insert(0, "ZZ");
  EXPECT_THROW(filewriter::Write(path, typed), platform::FileWriteError);
  EXPECT_TRUE(Holds(path, old));
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"doc.txt", "filler", "other name"}));
}

TEST(FileWriter, InPlaceOverTheSameFileForHardLinksAndLockedFolders) {
  struct Case {
    const char* what;
    bool hardLink;
    size_t oldSize, newSize;
  };
  const Case cases[] = {
      {"second hard link, shorter", true, 5000, 300},
      {"second hard link, longer", true, 300, 5000},
      {"locked folder, shorter", false, 5000, 300},
      {"locked folder, longer", false, 300, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    std::string path;
    if (c.hardLink) {
      path = folder / "doc.txt";
      Put(path, Bytes(c.oldSize, 'a'));
      ASSERT_EQ(::link(path.c_str(), (folder / "other name").c_str()), 0);
    } else {
      const std::string dir = folder.Locked(
          "ro", [&](const std::string& d) { Put(d + "/doc.txt", Bytes(c.oldSize, 'a')); });
      if (dir.empty()) GTEST_SKIP() << "cannot lock a folder here";
      path = dir + "/doc.txt";
    }
    const ino_t inode = Stat(path).st_ino;
    const std::string text = Bytes(c.newSize, 'n');
    filewriter::Write(path, text);
    EXPECT_EQ(Get(path), text);
    EXPECT_EQ(Stat(path).st_ino, inode);
    if (c.hardLink) {
      EXPECT_EQ(Get(folder / "other name"), text);
      EXPECT_EQ(Stat(path).st_nlink, 2u);
      EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{"doc.txt", "other name"}));
    }
  }
}

TEST(FileWriter, TheReplacementKeepsOwnerGroupModeAndAttributes) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    bool byRoot;  // else by the file's owner
    mode_t mode;
  };
  const Case cases[] = {
      // The user's read-only, set-group-id file saved by root.
      {"another user's file, by root", true, 02444},
      // A write by the owner clears set-group-id on a group-executable file.
      {"the owner's set-group-id script", false, 02775},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.byRoot && !root) continue;
    Folder folder;
    const std::string path = folder / "doc.txt";
    Put(path, "old");
    const uid_t uid = root ? 1234 : ::geteuid();
    const gid_t gid = root ? 1234 : ::getegid();
    ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const bool attributes = ::setxattr(path.c_str(), "user.kulmo", "kept", 4, 0) == 0;
    if (c.byRoot || !root) {
      filewriter::Write(path, "new text");
    } else {
      ASSERT_EQ(::chown(folder.path().c_str(), uid, gid), 0);  // the owner's own folder
      EXPECT_EQ(WriteInChild(path, "new text",
                             [uid, gid] {
                               return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 &&
                                      ::setuid(uid) == 0;
                             }),
                kWrote);
    }
    EXPECT_EQ(Get(path), "new text");
    const struct stat st = Stat(path);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_nlink, 1u);
    if (attributes) {
      char value[16] = {};
      EXPECT_EQ(::getxattr(path.c_str(), "user.kulmo", value, sizeof value), 4);
      EXPECT_STREQ(value, "kept");
    }
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"doc.txt"});
  }
}

TEST(FileWriter, ANewFileTakesTheUsualMode) {
  Folder folder;
  const mode_t mask = ::umask(022);
  filewriter::Write(folder / "new.txt", "text");
  ::umask(mask);
  EXPECT_EQ(Get(folder / "new.txt"), "text");
  EXPECT_EQ(Stat(folder / "new.txt").st_mode & 07777, 0644u);
}

// Another user's writable file in a sticky folder, saved by a user who can neither replace it
// nor give a replacement its owner: written in place, owner and mode unchanged.
TEST(FileWriter, AnotherUsersFileInAStickyFolderIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the two users";
  Folder folder;
  const std::string sticky = folder / "shared";
  ASSERT_EQ(::mkdir(sticky.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  const std::string path = sticky + "/doc.txt";
  Put(path, "their old text");
  ASSERT_EQ(::chown(path.c_str(), 1235, 1235), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  const ino_t inode = Stat(path).st_ino;

  const Outcome outcome = WriteInChild(path, "mine", [] {
    return ::setgroups(0, nullptr) == 0 && ::setgid(1234) == 0 && ::setuid(1234) == 0;
  });
  EXPECT_EQ(outcome, kWrote);
  EXPECT_EQ(Get(path), "mine");
  const struct stat st = Stat(path);
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_EQ(st.st_uid, 1235u);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  EXPECT_EQ(Entries(sticky), std::vector<std::string>{"doc.txt"});
}

TEST(FileWriter, NamesUpToTheFileSystemLimit) {
  for (const size_t length : {250, 255}) {
    SCOPED_TRACE(length);
    Folder folder;
    const std::string name = std::string(length - 4, 'n') + ".txt";
    filewriter::Write(folder / name, "first");
    filewriter::Write(folder / name, "second");
    EXPECT_EQ(Get(folder / name), "second");
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{name});
  }
}

TEST(FileWriter, ASymbolicLinkKeepsPointingWhereItDid) {
  for (const bool lockedTarget : {false, true}) {
    SCOPED_TRACE(lockedTarget ? "target in a locked folder" : "target in a writable folder");
    Folder folder;
    const std::string dir =
        lockedTarget
            ? folder.Locked("ro", [](const std::string& d) { Put(d + "/target.txt", "old"); })
            : folder / "rw";
    if (dir.empty()) GTEST_SKIP() << "cannot lock a folder here";
    if (!lockedTarget) {
      fs::create_directory(dir);
      Put(dir + "/target.txt", "old");
    }
    const std::string link = folder / "link.txt";
    ASSERT_EQ(::symlink((dir + "/target.txt").c_str(), link.c_str()), 0);

    filewriter::Write(link, "new");
    EXPECT_TRUE(S_ISLNK(Stat(link).st_mode));
    EXPECT_EQ(fs::read_symlink(link), dir + "/target.txt");
    EXPECT_EQ(Get(dir + "/target.txt"), "new");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"target.txt"});
  }
}

// A text in stretches (a piece table's pieces) is written as the stretches joined, whichever way
// the file is written and wherever the stretches fall: past the system's limit of stretches per
// call, across the writer's own pieces, around the old end of a file written in place.
TEST(FileWriter, PiecesAreWrittenAsTheirBytesJoined) {
  struct Layout {
    const char* what;
    std::vector<size_t> sizes;  // of the stretches, cut in turn from one text
  };
  std::vector<size_t> tiny;
  for (size_t i = 0; i < 3000; ++i) tiny.push_back(i % 7);  // empty ones among them
  const Layout layouts[] = {
      {"one stretch", {5000}},
      {"stretches of 0 to 6 bytes, more than one call takes", tiny},
      {"three across the 8 MiB pieces", {3, (size_t{8} << 20) + 5, 70000}},
  };
  for (const Layout& layout : layouts) {
    size_t total = 0;
    for (const size_t size : layout.sizes) total += size;
    const std::string text = Bytes(total, 'p');
    std::vector<std::string_view> parts;
    for (size_t at = 0; const size_t size : layout.sizes) {
      parts.push_back(std::string_view(text).substr(at, size));
      at += size;
    }
    // Old lengths that end inside a stretch: written in place, the part past them goes first.
    for (const size_t oldSize : {size_t{0}, total / 2 + 1, total + 999}) {
      for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(std::string(layout.what) + (inPlace ? ", in place" : ", replaced") +
                     ", old size " + std::to_string(oldSize));
        Folder folder;
        const std::string path = folder / "doc.txt";
        if (oldSize) Put(path, Bytes(oldSize, 'o'));
        if (inPlace) {
          if (!oldSize) Put(path, "");
          ASSERT_EQ(::link(path.c_str(), (folder / "other name").c_str()), 0);
        }
        filewriter::WritePieces(path, filewriter::Pieces(parts));
        EXPECT_TRUE(Holds(path, text));
        EXPECT_EQ(Stat(path).st_nlink, inPlace ? 2u : 1u);
      }
    }
  }
}

int OpenDescriptors() {
  return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// A replaced file of megabytes is let go after the save (its room freed while the editor goes on),
// and the room it held is free again by the next write: a device with room for just two copies
// of the text takes save after save.
TEST(FileWriter, TheRoomOfAReplacedFileIsFreeForTheNextSave) {
  Folder folder;
  const size_t size = 16 << 20;  // large enough that freeing it takes a while
  const std::string dir = folder.Tmpfs("small", 2 * size + (64 << 10));
  if (dir.empty()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string path = dir + "/doc.txt";
  Put(path, Bytes(size, 'a'));
  const int descriptors = OpenDescriptors();
  const std::string texts[] = {Bytes(size, 'b'), Bytes(size, 'c'), Bytes(size, 'd')};
  // One save straight after the other, while the file replaced last may still be let go.
  for (const std::string& text : texts) ASSERT_NO_THROW(filewriter::Write(path, text));
  EXPECT_TRUE(Holds(path, texts[2]));
  filewriter::Write(folder / "other.txt", "x");  // after the last replaced file is let go
  EXPECT_EQ(OpenDescriptors(), descriptors);
  struct statvfs fs {};
  ASSERT_EQ(::statvfs(dir.c_str(), &fs), 0);
  EXPECT_GE(fs.f_bfree * fs.f_frsize, size) << "only the file's own blocks in use";
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"doc.txt"});
}

// The order in which the writer asks the device for its bytes and names, seen through its
// system-call table: each flush with what it flushed, each rename with the file it renamed.
class DeviceCalls {
 public:
  DeviceCalls() : saved_(filewriter::Calls()) {
    seen_ = &calls_;
    filewriter::Calls() = {&Fsync, &Renameat};
  }
  ~DeviceCalls() {
    filewriter::Calls() = saved_;
    seen_ = nullptr;
  }
  DeviceCalls(const DeviceCalls&) = delete;
  DeviceCalls& operator=(const DeviceCalls&) = delete;

  // The calls in words: the file (the one at `path` afterwards, with its size when flushed),
  // its folder, or another file.
  std::vector<std::string> Story(const std::string& path) const {
    const struct stat file = Stat(path), folder = Stat(fs::path(path).parent_path());
    std::vector<std::string> story;
    for (const Call& c : calls_) {
      const std::string what = c.inode == file.st_ino     ? "the file"
                               : c.inode == folder.st_ino ? "the folder"
                                                          : "another file";
      story.push_back(c.rename ? "rename " + what
                               : "flush " + what +
                                     (what == "the file" ? " at " + std::to_string(c.size) : ""));
    }
    return story;
  }

 private:
  struct Call {
    bool rename;
    ino_t inode;
    off_t size;
  };
  static int Fsync(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    seen_->push_back({false, st.st_ino, st.st_size});
    return ::fsync(fd);
  }
  static int Renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    struct stat st {};
    ::fstatat(fromFolder, from, &st, AT_SYMLINK_NOFOLLOW);
    seen_->push_back({true, st.st_ino, st.st_size});
    return ::renameat(fromFolder, from, toFolder, to);
  }

  static inline std::vector<Call>* seen_ = nullptr;
  filewriter::SystemCalls saved_;
  std::vector<Call> calls_;
};

// A crash at any moment leaves the old text or the new one: the new file is flushed whole
// before it takes the old one's name, and the name is flushed after.
TEST(FileWriter, TheNewBytesReachTheDeviceBeforeTheRename) {
  struct Case {
    const char* what;
    size_t oldSize;  // 0: no file yet
    bool secondName;
    std::vector<std::string> story;
  };
  const Case cases[] = {
      {"a new file", 0, false, {"flush the file at 5000", "rename the file", "flush the folder"}},
      {"a file replaced",
       300,
       false,
       {"flush the file at 5000", "rename the file", "flush the folder"}},
      {"a file with a second name, in place",
       300,
       true,
       {"flush the file at 5000", "flush the file at 5000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    const std::string path = folder / "doc.txt";
    if (c.oldSize) Put(path, Bytes(c.oldSize, 'a'));
    if (c.secondName) {
      ASSERT_EQ(::link(path.c_str(), (folder / "other name").c_str()), 0);
    }
    const std::string text = Bytes(5000, 'n');
    {
      DeviceCalls calls;
      filewriter::Write(path, text);
      EXPECT_EQ(calls.Story(path), c.story);
    }
    EXPECT_EQ(Get(path), text);
  }
}

}  // namespace
