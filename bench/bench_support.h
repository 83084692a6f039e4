// What the benchmarks of whole-window work share: start-up with interleaved repetitions and the
// application set up as the program does, a private folder for their files, whole-file reads and
// writes, timed child processes, the timings of each measure and their medians.
#pragma once

#include <benchmark/benchmark.h>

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
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>

#include "app/km_main.h"
#include "app/km_startup.h"
#include "platform/application.h"

extern char** environ;

namespace bench_support {

using Clock = std::chrono::steady_clock;

// Google Benchmark's start-up with the repetitions of all measures interleaved, so that the
// machine's drifting load falls on all of them alike. False on an unknown argument.
inline bool InitialiseInterleaved(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int benchArgc = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&benchArgc, args.data());
  return !benchmark::ReportUnrecognizedArguments(benchArgc, args.data());
}

// Each repetition of the measure is one timed run; only the aggregates are reported.
inline void Repeated(benchmark::internal::Benchmark* b, int runs) {
  b->UseManualTime()->Iterations(1)->Repetitions(runs)->ReportAggregatesOnly(true)->Unit(
      benchmark::kMillisecond);
}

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

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

// The seconds of every run of each measure, by name, for the summary after the runs.
class Timings {
 public:
  // Reports the run's time to Google Benchmark and keeps it under `name`.
  void Record(benchmark::State& state, const std::string& name, double seconds) {
    state.SetIterationTime(seconds);
    seconds_[name].push_back(seconds);
  }
  void Record(benchmark::State& state, const std::string& name, Clock::time_point start) {
    Record(state, name, SecondsSince(start));
  }
  double Median(const std::string& name) const {
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : bench_support::Median(it->second);
  }
  std::size_t Runs(const std::string& name) const {
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : it->second.size();
  }

 private:
  std::map<std::string, std::vector<double>> seconds_;
};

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

// The application as the program sets it up: the compiled-in pictures, translations, fonts
// and style.
class Application {
 public:
  Application(int& argc, char** argv) : app_(argc, argv) {
    InitResources();
    platform::SetUpApplication(app_);
  }

 private:
  QApplication app_;
};

// Lets the window handle what is waiting, painting included.
inline void Settle() { QCoreApplication::processEvents(); }

// A shown and painted main window; with the windows the program creates after it unless
// `secondaryWindows` is false.
inline std::unique_ptr<Tmainform> NewShownForm(bool secondaryWindows = true) {
  auto form = std::make_unique<Tmainform>();
  form->show();
  if (secondaryWindows) CreateSecondaryWindows(form.get());
  Settle();
  return form;
}

}  // namespace bench_support
