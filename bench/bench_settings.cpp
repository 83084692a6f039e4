// A 200 MB settings file (a large section of another program's, then Kulmo's own): the main
// window's LoadSettings beside `wc -l` of the file (one read, split into lines), and SaveSettings
// beside `dd` copying it with `conv=fsync` (one read and one flushed write), in the same run.
// Read once per load and written once per save, the settings stay within a small multiple of
// them (a load also finds every section, which takes longer than wc's count of line breaks); a
// read and a write per key, some thirty of them, would cost that many times more. The file
// lives in TMPDIR (or /tmp): put that on a real disk for the flush to mean something.
//
// Run with QT_QPA_PLATFORM=offscreen (the default when it is not set).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/km_main.h"
#include "bench/bench_support.h"
#include "platform/dialogs.h"
#include "platform/memo.h"

namespace {

using bench_support::Clock;

constexpr std::size_t kBytes = 200'000'000;
constexpr int kRuns = 5;
// A read and a write per key would pass these many times over.
constexpr double kMaxLoadRatio = 20.0;
constexpr double kMaxSaveRatio = 20.0;

// A failed save shows a message: counted, so that a failed save is never a fast one.
class Counting : public platform::QtDialogs {
 public:
  int shown = 0;
  void ShowMessage(QWidget*, const QString&) override { ++shown; }
};

Counting g_dialogs;
std::string g_iniPath, g_copyPath;
bench_support::Timings g_timings;
Tmainform* g_form = nullptr;

std::string MakeSettings() {
  std::string text = "; another program's settings\r\n[Other]\r\n";
  text.reserve(kBytes + 4096);
  for (int n = 0; text.size() < kBytes; ++n)
    text += "Entry" + std::to_string(n) + "=a value of some length\r\n";
  text += "[KULMO]\r\nFontSize=14\r\nWrapLines=1\r\nLastFile1=/home/u/notes.txt\r\n";
  return text;
}

void Quiet() { ::sync(); }

void BenchLoad(benchmark::State& state) {
  for (auto _ : state) {
    g_form->Memo1->SetWordWrap(false);
    const auto start = Clock::now();
    g_form->LoadSettings();
    g_timings.Record(state, "load", start);
    if (!g_form->Memo1->WordWrap() || g_form->Memo1->font().pointSize() != 14) {
      state.SkipWithError("the settings were not applied");
      return;
    }
  }
}

void BenchLineCount(benchmark::State& state) {
  for (auto _ : state) {
    const bench_support::ChildRun run =
        bench_support::RunChild({"wc", "-l", g_iniPath}, "/dev/null");
    if (!run.succeeded) {
      state.SkipWithError("wc failed");
      return;
    }
    g_timings.Record(state, "wc", run.seconds);
  }
}

void BenchSave(benchmark::State& state) {
  for (auto _ : state) {
    Quiet();
    const auto start = Clock::now();
    g_form->SaveSettings();
    g_timings.Record(state, "save", start);
    if (g_dialogs.shown != 0 || std::filesystem::file_size(g_iniPath) < kBytes) {
      state.SkipWithError("the save failed");
      return;
    }
  }
}

void BenchCopyFlushed(benchmark::State& state) {
  for (auto _ : state) {
    std::filesystem::remove(g_copyPath);
    Quiet();
    const bench_support::ChildRun run = bench_support::RunChild(
        {"dd", "if=" + g_iniPath, "of=" + g_copyPath, "bs=1M", "conv=fsync", "status=none"});
    if (!run.succeeded) {
      state.SkipWithError("dd failed");
      return;
    }
    g_timings.Record(state, "dd", run.seconds);
  }
}

bool PrintSummary() {
  for (const char* name : {"load", "wc", "save", "dd"})
    if (g_timings.Runs(name) != kRuns) {
      std::printf("\nA measure failed: no figures.\n");
      return false;
    }
  const double load = g_timings.Median("load"), count = g_timings.Median("wc");
  const double save = g_timings.Median("save"), copy = g_timings.Median("dd");
  std::printf("\nSettings file: %.1f MB, %d runs, medians:\n",
              static_cast<double>(std::filesystem::file_size(g_iniPath)) / 1e6, kRuns);
  std::printf("  (a) LoadSettings                           %8.3f s\n", load);
  std::printf("  (b) wc -l of the same file                 %8.3f s\n", count);
  bench_support::PrintRatio("(a)/(b)", load, count, kMaxLoadRatio);
  std::printf("  (c) SaveSettings, flushed                  %8.3f s\n", save);
  std::printf("  (d) dd conv=fsync of the same file         %8.3f s\n", copy);
  bench_support::PrintRatio("(c)/(d)", save, copy, kMaxSaveRatio);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!bench_support::InitialiseInterleaved(argc, argv)) return 1;

  // The settings path of the window is the user's configuration folder: here the bench's own.
  const std::filesystem::path folder = bench_support::NewFolder("bench_settings");
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  std::filesystem::create_directories(folder / "kulmo");
  g_iniPath = (folder / "kulmo" / "kulmo.INI").string();
  g_copyPath = (folder / "copy.INI").string();
  bench_support::WriteWhole(g_iniPath, MakeSettings());

  int status = 1;
  {
    bench_support::Application app(argc, argv);
    platform::SetCurrentDialogs(&g_dialogs);
    auto form = bench_support::NewShownForm(/*secondaryWindows=*/false);  // loads them once
    g_form = form.get();
    auto timed = [](benchmark::internal::Benchmark* b) { bench_support::Repeated(b, kRuns); };
    timed(benchmark::RegisterBenchmark("LoadSettings/200MB", BenchLoad));
    timed(benchmark::RegisterBenchmark("LineCount/200MB", BenchLineCount));
    timed(benchmark::RegisterBenchmark("SaveSettings/200MB", BenchSave));
    timed(benchmark::RegisterBenchmark("CopyFlushed/200MB", BenchCopyFlushed));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    status = PrintSummary() ? 0 : 1;
    platform::SetCurrentDialogs(nullptr);
  }
  std::filesystem::remove_all(folder);
  return status;
}
