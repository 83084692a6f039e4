// What the benchmarks of whole-window work share: start-up with interleaved repetitions, a
// private folder for their files, medians.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_support {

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

// A new folder under the temporary folder, named after the benchmark and this process.
inline std::filesystem::path NewFolder(const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace bench_support
