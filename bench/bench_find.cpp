// Search in the editor, each figure beside a plain baseline and a standard tool on the same
// input in the same run:
//  - Replace all of 100,000 matches in a 10 MB Windows-1255 document (Hebrew and English words),
//    from the press of the button until the editor has painted the result; beside a plain open
//    of a document of the same size and beside `sed` doing the same replacement on the file.
//  - Find next (F3) in a 50 MB document: the match 1 KB after the caret, and the match at the
//    very end with the caret at the top; beside `grep -F` finding it in the file. Also the first
//    F3 after a change, which must find the editor's bytes already current.
//
// Run with QT_QPA_PLATFORM=offscreen (the default when it is not set).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QPushButton>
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

constexpr std::size_t kReplaceBytes = 10'000'000;
constexpr std::size_t kMatches = 100'000;
constexpr std::size_t kFindBytes = 50'000'000;
constexpr std::size_t kNear = 1024;
constexpr int kRuns = 7;
constexpr int kFindRuns = 15;
// Targets.
constexpr double kMaxReplaceRatio = 1.5;
constexpr double kMaxNearSeconds = 0.010;
constexpr double kMaxEndSeconds = 0.15;

// Occurs nowhere in the corpus (its words are letters or digits, never both).
const std::string kToken = "x7q";
const std::string kReplacement = "replaced";

bench_support::Timings g_timings;
std::string g_replacePath, g_replacedBySed, g_findPath, g_folder;

// The offscreen platform warns about window hints it cannot honour; nothing to see.
QtMessageHandler g_previousHandler = nullptr;
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("propagateSizeHints"))) return;
  if (g_previousHandler) g_previousHandler(type, context, message);
}

// Runs a tool with its output to `output`; the seconds from spawn to exit, or -1 on failure.
double RunTool(std::vector<std::string> args, const std::string& output) {
  const bench_support::ChildRun run = bench_support::RunChild(std::move(args), output);
  return run.succeeded ? run.seconds : -1;
}

// ---------------------------------------------------------------------------------------------
// Replace all

// Lines of 100 bytes: 94 of Hebrew and English words, then " x7q" and CR LF.
std::string ReplaceDocument() {
  const cnvrt_corpus::Corpus corpus =
      cnvrt_corpus::makeCorpus(cnvrt_corpus::CodePage::Windows1255, kMatches * 96, 94, 1255);
  std::string text;
  text.reserve(kReplaceBytes);
  for (std::size_t i = 0; i < kMatches; ++i) {
    text += corpus.lines[i];
    text += ' ' + kToken + "\r\n";
  }
  return text;
}

void BenchPlainOpen(benchmark::State& state) {
  for (auto _ : state) {
    auto form = NewShownForm();
    const auto start = Clock::now();
    form->OpenDocument(QString::fromStdString(g_replacePath));
    Settle();
    g_timings.Record(state, "open", start);
    if (form->Memo1->TextLength() != static_cast<qsizetype>(kReplaceBytes)) {
      state.SkipWithError("the document was not loaded");
      return;
    }
  }
}

void BenchReplaceAll(benchmark::State& state) {
  const std::string expected = bench_support::ReadWhole(g_replacedBySed);
  for (auto _ : state) {
    auto form = NewShownForm();
    form->OpenDocument(QString::fromStdString(g_replacePath));
    Settle();
    form->dlg_Replace->SetFindText(QByteArray::fromStdString(kToken));
    form->dlg_Replace->SetReplaceText(QByteArray::fromStdString(kReplacement));
    const auto start = Clock::now();
    form->dlg_Replace->ReplaceAllButton->click();
    Settle();
    g_timings.Record(state, "replace", start);
    if (form->Memo1->Text().toStdString() != expected) {
      state.SkipWithError("the editor's text differs from sed's");
      return;
    }
  }
}

void BenchSed(benchmark::State& state) {
  for (auto _ : state) {
    const double s =
        RunTool({"sed", "s/" + kToken + "/" + kReplacement + "/g", g_replacePath}, g_replacedBySed);
    if (s < 0) {
      state.SkipWithError("sed failed");
      return;
    }
    g_timings.Record(state, "sed", s);
  }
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
  const double open = g_timings.Median("open");
  const double replace = g_timings.Median("replace");
  const double sed = g_timings.Median("sed");
  std::printf("\nReplace all, %zu matches in a %.0f MB document, medians of %d runs\n", kMatches,
              kReplaceBytes / 1e6, kRuns);
  std::printf("  plain open of the document           %7.3f s\n", open);
  std::printf("  sed on the file                      %7.3f s\n", sed);
  std::printf(
      "  Replace all until painted            %7.3f s   %.2f x open  target <= %.1f  %s;"
      "  %.2f x sed\n",
      replace, replace / open, kMaxReplaceRatio, Verdict(replace / open <= kMaxReplaceRatio),
      replace / sed);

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
  g_replacePath = (folder / "replace.txt").string();
  g_replacedBySed = (folder / "replaced-by-sed.txt").string();
  g_findPath = (folder / "find.txt").string();
  bench_support::WriteWhole(g_replacePath, ReplaceDocument());
  {
    std::string text =
        cnvrt_corpus::makeCorpus(cnvrt_corpus::CodePage::Windows1255, kFindBytes, 60, 1255).text;
    bench_support::WriteWhole(g_findPath, text + kToken);
  }

  int status = 0;
  {
    g_previousHandler = qInstallMessageHandler(QuietHandler);
    bench_support::Application app(argc, argv);
    // sed first: its output is what Replace all must give.
    if (RunTool({"sed", "s/" + kToken + "/" + kReplacement + "/g", g_replacePath},
                g_replacedBySed) < 0) {
      std::fprintf(stderr, "sed failed\n");
      status = 1;
    } else {
      // Each repetition of an open or a replace all is one run; a find is run many times on one
      // loaded document.
      auto repeated = [](benchmark::internal::Benchmark* b) { bench_support::Repeated(b, kRuns); };
      auto iterated = [](benchmark::internal::Benchmark* b) {
        b->UseManualTime()->Iterations(kFindRuns)->Unit(benchmark::kMillisecond);
      };
      repeated(benchmark::RegisterBenchmark("PlainOpen/10MB", BenchPlainOpen));
      repeated(benchmark::RegisterBenchmark("ReplaceAll/10MB/100000", BenchReplaceAll));
      repeated(benchmark::RegisterBenchmark("sed/10MB/100000", BenchSed));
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
  }
  std::filesystem::remove_all(folder);
  return status;
}
