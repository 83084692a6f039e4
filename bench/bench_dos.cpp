// DOS Hebrew in the editor: exporting a 20 MB document in the DOS form, beside a plain open of a
// Windows-1255 file of the same size in the same run. (Opening DOS Hebrew through the question
// and the conversion is timed from outside by bench_window.)
//
// Run with QT_QPA_PLATFORM=offscreen (the default when it is not set).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/km_main.h"
#include "bench/bench_support.h"
#include "bench/cnvrt_corpus.h"
#include "platform/dialogs.h"
#include "platform/memo.h"

namespace {

using bench_support::Clock;
using bench_support::NewShownForm;
using bench_support::Settle;

constexpr std::size_t kBytes = 20'000'000;
constexpr int kRuns = 7;
constexpr double kMaxExportRatio = 0.5;

// Answers the save dialog with a fixed path.
class Answering : public platform::QtDialogs {
 public:
  // main sets this before the benchmarks run; BenchExport also reads it to find the file it
  // checks.
  QString exportPath;
  // Returning true stands for an accepted dialog, so the export goes ahead within the timed loop
  // without waiting for a user.
  bool ExecuteFile(QWidget*, platform::FileDialog& dialog) override {
    dialog.fileName = exportPath;
    return true;
  }
};

Answering g_dialogs;
std::string g_windowsPath;
bench_support::Timings g_timings;

void BenchOpen(benchmark::State& state, const std::string* path, const char* name) {
  for (auto _ : state) {
    // Made before the clock is read, so that building and showing the window stays out of the
    // recorded time.
    auto form = NewShownForm();
    const auto start = Clock::now();
    form->OpenDocument(QString::fromStdString(*path));
    // Comes before Record, so the work it waits for counts as part of the opening.
    Settle();
    g_timings.Record(state, name, start);
    // A failed load would otherwise pass for a very fast one. Half the byte count, 10,000,000, is
    // a loose lower bound that leaves room for characters the editor does not count one for one.
    if (form->Memo1->TextLength() < static_cast<qsizetype>(kBytes) / 2) {
      state.SkipWithError("the document was not loaded");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}

void BenchExport(benchmark::State& state) {
  auto form = NewShownForm();
  // Opened once, outside the loop: the iterations all export the same loaded document.
  form->OpenDocument(QString::fromStdString(g_windowsPath));
  Settle();
  for (auto _ : state) {
    const auto start = Clock::now();
    form->mnu_SaveAsciiClick();
    g_timings.Record(state, "export", start);
    // Checked after Record, so looking up the size adds nothing to the time.
    if (std::filesystem::file_size(g_dialogs.exportPath.toStdString()) < kBytes) {
      state.SkipWithError("the export is incomplete");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}

void WriteCorpus(const std::string& path, cnvrt_corpus::CodePage codePage) {
  const cnvrt_corpus::Corpus corpus = cnvrt_corpus::makeCorpus(codePage, kBytes, 60, 862);
  bench_support::WriteWhole(path, corpus.text);
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede the Application below, since Qt chooses its platform plugin when the application
  // object is built. A value set from outside is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!bench_support::InitialiseInterleaved(argc, argv)) return 1;

  const std::filesystem::path folder = bench_support::NewFolder("bench_dos");
  g_windowsPath = (folder / "windows.txt").string();
  WriteCorpus(g_windowsPath, cnvrt_corpus::CodePage::Windows1255);
  g_dialogs.exportPath = QString::fromStdString((folder / "export.asc").string());

  {
    // The block ends the application before the folder with its files is removed.
    bench_support::Application app(argc, argv);
    platform::SetCurrentDialogs(&g_dialogs);
    auto timed = [](benchmark::internal::Benchmark* b) { bench_support::Repeated(b, kRuns); };
    // The address is handed over here, but the path is read only when the benchmark runs.
    timed(benchmark::RegisterBenchmark("PlainOpen/20MB", BenchOpen, &g_windowsPath, "plain"));
    timed(benchmark::RegisterBenchmark("ExportDos/20MB", BenchExport));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Taken out again while the application still exists.
    platform::SetCurrentDialogs(nullptr);
  }
  std::filesystem::remove_all(folder);

  const double plain = g_timings.Median("plain");
  const double exported = g_timings.Median("export");
  using bench_support::Verdict;
  std::printf("\n20 MB documents, medians of %d runs\n", kRuns);
  std::printf("  plain open (Windows-1255)            %7.3f s\n", plain);
  // Export time over open time, so lower is better: 0.18 s beside 0.40 s gives 0.45, within the
  // 0.5 allowed.
  std::printf("  export in the DOS form               %7.3f s   ratio %.2f  target <= %.1f  %s\n",
              exported, exported / plain, kMaxExportRatio,
              Verdict(exported / plain <= kMaxExportRatio));
  return 0;
}
