// The file writer's stream on the paths a print job may name: a pipe nobody reads, a folder, a
// symbolic link, and a stream given up before it was committed. Each checks what is on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace
