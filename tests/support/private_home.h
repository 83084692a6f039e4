#pragma once
// A home of the test process's own: HOME and the XDG folders point into a temporary folder that
// is removed at the end, so that nothing a test runs (the file dialog's history, the settings
// file, caches) reads or writes the user's own. Standard library and POSIX only.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

class PrivateHome {
 public:
  PrivateHome() {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/kulmo-home.XXXXXX";
    if (!::mkdtemp(name.data())) {
      std::perror("a private home for the tests");
      std::abort();
    }
    root_ = name;
    Point("HOME", "home");
    Point("XDG_CONFIG_HOME", "home/.config");
    Point("XDG_STATE_HOME", "home/.local/state");
    Point("XDG_DATA_HOME", "home/.local/share");
    Point("XDG_CACHE_HOME", "home/.cache");
    Point("XDG_RUNTIME_DIR", "runtime");
  }
  ~PrivateHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

 private:
  // The variable names a new folder of the private home, readable by its owner alone.
  void Point(const char* variable, const char* folder) {
    const std::filesystem::path path = root_ / folder;
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), 0700);
    ::setenv(variable, path.c_str(), 1);
  }

  std::filesystem::path root_;
};

}  // namespace testing_support
