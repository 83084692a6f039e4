// Line conversions over a 50 MB document of 60-byte lines, beside iconv on the same bytes.
//
// Each routine runs as a caller runs it: cut every line into a LineBuf, convert it and
// append the result and a CR LF to the output document. The DOS routines read a code
// page 862 corpus, ReverseHebrewLine and WinToDos a Windows-1255 one. iconv is started as a
// separate process on the corpus written to a temporary file (output to /dev/null) and timed
// from start to exit; its figure is therefore a generous one for iconv.

#include "bench/cnvrt_corpus.h"
#include "hebrew/km_cnvrt.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Passed to posix_spawnp, so that iconv runs in this process's environment.
extern char** environ;

namespace {

using cnvrt_corpus::CodePage;
using cnvrt_corpus::Corpus;
using km_cnvrt::LineBuf;

constexpr std::size_t CorpusBytes = 50'000'000;
constexpr std::size_t LineLength = 60;

// Built at the first call and kept until exit, so the routines and iconv read the same bytes. That
// call is made while a benchmark's arguments are evaluated, ahead of its timed loop.
const Corpus& windowsCorpus() {
  static const Corpus corpus =
      cnvrt_corpus::makeCorpus(CodePage::Windows1255, CorpusBytes, LineLength, 1255);
  return corpus;
}

const Corpus& dosCorpus() {
  static const Corpus corpus =
      cnvrt_corpus::makeCorpus(CodePage::Dos862, CorpusBytes, LineLength, 862);
  return corpus;
}

// A corpus written to a file in the temporary directory, removed at exit.
class TempFile {
 public:
  explicit TempFile(std::string_view bytes) {
    const char* dir = std::getenv("TMPDIR");
    std::string templ = std::string(dir && *dir ? dir : "/tmp") + "/cnvrt_bench_XXXXXX";
    // mkstemp writes the real name over the six X in templ. If it fails, m_path stays empty and
    // ok() false, and the destructor has nothing to remove.
    const int fd = mkstemp(templ.data());
    if (fd < 0) return;
    std::size_t done = 0;
    // write may take fewer bytes than asked, so each turn goes on from done. An error ends the
    // loop short, which the comparison with bytes.size() below turns into ok() false.
    while (done < bytes.size()) {
      const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    ::close(fd);
    // Set even after a short write, so that the destructor removes the partial file too.
    m_path = templ;
    m_ok = done == bytes.size();
  }
  ~TempFile() {
    if (!m_path.empty()) ::unlink(m_path.c_str());
  }
  // A copy would unlink the same path, taking the file away from the object still using it.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool ok() const { return m_ok; }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  bool m_ok = false;
};

// seconds stays 0 when iconv could not be started or waited for; ok also needs an exit status of
// 0.
struct IconvRun {
  bool ok = false;
  double seconds = 0;
};

// iconv -f from -t to input > output, timed from spawn to exit.
IconvRun runIconv(const char* from, const char* to, const std::string& input, const char* output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child opens output as its own standard output; this process's stays as it is. O_TRUNC
  // empties a file that already exists, such as the check file of benchIconv.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // posix_spawnp takes pointers to non-const characters, so the words are copied into strings
  // here. argv points into them, and they must live until the call returns.
  std::string args[] = {"iconv", "-f", from, "-t", to, input};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                  args[4].data(), args[5].data(), nullptr};

  IconvRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "iconv", &actions, nullptr, argv, environ);
  int status = 0;
  // A spawn can report success although the program could not be executed; the child then exits
  // with 127, which the exit status test below catches.
  if (spawned == 0 && waitpid(pid, &status, 0) == pid) {
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

void benchIconv(benchmark::State& state, const Corpus& corpus, const char* from, const char* to) {
  const TempFile input(corpus.text);
  if (!input.ok()) {
    state.SkipWithError("cannot write the corpus to a temporary file");
    return;
  }
  // Once to a file: iconv must have converted every byte (single-byte to single-byte).
  {
    // An empty file that only reserves a name for iconv to fill. It is removed at the end of this
    // block, before the timing starts. If it could not be made, its path is empty, the child
    // cannot open its output and run.ok is false.
    const TempFile check("");
    const IconvRun run = runIconv(from, to, input.path(), check.path().c_str());
    struct stat st {};
    if (!run.ok || ::stat(check.path().c_str(), &st) != 0 ||
        static_cast<std::size_t>(st.st_size) != corpus.text.size()) {
      state.SkipWithError("iconv failed or did not convert every byte");
      return;
    }
  }
  for (auto _ : state) {
    const IconvRun run = runIconv(from, to, input.path(), "/dev/null");
    if (!run.ok) {
      state.SkipWithError("iconv failed");
      return;
    }
    // UseManualTime in main makes the library count this figure, spawn to exit, instead of its own
    // clock around the loop body.
    state.SetIterationTime(run.seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.text.size()));
}

using Conversion = LineBuf (*)(const LineBuf&);

void benchConversion(benchmark::State& state, const Corpus& corpus, Conversion convert) {
  // Room for the larger of 78 bytes and the line's own length (cut at LineBuf::Capacity), plus 2
  // for CR LF: a 60-byte line reserves 80. The loop below copies without checking, so every
  // conversion registered must keep its results within this bound.
  std::size_t outBytes = 0;
  for (std::string_view line : corpus.lines)
    outBytes += std::max<std::size_t>(78, std::min(line.size(), LineBuf::Capacity)) + 2;
  std::vector<char> out(outBytes);

  std::size_t written = 0;
  for (auto _ : state) {
    char* o = out.data();
    for (std::string_view line : corpus.lines) {
      const LineBuf result = convert(LineBuf::FromBytes(line));
      std::memcpy(o, result.data, result.len);
      o += result.len;
      *o++ = '\r';
      *o++ = '\n';
    }
    written = static_cast<std::size_t>(o - out.data());
    // Nothing reads the output, so without these two calls the compiler could drop the copying as
    // useless.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["out_MB"] = static_cast<double>(written) / 1e6;
  // Counts the bytes read, not those written, as benchIconv does, so the rates can be divided
  // whatever length the results have.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.text.size()));
}

// Console output plus, at the end, each routine's throughput as a ratio to iconv.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colour goes only to a terminal; redirected output stays plain text in columns.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // A run ended by SkipWithError leaves no rate, and printRatios then sees 0 for it.
      if (run.error_occurred) continue;
      const auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      // With repetitions the aggregates are reported after the single runs, so the median replaces
      // their figures; the mean and the other aggregates are passed over.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // The key is the registered name without suffixes such as the iteration count, so that
      // printRatios can find it.
      if (run.run_type == Run::RT_Iteration || median)
        m_bytesPerSecond[run.run_name.function_name] = it->second.value;
    }
  }

  void printRatios() const {
    // These names and those in rows must match the names registered in main letter for letter; a
    // name that does not match reads as a rate of 0.
    const double iconvDos = rate("iconv_CP862_to_CP1255/dos862");
    const double iconvWin = rate("iconv_CP1255_to_CP862/win1255");
    struct Row {
      const char* name;
      double target;
    };
    const Row rows[] = {{"DosToWinRTL/dos862", 1.0},
                        {"DosToWinLTR/dos862", 1.0},
                        {"WinToDos/win1255", 1.0},
                        {"ReverseHebrewLine/win1255", 0.5}};
    std::printf(
        "\nThroughput (MB = 10^6 bytes) beside iconv -f CP862 -t CP1255 on the code page 862 "
        "corpus (%.1f MB/s)\n",
        iconvDos / 1e6);
    std::printf("and iconv -f CP1255 -t CP862 on the Windows-1255 corpus (%.1f MB/s):\n",
                iconvWin / 1e6);
    std::printf("  %-28s %10s %16s %16s %8s\n", "routine", "MB/s", "x iconv 862>1255",
                "x iconv 1255>862", "target");
    for (const Row& row : rows) {
      const double r = rate(row.name);
      // Also guards the division by iconvDos below. A missing iconvWin only puts 0.00 in its own
      // column.
      if (r <= 0 || iconvDos <= 0) {
        std::printf("  %-28s %10s\n", row.name, "n/a");
        continue;
      }
      // Each target is judged against the 862 to 1255 rate, even for the routines that read the
      // Windows-1255 corpus. With iconv at 500 MB/s, ReverseHebrewLine at 300 gives 0.60 and meets
      // its 0.5, while WinToDos at 300 misses its 1.0.
      const double ratio = r / iconvDos;
      std::printf("  %-28s %10.1f %16.2f %16.2f %6s%.1f %s\n", row.name, r / 1e6, ratio,
                  iconvWin > 0 ? r / iconvWin : 0.0, ">=", row.target,
                  ratio >= row.target ? "met" : "MISSED");
    }
  }

 private:
  double rate(const std::string& name) const {
    const auto it = m_bytesPerSecond.find(name);
    return it == m_bytesPerSecond.end() ? 0.0 : it->second;
  }

  std::map<std::string, double> m_bytesPerSecond;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the options it knows, so anything left over is an error.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // The count is fixed at 5 because each iteration is a whole iconv process over the 50 MB corpus.
  benchmark::RegisterBenchmark(
      "iconv_CP862_to_CP1255/dos862",
      [](benchmark::State& s) { benchIconv(s, dosCorpus(), "CP862", "CP1255"); })
      ->UseManualTime()
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DosToWinRTL/dos862", [](benchmark::State& s) {
    benchConversion(s, dosCorpus(), km_cnvrt::DosToWinRTL);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DosToWinLTR/dos862", [](benchmark::State& s) {
    benchConversion(s, dosCorpus(), km_cnvrt::DosToWinLTR);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(
      "iconv_CP1255_to_CP862/win1255",
      [](benchmark::State& s) { benchIconv(s, windowsCorpus(), "CP1255", "CP862"); })
      ->UseManualTime()
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("WinToDos/win1255", [](benchmark::State& s) {
    benchConversion(s, windowsCorpus(), km_cnvrt::WinToDos);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReverseHebrewLine/win1255", [](benchmark::State& s) {
    benchConversion(s, windowsCorpus(), km_cnvrt::ReverseHebrewLine);
  })->Unit(benchmark::kMillisecond);

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
