// Find next (F3) in a 50 MB document, inside the program: the match 1 KB after the caret, and
// the match at the very end with the caret at the top, beside `grep -F` finding it in the file in
// the same run; also the first F3 after a change, which must find the editor's bytes already
// current. (Replace all and F3 as a person waits for them are timed from outside by
// bench_window, beside sed and a replace in memory.)
//
// Run with QT_QPA_PLATFORM=offscreen (the default when it is not set).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QToolButton>

#include "app/km_main.h"
#include "bench/bench_support.h"
#include "bench/cnvrt_corpus.h"
#include "platform/finddialog.h"
#include "platform/memo.h"

namespace {

using bench_support::Clock;
using bench_support::NewShownForm;
using bench_support::Settle;
using bench_support::Verdict;

constexpr std::size_t kFindBytes = 50'000'000;
constexpr std::size_t kNear = 1024;
constexpr int kFindRuns = 15;
// Targets.
constexpr double kMaxNearSeconds = 0.010;
constexpr double kMaxEndSeconds = 0.15;

// Occurs nowhere in the corpus (its words are letters or digits, never both).
const std::string kToken = "x7q";

bench_support::Timings g_timings;
std::string g_findPath, g_folder;

// Runs a tool with its output to `output`; the seconds from spawn to exit, or -1 on failure.
double RunTool(std::vector<std::string> args, const std::string& output) {
  const bench_support::ChildRun run = bench_support::RunChild(std::move(args), output);
  return run.succeeded ? run.seconds : -1;
}

// ---------------------------------------------------------------------------------------------
// Find next

struct FindCase {
  const char* name;
  bool nearCaret;
  bool afterChange;
};

void BenchFindNext(benchmark::State& state, FindCase c) {
  auto form = NewShownForm();
  form->OpenDocument(QString::fromStdString(g_findPath));
  Settle();
  platform::Memo* memo = form->Memo1;
  const int length = static_cast<int>(memo->TextLength());
  const int match = length - static_cast<int>(kToken.size());
  const int caret = c.nearCaret ? match - static_cast<int>(kNear) : 0;
  form->dlg_Find->SetFindText(QByteArray::fromStdString(kToken));
  if (!c.afterChange) form->tb_Next->click();  // the editor's bytes, copied once
  for (auto _ : state) {
    memo->SetSelection(caret, 0);
    if (c.afterChange) {
      memo->ReplaceSelection("a", true);  // a change: the editor's bytes are copied afresh
      memo->Undo();
      memo->SetSelection(caret, 0);
    }
    Settle();
    const auto start = Clock::now();
    form->tb_Next->click();
    Settle();
    g_timings.Record(state, c.name, start);
    if (memo->SelStart() != match || memo->SelLength() != static_cast<int>(kToken.size())) {
      state.SkipWithError("F3 did not select the match");
      return;
    }
  }
}

void BenchGrep(benchmark::State& state) {
  for (auto _ : state) {
    const double s =
        RunTool({"grep", "-F", "-b", "-o", "-m1", kToken, g_findPath}, g_folder + "/grep.out");
    if (s < 0) {
      state.SkipWithError("grep failed");
      return;
    }
    g_timings.Record(state, "grep", s);
  }
}

void PrintSummary() {
  const double grep = g_timings.Median("grep");
  const double nearCaret = g_timings.Median("near");
  const double atEnd = g_timings.Median("end");
  const double changed = g_timings.Median("end-after-change");
  std::printf("\nFind next in a %.0f MB document, medians of %d runs\n", kFindBytes / 1e6,
              kFindRuns);
  std::printf("  grep -F on the file                  %7.4f s\n", grep);
  std::printf("  match 1 KB after the caret           %7.4f s   target <= %.3f s  %s\n", nearCaret,
              kMaxNearSeconds, Verdict(nearCaret <= kMaxNearSeconds));
  std::printf(
      "  match at the very end                %7.4f s   target <= %.2f s  %s;"
      "  %.2f x grep\n",
      atEnd, kMaxEndSeconds, Verdict(atEnd <= kMaxEndSeconds), atEnd / grep);
  std::printf("  the same, first F3 after a change    %7.4f s   target <= %.2f s  %s\n", changed,
              kMaxEndSeconds, Verdict(changed <= kMaxEndSeconds));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!bench_support::InitialiseInterleaved(argc, argv)) return 1;

  const std::filesystem::path folder = bench_support::NewFolder("bench_find");
  g_folder = folder.string();
  g_findPath = (folder / "find.txt").string();
  {
    std::string text =
        cnvrt_corpus::makeCorpus(cnvrt_corpus::CodePage::Windows1255, kFindBytes, 60, 1255).text;
    bench_support::WriteWhole(g_findPath, text + kToken);
  }

  {
    bench_support::Application app(argc, argv);
    // A find is run many times on one loaded document.
    auto iterated = [](benchmark::internal::Benchmark* b) {
      b->UseManualTime()->Iterations(kFindRuns)->Unit(benchmark::kMillisecond);
    };
    iterated(benchmark::RegisterBenchmark("FindNext/50MB/near", BenchFindNext,
                                          FindCase{"near", true, false}));
    iterated(benchmark::RegisterBenchmark("FindNext/50MB/end", BenchFindNext,
                                          FindCase{"end", false, false}));
    iterated(benchmark::RegisterBenchmark("FindNext/50MB/end/afterChange", BenchFindNext,
                                          FindCase{"end-after-change", false, true}));
    iterated(benchmark::RegisterBenchmark("grep/50MB", BenchGrep));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
  }
  std::filesystem::remove_all(folder);
  return 0;
}
