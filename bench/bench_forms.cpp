// Opening a 50 MB UTF-8 Hebrew and English document until it is shown, beside opening the same
// text stored as Windows-1255, in the same run. Both files have LF line breaks, so the editor
// ends up with the same text; only the decoding differs.
//
// Run with QT_QPA_PLATFORM=offscreen (the default when it is not set).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/km_main.h"
#include "bench/bench_support.h"
#include "bench/cnvrt_corpus.h"
#include "platform/memo.h"
#include "platform/textcodec.h"

namespace {

using bench_support::Clock;
using bench_support::Settle;

constexpr std::size_t kUtf8Bytes = 50'000'000;
constexpr int kRuns = 7;
constexpr double kMaxRatio = 1.2;

std::string g_windowsPath, g_utf8Path;
qsizetype g_characters = 0;
bench_support::Timings g_timings;

void BenchOpen(benchmark::State& state, const std::string* path, const char* name) {
  for (auto _ : state) {
    auto form = bench_support::NewShownForm();
    const auto start = Clock::now();
    form->OpenDocument(QString::fromStdString(*path));
    Settle();
    g_timings.Record(state, name, start);
    // A character a byte, a CR LF one character.
    const platform::Memo& memo = *form->Memo1;
    if (memo.TextLength() - memo.LineOfOffset(int(memo.TextLength())) != g_characters) {
      state.SkipWithError("the editor does not hold the whole text");
      return;
    }
    form.reset();
    Settle();
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(*path)));
}

void WriteFile(const std::string& path, const QByteArray& bytes) {
  bench_support::WriteWhole(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!bench_support::InitialiseInterleaved(argc, argv)) return 1;

  const std::filesystem::path folder = bench_support::NewFolder("bench_forms");
  g_windowsPath = (folder / "windows.txt").string();
  g_utf8Path = (folder / "utf8.txt").string();

  int status = 0;
  {
    bench_support::Application app(argc, argv);

    // The same text in both forms; the Windows-1255 corpus is sized so that its UTF-8 form
    // (Hebrew letters take two bytes there) is kUtf8Bytes.
    auto make = [](std::size_t bytes) {
      QByteArray text = QByteArray::fromStdString(
          cnvrt_corpus::makeCorpus(cnvrt_corpus::CodePage::Windows1255, bytes, 60, 1255).text);
      text.replace("\r\n", "\n");
      return text;
    };
    QByteArray windows = make(kUtf8Bytes / 2);
    const double growth = double(platform::DecodeText(windows).toUtf8().size()) / windows.size();
    windows = make(std::size_t(kUtf8Bytes / growth * 1.02));
    const QString text = platform::DecodeText(windows);
    const QByteArray utf8 = text.toUtf8();
    g_characters = text.size();
    WriteFile(g_windowsPath, windows);
    WriteFile(g_utf8Path, utf8);
    if (platform::RecogniseDocument(utf8).form.encoding != platform::DocumentForm::Encoding::Utf8) {
      std::fprintf(stderr, "the UTF-8 file is not recognised as UTF-8\n");
      status = 1;
    }

    auto timed = [](benchmark::internal::Benchmark* b) { bench_support::Repeated(b, kRuns); };
    timed(benchmark::RegisterBenchmark("OpenWindows1255", BenchOpen, &g_windowsPath, "windows"));
    timed(benchmark::RegisterBenchmark("OpenUtf8", BenchOpen, &g_utf8Path, "utf8"));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double windowsOpen = g_timings.Median("windows");
    const double utf8Open = g_timings.Median("utf8");
    std::printf(
        "\nThe same Hebrew and English text, %lld characters, LF breaks; medians of %d runs\n",
        static_cast<long long>(g_characters), kRuns);
    std::printf("  open Windows-1255 (%5.1f MB)         %7.3f s\n", windows.size() / 1e6,
                windowsOpen);
    std::printf("  open UTF-8        (%5.1f MB)         %7.3f s   ratio %.2f  target <= %.1f  %s\n",
                utf8.size() / 1e6, utf8Open, utf8Open / windowsOpen, kMaxRatio,
                bench_support::Verdict(utf8Open / windowsOpen <= kMaxRatio));
  }
  std::filesystem::remove_all(folder);
  return status;
}
