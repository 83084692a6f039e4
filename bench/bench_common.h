// What every benchmark shares, with Qt or without: a private folder for its files, whole-file
// reads and writes, medians and verdicts, timed child processes.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace bench_support {

using Clock = std::chrono::steady_clock;

// A new folder under the temporary folder, named after the benchmark and this process.
inline std::filesystem::path NewFolder(const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// False when the file could not be written whole.
inline bool WriteWhole(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// The summary line of a measure beside a tool's: "(a)/(b)", the ratio, the target and whether
// it is met; nothing when the tool's time is 0.
inline void PrintRatio(const char* label, double measured, double tool, double maxRatio) {
  if (tool <= 0) return;
  std::printf("  %-43s%8.2f    target <= %.1f   %s\n", label, measured / tool, maxRatio,
              Verdict(measured / tool <= maxRatio));
}

struct ChildRun {
  bool succeeded = false;      // started, and exited with 0
  int status = -1;             // as wait4 gave it; -1 when it did not start
  double seconds = 0;          // from the spawn to the exit
  std::int64_t peakBytes = 0;  // its peak resident set
};

// Runs `args` (args[0] looked up on PATH unless it holds a slash) and waits for it; its standard
// output goes to the file `output` unless that is empty.
inline ChildRun RunChild(std::vector<std::string> args, const std::string& output = {}) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ChildRun run;
  const auto start = Clock::now();
  pid_t pid = 0;
  int status = 0;
  rusage usage{};
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
      wait4(pid, &status, 0, &usage) == pid) {
    run.seconds = SecondsSince(start);
    run.status = status;
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakBytes = std::int64_t{usage.ru_maxrss} * 1024;  // kilobytes on Linux
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

}  // namespace bench_support
