// The file writer's stream on the paths a print job may name: a pipe nobody reads, a folder, a
// symbolic link, a stream given up before it was committed, a file-size limit. Each checks what
// is on disk.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/filewriter.h"

namespace {

namespace fs = std::filesystem;

std::string Get(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FileStream : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/filestream_XXXXXX";
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir = name;
  }
  void TearDown() override { fs::remove_all(dir); }
  // The error number a stream on `path` throws as it opens, 0 when it opens.
  static int OpenError(const fs::path& path) {
    try {
      filewriter::Stream stream(path.string());
      return 0;
    } catch (const filewriter::WriteError& e) {
      return e.error();
    }
  }
  fs::path dir;
};

TEST_F(FileStream, WhatCannotBeWrittenIsRefusedAtOnce) {
  const fs::path pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(OpenError(pipe), ENXIO) << "a pipe without a reader does not wait for one";
  EXPECT_EQ(OpenError(dir), EISDIR);
  EXPECT_EQ(OpenError(dir / "no" / "out.pdf"), ENOENT);
}

TEST_F(FileStream, TheFileTakesTheNewBytesOnlyWhenCommitted) {
  const fs::path file = dir / "out.pdf";
  const fs::path link = dir / "link.pdf";
  std::ofstream(file) << "old";
  fs::create_symlink("out.pdf", link);
  {
    filewriter::Stream stream(link.string());
    stream.Write(std::string(3 * filewriter::Stream::kPiece, 'n'));  // past a piece: on disk
  }
  EXPECT_EQ(Get(file), "old") << "given up: the old file stays";
  {
    filewriter::Stream stream(link.string());
    stream.Write("new ");
    stream.Write("bytes");
    stream.Commit();
  }
  EXPECT_EQ(Get(file), "new bytes");
  EXPECT_TRUE(fs::is_symlink(link)) << "the link still points at the file";
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 2) << "nothing left beside them";
}

// Past a file-size limit the stream fails with EFBIG; the process is not ended by SIGXFSZ, and
// the old file stays.
TEST_F(FileStream, AFileSizeLimitFailsTheStreamAndKeepsTheProcess) {
  const fs::path file = dir / "out.pdf";
  std::ofstream(file) << "old";
  const pid_t pid = ::fork();
  if (pid == 0) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 16 * 1024;
    int code = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? 1 : 3;
    try {
      filewriter::Stream stream(file.string());
      stream.Write(std::string(4 * filewriter::Stream::kPiece, 'n'));
      stream.Commit();
    } catch (const filewriter::WriteError& e) {
      code = e.error() == EFBIG ? 0 : 2;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Get(file), "old");
}

}  // namespace
