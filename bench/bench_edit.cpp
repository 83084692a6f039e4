// Editing and view on a 50 MB document: opening it with the automatic width on beside the same
// open with it off; word wrap switched on and off (F8) until the editor is painted again, beside
// the plain open; select all (Ctrl+A) and copy (Ctrl+C) with the clipboard and the X11 primary
// selection then holding the whole text, beside a bare QPlainTextEdit's own select all and copy
// of the same text.
//
// Runs in a private X server (Xvfb) so that the primary selection is real; without Xvfb it
// falls back to the offscreen platform, which has no primary selection.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>

#include "app/km_main.h"
#include "app/km_startup.h"
#include "bench/bench_support.h"
#include "platform/application.h"
#include "platform/memo.h"
#include "platform/textcodec.h"
#include "platform/textfile.h"

extern char** environ;

namespace {

constexpr std::size_t kBytes = 50'000'000;
constexpr int kRuns = 5;
constexpr double kMaxAutoWidthRatio = 1.1;
constexpr double kMaxSelectSeconds = 0.5;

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

void Shown(QPlainTextEdit& edit) {
  Settle();
  edit.viewport()->repaint();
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

void BenchWrap(benchmark::State& state) {
  auto form = NewShownForm();
  form->mnu_AutoWidthClick();  // off: the window keeps its size, wrap stays off
  form->OpenDocument(QString::fromStdString(g_path));
  Shown(*form->Memo1);
  for (auto _ : state) {
    for (const bool on : {true, false}) {
      const auto start = Clock::now();
      form->mnu_Wrap->trigger();
      Shown(*form->Memo1);
      Record(state, on ? "wrap-on" : "wrap-off", start);
      if (form->Memo1->WordWrap() != on) state.SkipWithError("word wrap did not switch");
    }
  }
}

qsizetype ExpectedChars(const platform::Memo& memo) {
  return memo.TextLength() - memo.LineOfOffset(int(memo.TextLength()));  // CR LF is one '\n'
}

void BenchSelectCopy(benchmark::State& state) {
  auto form = NewShownForm();
  form->OpenDocument(QString::fromStdString(g_path));
  Shown(*form->Memo1);
  QClipboard* clipboard = QGuiApplication::clipboard();
  for (auto _ : state) {
    form->Memo1->SetSelection(0, 0);
    clipboard->clear();
    Settle();
    auto start = Clock::now();
    form->mnu_SellectAll->trigger();
    Shown(*form->Memo1);
    Record(state, "select-all", start);
    start = Clock::now();
    form->mnu_Copy->trigger();
    Settle();
    Record(state, "copy", start);
    const qsizetype chars = ExpectedChars(*form->Memo1);
    if (clipboard->text().size() != chars)
      state.SkipWithError("the clipboard does not hold the whole text");
    if (clipboard->supportsSelection() && clipboard->text(QClipboard::Selection).size() != chars)
      state.SkipWithError("the primary selection does not hold the whole text");
  }
}

void BenchBareSelectCopy(benchmark::State& state) {
  QPlainTextEdit edit;
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  edit.resize(500, 250);
  edit.show();
  edit.setPlainText(platform::DecodeText(
      platform::ReadFile(QString::fromStdString(g_path), platform::Memo::kCapacity)));
  Shown(edit);
  for (auto _ : state) {
    edit.moveCursor(QTextCursor::Start);
    QGuiApplication::clipboard()->clear();
    Settle();
    auto start = Clock::now();
    edit.selectAll();
    Shown(edit);
    Record(state, "bare-select-all", start);
    start = Clock::now();
    edit.copy();
    Settle();
    Record(state, "bare-copy", start);
  }
}

// ---------------------------------------------------------------------------------------------
// A private X server

pid_t g_xvfb = 0;

bool StartXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args = {"Xvfb",     "-displayfd", fd,  "-nolisten",   "tcp",
                                   "-noreset", "-screen",    "0", "1280x1024x24"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const bool started = posix_spawnp(&g_xvfb, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string number;
  char c = 0;
  while (started && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!started || number.empty()) return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  return true;
}

void StopXvfb() {
  if (g_xvfb <= 0) return;
  kill(g_xvfb, SIGTERM);
  waitpid(g_xvfb, nullptr, 0);
}

void PrintSummary(bool x11) {
  const double plain = g_seconds.Median("open-plain");
  const double autoWidth = g_seconds.Median("open-auto");
  auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  std::printf("\nDocument: %.1f MB, lines of 55 to 100 bytes, Windows-1255 Hebrew and English\n",
              kBytes / 1e6);
  std::printf("Medians of %d runs, %s:\n", kRuns,
              x11 ? "X11 (Xvfb), primary selection real" : "offscreen, no primary selection");
  std::printf("  (a) open, automatic width off                 %8.3f s\n", plain);
  std::printf("  (b) open, automatic width on                  %8.3f s\n", autoWidth);
  if (plain > 0)
    std::printf("      (b)/(a)                                   %8.2f   target <= %.1f  %s\n",
                autoWidth / plain, kMaxAutoWidthRatio,
                verdict(autoWidth / plain <= kMaxAutoWidthRatio));
  const double adjust = g_seconds.Median("adjust-width");
  std::printf("  AdjustWidth alone, the text in the editor     %8.3f s   %.2f of (a)\n", adjust,
              plain > 0 ? adjust / plain : 0);
  for (const char* name : {"wrap-on", "wrap-off"}) {
    const double s = g_seconds.Median(name);
    std::printf("  F8 %-8s until painted                   %8.3f s   %.2f of (a)\n", name, s,
                plain > 0 ? s / plain : 0);
  }
  const double select = g_seconds.Median("select-all"), copy = g_seconds.Median("copy");
  const double bareSelect = g_seconds.Median("bare-select-all");
  const double bareCopy = g_seconds.Median("bare-copy");
  std::printf("  Ctrl+A select all                             %8.3f s   target <= %.1f s %s\n",
              select, kMaxSelectSeconds, verdict(select <= kMaxSelectSeconds));
  std::printf("  Ctrl+C copy                                   %8.3f s   target <= %.1f s %s\n",
              copy, kMaxSelectSeconds, verdict(copy <= kMaxSelectSeconds));
  std::printf(
      "  bare QPlainTextEdit selectAll / copy          %8.3f s / %.3f s  (its select all\n"
      "      hands nothing to the primary selection)\n",
      bareSelect, bareCopy);
  if (bareSelect + bareCopy > 0)
    std::printf("  select all + copy, ratio to the bare widget's %8.2f\n",
                (select + copy) / (bareSelect + bareCopy));
}

}  // namespace

int main(int argc, char** argv) {
  const bool x11 = StartXvfb();
  if (!x11) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  if (!bench_support::InitialiseInterleaved(argc, argv)) return 1;

  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_edit_XXXXXX";
  if (!mkdtemp(folder.data())) return 1;
  g_path = folder + "/document.txt";
  if (!bench_support::WriteWhole(g_path, MakeDocument())) return 1;
  {
    bench_support::Application app(argc, argv);
    auto run = [](const char* name, auto fn, auto... extra) {
      bench_support::Repeated(benchmark::RegisterBenchmark(name, fn, extra...), kRuns);
    };
    run("Open/AutoWidthOff/50MB", BenchOpen, false);
    run("Open/AutoWidthOn/50MB", BenchOpen, true);
    run("AdjustWidth/50MB", BenchAdjustWidth);
    run("WrapOnOff/50MB", BenchWrap);
    run("SelectAllCopy/50MB", BenchSelectCopy);
    run("BareQPlainTextEdit_SelectAllCopy/50MB", BenchBareSelectCopy);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary(x11);
  }
  std::filesystem::remove_all(folder);
  StopXvfb();
  return 0;
}
