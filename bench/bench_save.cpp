// Saving a 50 MB Windows-1255 document with Ctrl+S (the editor's text encoded and written, every
// byte flushed to the device before the rename), beside `cp` of the same file followed by `sync`,
// in the same run; and the two halves of the save alone (Memo1->Text(), platform::WriteFile).
// The file lives in TMPDIR (or /tmp): put that on a real disk for the flush to mean something.
//
// Run with QT_QPA_PLATFORM=offscreen (the default when it is not set).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "app/km_main.h"
#include "app/km_startup.h"
#include "bench/cnvrt_corpus.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/memo.h"
#include "platform/textfile.h"

extern char** environ;

namespace {

constexpr std::size_t kBytes = 50'000'000;
constexpr int kRuns = 7;
constexpr double kMaxSaveRatio = 2.0;

using Clock = std::chrono::steady_clock;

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
std::string g_document, g_savedPath, g_copyPath, g_writtenPath;
std::map<std::string, std::vector<double>> g_seconds;
Tmainform* g_form = nullptr;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Record(benchmark::State& state, const char* name, Clock::time_point start) {
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  state.SetIterationTime(s);
  g_seconds[name].push_back(s);
}

bool HoldsDocument(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes == g_document;
}

// Each measure starts with nothing waiting to be written.
void Quiet() { ::sync(); }

void BenchSave(benchmark::State& state) {
  for (auto _ : state) {
    Quiet();
    g_form->Memo1->SetModified(true);
    const auto start = Clock::now();
    g_form->mnu_FileSaveClick();
    Record(state, "save", start);
    if (g_dialogs.shown != 0 || g_form->Memo1->Modified() || !HoldsDocument(g_savedPath)) {
      state.SkipWithError("the save failed or wrote other bytes");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_document.size()));
}

void BenchCopySync(benchmark::State& state) {
  std::string script = "cp -- \"$0\" \"$1\" && sync";
  std::vector<std::string> args = {"sh", "-c", script, g_savedPath, g_copyPath};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    std::filesystem::remove(g_copyPath);
    Quiet();
    const auto start = Clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("cp + sync failed");
      return;
    }
    Record(state, "cp+sync", start);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_document.size()));
}

void BenchText(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    const QByteArray text = g_form->Memo1->Text();
    Record(state, "text", start);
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
    Record(state, "write", start);
  }
}

// False when a measure did not run through.
bool PrintSummary() {
  const double save = Median(g_seconds["save"]);
  const double copy = Median(g_seconds["cp+sync"]);
  if (g_seconds["save"].size() != kRuns || g_seconds["cp+sync"].size() != kRuns) {
    std::printf("\nA measure failed: no figures.\n");
    return false;
  }
  std::printf("\nDocument: %.1f MB, 60-byte lines, Windows-1255 Hebrew and English, CR LF\n",
              static_cast<double>(g_document.size()) / 1e6);
  std::printf("Medians of %d runs:\n", kRuns);
  std::printf("  (a) Ctrl+S: Text() + WriteFile, flushed    %8.3f s\n", save);
  std::printf("        Memo1->Text() alone                  %8.3f s\n", Median(g_seconds["text"]));
  std::printf("        platform::WriteFile alone            %8.3f s\n", Median(g_seconds["write"]));
  std::printf("  (b) cp + sync of the same file             %8.3f s\n", copy);
  if (copy > 0)
    std::printf("  (a)/(b)                                    %8.2f    target <= %.1f   %s\n",
                save / copy, kMaxSaveRatio, save / copy <= kMaxSaveRatio ? "met" : "MISSED");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The machine's load drifts: the repetitions are interleaved so that it falls on all alike.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int benchArgc = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&benchArgc, args.data());
  if (benchmark::ReportUnrecognizedArguments(benchArgc, args.data())) return 1;

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench_save_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  g_savedPath = (folder / "document.txt").string();
  g_copyPath = (folder / "copy.txt").string();
  g_writtenPath = (folder / "written.txt").string();
  g_document = cnvrt_corpus::makeCorpus(cnvrt_corpus::CodePage::Windows1255, kBytes, 60, 1255).text;
  {
    std::ofstream out(g_savedPath, std::ios::binary);
    out.write(g_document.data(), static_cast<std::streamsize>(g_document.size()));
  }

  int status = 1;
  {
    QApplication app(argc, argv);
    InitResources();
    platform::SetUpApplication(app);
    platform::SetCurrentDialogs(&g_dialogs);
    auto form = std::make_unique<Tmainform>();
    form->show();
    QCoreApplication::processEvents();
    form->OpenDocument(QString::fromStdString(g_savedPath));
    QCoreApplication::processEvents();
    g_form = form.get();
    if (form->Memo1->TextLength() == static_cast<qsizetype>(g_document.size())) {
      auto timed = [](benchmark::internal::Benchmark* b) {
        b->UseManualTime()->Iterations(1)->Repetitions(kRuns)->ReportAggregatesOnly(true)->Unit(
            benchmark::kMillisecond);
      };
      timed(benchmark::RegisterBenchmark("Save/50MB", BenchSave));
      timed(benchmark::RegisterBenchmark("CpSync/50MB", BenchCopySync));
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
