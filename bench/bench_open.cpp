// Opening a 50 MB Windows-1255 document as the command line does, beside a bare QPlainTextEdit
// taking the same text already decoded, and beside one set up as Memo1 (no wrapping, scroll
// bars always on: a bare one with scroll bars "as needed" lays out the whole document on its
// first paint); the editor's Text() of the loaded document; and the peak memory of the opens,
// each measured in a fresh child process (this program re-run with --peak-child) so that
// nothing of this process's own allocations is counted.
//
// Run with QT_QPA_PLATFORM=offscreen (the default when it is not set).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <QPlainTextEdit>

#include "app/km_main.h"
#include "bench/bench_support.h"
#include "platform/memo.h"
#include "platform/textcodec.h"
#include "platform/textfile.h"

namespace {

using bench_support::Clock;
using bench_support::Settle;

constexpr std::size_t kDocumentBytes = 50'000'000;
constexpr std::size_t kLineLength = 60;
constexpr std::uint32_t kSeed = 1255;
constexpr int kOpenRuns = 7;
constexpr int kTextRuns = 10;

// Targets.
constexpr double kMaxOpenRatio = 1.2;
constexpr double kMaxTextSeconds = 0.25;
constexpr double kMaxPeakPerByte = 10.0;

// ---------------------------------------------------------------------------------------------
// The document

// Lines of exactly kLineLength bytes, Hebrew (0xE0..0xFA) and English words mixed, each line
// ended by CR LF, until the text holds at least kDocumentBytes.
std::string makeDocument() {
  std::mt19937 random(kSeed);
  auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  std::string text;
  text.reserve(kDocumentBytes + kLineLength + 2);
  std::string line;
  while (text.size() < kDocumentBytes) {
    line.clear();
    while (line.size() < kLineLength) {
      if (!line.empty()) line += ' ';
      const std::size_t room = kLineLength - line.size();
      // The last word fills the line exactly.
      const std::size_t length = room <= 8 ? room : static_cast<std::size_t>(pick(2, 7));
      const bool hebrew = pick(0, 1) == 1;
      for (std::size_t i = 0; i < length; ++i)
        line += hebrew ? static_cast<char>(pick(0xE0, 0xFA)) : static_cast<char>(pick('a', 'z'));
    }
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string g_documentPath;

// ---------------------------------------------------------------------------------------------
// The work measured, shared by the timed runs and the peak-memory children

QSize g_editorSize;  // Memo1's size in a shown main window

// The main window as this benchmark has always measured it: without the secondary windows.
std::unique_ptr<Tmainform> newShownForm() {
  return bench_support::NewShownForm(/*secondaryWindows=*/false);
}

// A bare QPlainTextEdit, or one set up as Memo1 is (no wrapping, both scroll bars always on).
std::unique_ptr<QPlainTextEdit> newShownEdit(QSize size, bool likeMemo) {
  auto edit = std::make_unique<QPlainTextEdit>();
  if (likeMemo) {
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  }
  edit->resize(size);
  edit->show();
  Settle();
  return edit;
}

// What the command line does with a file name, until the document has been painted.
void openInForm(Tmainform& form, const QString& path) {
  form.OpenDocument(path);
  Settle();
}

void setInEdit(QPlainTextEdit& edit, const QString& text) {
  edit.setPlainText(text);
  Settle();
}

QString decodedDocument() {
  return platform::DecodeText(
      platform::ReadFile(QString::fromStdString(g_documentPath), platform::Memo::kCapacity));
}

// ---------------------------------------------------------------------------------------------
// Timed runs

bench_support::Timings g_timings;

void benchOpenDocument(benchmark::State& state) {
  const QString path = QString::fromStdString(g_documentPath);
  for (auto _ : state) {
    auto form = newShownForm();
    const auto start = Clock::now();
    openInForm(*form, path);
    g_timings.Record(state, "open", start);
    if (form->Memo1->TextLength() !=
        static_cast<qsizetype>(std::filesystem::file_size(g_documentPath))) {
      state.SkipWithError("the editor does not hold the whole document");
      return;
    }
    form.reset();
    Settle();
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(g_documentPath)));
}

void benchPlainTextEdit(benchmark::State& state, bool likeMemo, const char* name) {
  const QString text = decodedDocument();
  for (auto _ : state) {
    auto edit = newShownEdit(g_editorSize, likeMemo);
    const auto start = Clock::now();
    setInEdit(*edit, text);
    g_timings.Record(state, name, start);
    edit.reset();
    Settle();
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(g_documentPath)));
}

void benchText(benchmark::State& state) {
  auto form = newShownForm();
  openInForm(*form, QString::fromStdString(g_documentPath));
  const std::string expected = bench_support::ReadWhole(g_documentPath);
  for (auto _ : state) {
    const auto start = Clock::now();
    const QByteArray text = form->Memo1->Text();
    g_timings.Record(state, "text", start);
    benchmark::DoNotOptimize(text.constData());
    if (text.size() != static_cast<qsizetype>(expected.size()) ||
        std::memcmp(text.constData(), expected.data(), expected.size()) != 0) {
      state.SkipWithError("Text() differs from the file that was opened");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(expected.size()));
}

// ---------------------------------------------------------------------------------------------
// Peak memory: one child process per kind of work

// In the child: set up as the program does, do the work once, exit. The exit code tells the
// parent whether the work was done.
int runPeakChild(int argc, char** argv, const std::string& kind, const std::string& path) {
  bench_support::Application app(argc, argv);
  g_documentPath = path;
  if (kind == "form-idle" || kind == "form-open") {
    auto form = newShownForm();
    if (kind == "form-open") {
      openInForm(*form, QString::fromStdString(path));
      if (form->Memo1->TextLength() != static_cast<qsizetype>(std::filesystem::file_size(path)))
        return 2;
    }
    return 0;
  }
  if (kind == "edit-idle" || kind == "edit-set" || kind == "edit-set-like-memo") {
    const QSize size(std::atoi(argv[4]), std::atoi(argv[5]));
    auto edit = newShownEdit(size, kind == "edit-set-like-memo");
    if (kind != "edit-idle") setInEdit(*edit, decodedDocument());
    return 0;
  }
  return 3;
}

// Peak resident set of one child, in bytes; 0 when it failed.
std::int64_t childPeak(const char* kind) {
  const bench_support::ChildRun run = bench_support::RunChild(
      {std::filesystem::read_symlink("/proc/self/exe").string(), "--peak-child", kind,
       g_documentPath, std::to_string(g_editorSize.width()),
       std::to_string(g_editorSize.height())});
  if (!run.succeeded) {
    std::fprintf(stderr, "peak-memory child '%s' failed (status %d)\n", kind, run.status);
    return 0;
  }
  return run.peakBytes;
}

std::map<std::string, std::int64_t> measurePeaks() {
  std::map<std::string, std::int64_t> peaks;
  for (const char* kind : {"form-idle", "form-open", "edit-idle", "edit-set", "edit-set-like-memo"})
    peaks[kind] = childPeak(kind);
  return peaks;
}

// ---------------------------------------------------------------------------------------------

void printSummary(std::map<std::string, std::int64_t>& peaks, double fileBytes) {
  const double open = g_timings.Median("open");
  const double plain = g_timings.Median("plain");
  const double plainLikeMemo = g_timings.Median("plain-like-memo");
  const double text = g_timings.Median("text");
  using bench_support::Verdict;

  std::printf("\nDocument: %.1f MB, %zu-byte lines, Windows-1255 Hebrew and English, CR LF\n",
              fileBytes / 1e6, kLineLength);
  std::printf("Medians of %d runs (Text(): %d):\n", kOpenRuns, kTextRuns);
  std::printf("  (a)  Tmainform::OpenDocument + paint             %8.3f s\n", open);
  std::printf("  (b)  QPlainTextEdit::setPlainText + paint        %8.3f s\n", plain);
  std::printf("  (b') the same set up as Memo1                   %8.3f s\n", plainLikeMemo);
  if (plain > 0)
    std::printf("  (a)/(b)                                         %8.2f    target <= %.1f   %s\n",
                open / plain, kMaxOpenRatio, Verdict(open / plain <= kMaxOpenRatio));
  if (plainLikeMemo > 0)
    std::printf("  (a)/(b')                                        %8.2f\n", open / plainLikeMemo);
  std::printf("  (c)  Memo1->Text()                               %8.3f s  target <= %.2f s %s\n",
              text, kMaxTextSeconds, Verdict(text <= kMaxTextSeconds));

  std::printf("Peak resident memory per byte of file (whole process; above the idle window):\n");
  auto row = [&](const char* name, const char* kind, const char* idleKind, bool target) {
    const std::int64_t peak = peaks[kind];
    const std::int64_t idle = peaks[idleKind];
    if (peak <= 0 || idle <= 0) {
      std::printf("  %-44s n/a\n", name);
      return;
    }
    const double perByte = peak / fileBytes;
    std::printf("  %-44s %6.2f  (%.0f MB; idle %.0f MB; %.2f above idle)", name, perByte,
                peak / 1e6, idle / 1e6, (peak - idle) / fileBytes);
    if (target)
      std::printf("  target <= %.0f  %s", kMaxPeakPerByte, Verdict(perByte <= kMaxPeakPerByte));
    std::printf("\n");
  };
  row("(a)  main window, OpenDocument", "form-open", "form-idle", true);
  row("(b)  bare QPlainTextEdit, setPlainText", "edit-set", "edit-idle", false);
  row("(b') the same set up as Memo1", "edit-set-like-memo", "edit-idle", false);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc >= 6 && std::strcmp(argv[1], "--peak-child") == 0)
    return runPeakChild(argc, argv, argv[2], argv[3]);

  if (!bench_support::InitialiseInterleaved(argc, argv)) return 1;

  // The document, written once into a private temporary folder.
  const std::filesystem::path folder = bench_support::NewFolder("bench_open");
  g_documentPath = (folder / "document.txt").string();
  if (!bench_support::WriteWhole(g_documentPath, makeDocument())) {
    std::fprintf(stderr, "cannot write %s\n", g_documentPath.c_str());
    std::filesystem::remove_all(folder);
    return 1;
  }
  const double fileBytes = static_cast<double>(std::filesystem::file_size(g_documentPath));

  int status = 0;
  {
    bench_support::Application app(argc, argv);
    {
      auto form = newShownForm();
      g_editorSize = form->Memo1->size();
    }

    auto peaks = measurePeaks();

    bench_support::Repeated(benchmark::RegisterBenchmark("OpenDocument/50MB", benchOpenDocument),
                            kOpenRuns);
    bench_support::Repeated(benchmark::RegisterBenchmark("QPlainTextEdit_setPlainText/50MB",
                                                         benchPlainTextEdit, false, "plain"),
                            kOpenRuns);
    bench_support::Repeated(
        benchmark::RegisterBenchmark("QPlainTextEdit_setPlainText_likeMemo1/50MB",
                                     benchPlainTextEdit, true, "plain-like-memo"),
        kOpenRuns);
    benchmark::RegisterBenchmark("Memo_Text/50MB", benchText)
        ->UseManualTime()
        ->Iterations(kTextRuns)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary(peaks, fileBytes);
    status =
        std::all_of(peaks.begin(), peaks.end(), [](const auto& p) { return p.second > 0; }) ? 0 : 1;
  }
  std::filesystem::remove_all(folder);
  return status;
}
