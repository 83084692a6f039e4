// Saving a 50 MB Windows-1255 document after an edit through the save command inside the program
// (the editor's text encoded and written, every byte flushed to the device before the rename),
// beside `cp` of the same file and an fsync of that one file (`sync FILE`), in the same run; and
// the two halves of the save alone (Memo1->Text(), platform::WriteFile). Ctrl+S as a person
// waits for it is timed from outside by bench_window. The file lives in TMPDIR (or /tmp): put
// that on a real disk for the flush to mean something.
//
// Run with QT_QPA_PLATFORM=offscreen (the default when it is not set).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <QKeyEvent>

#include "app/km_main.h"
#include "bench/bench_support.h"
#include "bench/cnvrt_corpus.h"
#include "platform/dialogs.h"
#include "platform/memo.h"
#include "platform/textfile.h"

namespace {

using bench_support::Clock;

constexpr std::size_t kBytes = 50'000'000;
constexpr int kRuns = 7;
constexpr double kMaxSaveRatio = 1.2;

// A save that fails shows a message: counted, so that a failed save is never a fast one.
class Counting : public platform::QtDialogs {
 public:
  int shown = 0;
  void ShowMessage(QWidget*, const QString&) override { ++shown; }
  platform::MsgResult MessageBox(QWidget*, const QString&, const QString&, platform::MsgIcon,
                                 platform::MsgButtons) override {
    ++shown;
    return platform::MsgResult::No;
  }
};

Counting g_dialogs;
std::string g_document, g_folder, g_savedPath, g_copyPath, g_writtenPath;
bench_support::Timings g_timings;
Tmainform* g_form = nullptr;

bool HoldsDocument(const std::string& path) { return bench_support::ReadWhole(path) == g_document; }

// Each measure starts with nothing of the benchmark's file system waiting to be written.
void Quiet() {
  const int fd = ::open(g_folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

void BenchSave(benchmark::State& state) {
  for (auto _ : state) {
    // After an edit, as a person saves: a letter typed at the top.
    g_form->Memo1->SetSelection(0, 0);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent key(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
      QApplication::sendEvent(g_form->Memo1, &key);
    }
    bench_support::Settle();
    g_document.insert(0, 1, 'a');
    Quiet();
    g_form->Memo1->SetModified(true);
    const auto start = Clock::now();
    g_form->mnu_FileSaveClick();
    g_timings.Record(state, "save", start);
    if (g_dialogs.shown != 0 || g_form->Memo1->Modified() || !HoldsDocument(g_savedPath)) {
      state.SkipWithError("the save failed or wrote other bytes");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_document.size()));
}

void BenchCopyFsync(benchmark::State& state) {
  const std::string script = "cp -- \"$0\" \"$1\" && sync -- \"$1\"";
  for (auto _ : state) {
    std::filesystem::remove(g_copyPath);
    Quiet();
    const bench_support::ChildRun run =
        bench_support::RunChild({"sh", "-c", script, g_savedPath, g_copyPath});
    if (!run.succeeded) {
      state.SkipWithError("cp + fsync failed");
      return;
    }
    g_timings.Record(state, "cp+fsync", run.seconds);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_document.size()));
}

void BenchText(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    const QByteArray text = g_form->Memo1->Text();
    g_timings.Record(state, "text", start);
    benchmark::DoNotOptimize(text.constData());
  }
}

void BenchWriteFile(benchmark::State& state) {
  const QByteArray bytes = g_form->Memo1->Text();
  const QString path = QString::fromStdString(g_writtenPath);  // not the form's file
  for (auto _ : state) {
    Quiet();
    const auto start = Clock::now();
    platform::WriteFile(path, bytes);
    g_timings.Record(state, "write", start);
  }
}

// False when a measure did not run through.
bool PrintSummary() {
  const double save = g_timings.Median("save");
  const double copy = g_timings.Median("cp+fsync");
  if (g_timings.Runs("save") != kRuns || g_timings.Runs("cp+fsync") != kRuns) {
    std::printf("\nA measure failed: no figures.\n");
    return false;
  }
  std::printf("\nDocument: %.1f MB, 60-byte lines, Windows-1255 Hebrew and English, CR LF\n",
              static_cast<double>(g_document.size()) / 1e6);
  std::printf("Medians of %d runs:\n", kRuns);
  std::printf("  (a) Ctrl+S: Text() + WriteFile, flushed    %8.3f s\n", save);
  std::printf("        Memo1->Text() alone                  %8.3f s\n", g_timings.Median("text"));
  std::printf("        platform::WriteFile alone            %8.3f s\n", g_timings.Median("write"));
  std::printf("  (b) cp + fsync of the same file            %8.3f s\n", copy);
  if (copy > 0)
    std::printf("  (a)/(b)                                    %8.2f    target <= %.1f   %s\n",
                save / copy, kMaxSaveRatio, bench_support::Verdict(save / copy <= kMaxSaveRatio));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!bench_support::InitialiseInterleaved(argc, argv)) return 1;

  const std::filesystem::path folder = bench_support::NewFolder("bench_save");
  g_folder = folder.string();
  g_savedPath = (folder / "document.txt").string();
  g_copyPath = (folder / "copy.txt").string();
  g_writtenPath = (folder / "written.txt").string();
  g_document = cnvrt_corpus::makeCorpus(cnvrt_corpus::CodePage::Windows1255, kBytes, 60, 1255).text;
  bench_support::WriteWhole(g_savedPath, g_document);

  int status = 1;
  {
    bench_support::Application app(argc, argv);
    platform::SetCurrentDialogs(&g_dialogs);
    auto form = bench_support::NewShownForm(/*secondaryWindows=*/false);
    form->OpenDocument(QString::fromStdString(g_savedPath));
    bench_support::Settle();
    g_form = form.get();
    if (form->Memo1->TextLength() == static_cast<qsizetype>(g_document.size())) {
      auto timed = [](benchmark::internal::Benchmark* b) { bench_support::Repeated(b, kRuns); };
      timed(benchmark::RegisterBenchmark("Save/50MB", BenchSave));
      timed(benchmark::RegisterBenchmark("CpFsync/50MB", BenchCopyFsync));
      timed(benchmark::RegisterBenchmark("MemoText/50MB", BenchText));
      timed(benchmark::RegisterBenchmark("WriteFile/50MB", BenchWriteFile));
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      status = PrintSummary() ? 0 : 1;
    } else {
      std::fprintf(stderr, "the editor does not hold the whole document\n");
    }
  }
  std::filesystem::remove_all(folder);
  return status;
}
