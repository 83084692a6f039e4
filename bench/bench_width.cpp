// The automatic width on a 50 MB document: opening it with the automatic width on beside the
// same open with it off, and AdjustWidth alone on the text in the editor. (Word wrap, select all
// and copy are timed from outside the program by bench_window.)
//
// Run with QT_QPA_PLATFORM=offscreen (the default when it is not set).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "app/km_main.h"
#include "bench/bench_support.h"
#include "platform/memo.h"

namespace {

constexpr std::size_t kBytes = 50'000'000;
constexpr int kRuns = 5;
constexpr double kMaxAutoWidthRatio = 1.1;

using bench_support::Clock;
using bench_support::NewShownForm;
using bench_support::Settle;

std::string g_path;
bench_support::Timings g_seconds;

// Lines of 55 to 80 bytes, Hebrew and English words, and one line in a thousand of 100: most
// lines are wider than the editor, so every line's bound is a candidate for the widest.
std::string MakeDocument() {
  std::mt19937 random(1255);
  auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  std::string text;
  text.reserve(kBytes + 200);
  for (int n = 0; text.size() < kBytes; ++n) {
    const std::size_t length = n % 1000 == 999 ? 100 : static_cast<std::size_t>(pick(55, 80));
    const std::size_t begin = text.size();
    while (text.size() - begin < length) {
      if (text.size() > begin) text += ' ';
      const bool hebrew = pick(0, 1) == 1;
      for (int i = pick(2, 7); i > 0 && text.size() - begin < length; --i)
        text += hebrew ? static_cast<char>(pick(0xE0, 0xFA)) : static_cast<char>(pick('a', 'z'));
    }
    text += "\r\n";
  }
  return text;
}

// Until the editor has been painted again.
void Shown(platform::Memo& memo) {
  Settle();
  memo.RepaintTextArea();
}

void Record(benchmark::State& state, const std::string& name, Clock::time_point start) {
  g_seconds.Record(state, name, start);
}

void BenchOpen(benchmark::State& state, bool autoWidth) {
  for (auto _ : state) {
    auto form = NewShownForm();
    if (form->mnu_AutoWidth->isChecked() != autoWidth) form->mnu_AutoWidthClick();
    const auto start = Clock::now();
    form->OpenDocument(QString::fromStdString(g_path));
    Shown(*form->Memo1);
    Record(state, autoWidth ? "open-auto" : "open-plain", start);
    if (form->Memo1->TextLength() != static_cast<qsizetype>(std::filesystem::file_size(g_path)))
      state.SkipWithError("the editor does not hold the whole document");
    if (autoWidth && form->width() <= 517) state.SkipWithError("the window was not widened");
  }
}

// The automatic width alone, on the document in the editor, from the designed window width: any
// caller's AdjustWidth, which lays out every line again as the window widens (an open measures
// the file before the editor holds it).
void BenchAdjustWidth(benchmark::State& state) {
  auto form = NewShownForm();
  form->mnu_AutoWidthClick();  // off for the open
  form->OpenDocument(QString::fromStdString(g_path));
  Shown(*form->Memo1);
  for (auto _ : state) {
    form->resize(517, form->height());
    Shown(*form->Memo1);
    const auto start = Clock::now();
    form->AdjustWidth();
    Record(state, "adjust-width", start);
    if (form->width() <= 517) state.SkipWithError("the window was not widened");
  }
}

void PrintSummary() {
  const double plain = g_seconds.Median("open-plain");
  const double autoWidth = g_seconds.Median("open-auto");
  using bench_support::Verdict;
  std::printf("\nDocument: %.1f MB, lines of 55 to 100 bytes, Windows-1255 Hebrew and English\n",
              kBytes / 1e6);
  std::printf("Medians of %d runs:\n", kRuns);
  std::printf("  (a) open, automatic width off                 %8.3f s\n", plain);
  std::printf("  (b) open, automatic width on                  %8.3f s\n", autoWidth);
  if (plain > 0)
    std::printf("      (b)/(a)                                   %8.2f   target <= %.1f  %s\n",
                autoWidth / plain, kMaxAutoWidthRatio,
                Verdict(autoWidth / plain <= kMaxAutoWidthRatio));
  const double adjust = g_seconds.Median("adjust-width");
  std::printf("  AdjustWidth alone, the text in the editor     %8.3f s   %.2f of (a)\n", adjust,
              plain > 0 ? adjust / plain : 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!bench_support::InitialiseInterleaved(argc, argv)) return 1;

  const std::filesystem::path folder = bench_support::NewFolder("bench_width");
  g_path = (folder / "document.txt").string();
  if (!bench_support::WriteWhole(g_path, MakeDocument())) return 1;
  {
    bench_support::Application app(argc, argv);
    auto run = [](const char* name, auto fn, auto... extra) {
      bench_support::Repeated(benchmark::RegisterBenchmark(name, fn, extra...), kRuns);
    };
    run("Open/AutoWidthOff/50MB", BenchOpen, false);
    run("Open/AutoWidthOn/50MB", BenchOpen, true);
    run("AdjustWidth/50MB", BenchAdjustWidth);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
  }
  std::filesystem::remove_all(folder);
  return 0;
}
