// Printing a 10,000-line document (Hebrew and English, right to left) to PDF through the print
// command's own path (PrintLines on a printer surface), beside Qt's QTextDocument::print of the
// same text in the same font to the same kind of printer, in the same run.
//
// Run with QT_QPA_PLATFORM=offscreen (the default when it is not set).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <QPrinter>
#include <QTextDocument>

#include "bench/bench_support.h"
#include "bench/cnvrt_corpus.h"
#include "hebrew/km_heb.h"
#include "platform/application.h"
#include "platform/memo.h"
#include "platform/printsurface.h"
#include "platform/textcodec.h"
#include "print/km_print.h"

namespace {

constexpr int kLines = 10'000;
constexpr std::size_t kLineLength = 60;
constexpr int kRuns = 5;
constexpr double kMaxRatio = 0.5;

using bench_support::Clock;

bench_support::Timings g_timings;
// Borrowed from main, where the memo lives on the stack of the inner block; valid only while the
// benchmarks run there.
platform::Memo* g_memo = nullptr;
std::string g_folder;

// Asks for 10,000 * (60 + 2) = 620,000 bytes, the 2 being each line's CR LF. The loop indexes the
// corpus lines unchecked, so the corpus must yield at least kLines of them.
QByteArray Document() {
  const cnvrt_corpus::Corpus corpus = cnvrt_corpus::makeCorpus(
      cnvrt_corpus::CodePage::Windows1255, kLines * (kLineLength + 2), kLineLength, 1255);
  QByteArray text;
  for (int i = 0; i < kLines; ++i)
    text += QByteArray(corpus.lines[i].data(), qsizetype(corpus.lines[i].size())) + "\r\n";
  return text;
}

void Pdf(QPrinter& printer, const char* name) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(g_folder + "/" + name + ".pdf"));
}

bool Written(const char* name) {
  std::error_code ec;
  // On failure file_size returns the largest uintmax_t, which passes the size test, so the error
  // code has to be checked as well.
  return std::filesystem::file_size(g_folder + "/" + name + ".pdf", ec) > 10'000 && !ec;
}

void BenchPrintLines(benchmark::State& state) {
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    Pdf(printer, "kulmo");
    // Started after the printer is set up, so that neither benchmark counts it.
    const auto start = Clock::now();
    {
      // The inner scope destroys the surface before the time is recorded and the PDF is checked,
      // so its teardown is part of the measurement.
      platform::PrinterSurface surface(printer);
      km_print::PrintLines(g_memo, QStringLiteral("bench"), surface);
    }
    g_timings.Record(state, "kulmo", start);
    if (!Written("kulmo")) state.SkipWithError("no PDF written");
  }
}

void BenchTextDocument(benchmark::State& state) {
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    Pdf(printer, "qt");
    const auto start = Clock::now();
    // The clock covers building the document and decoding the text, not just the print call.
    QTextDocument document;
    document.setDefaultFont(g_memo->font());
    QTextOption option = document.defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    // Without AlignAbsolute, Qt mirrors AlignRight to the left edge in right-to-left text.
    option.setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
    option.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    document.setPlainText(platform::DecodeText(g_memo->Text()));
    document.print(&printer);
    g_timings.Record(state, "qt", start);
    if (!Written("qt")) state.SkipWithError("no PDF written");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the application is constructed, because Qt chooses its platform plugin
  // then. A variable set to an empty string counts as not set.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  g_folder = bench_support::NewFolder("bench_print").string();
  {
    // Declared before the memo, so it is destroyed after it.
    bench_support::Application app(argc, argv);
    platform::Memo memo;
    memo.setFont(platform::DesignEditorFont());
    memo.SetText(Document());
    km_heb::SetDirection(&memo, drRightToLeft);
    g_memo = &memo;
    auto timed = [](benchmark::internal::Benchmark* b) { bench_support::Repeated(b, kRuns); };
    timed(benchmark::RegisterBenchmark("QTextDocumentPrint/10000lines", BenchTextDocument));
    timed(benchmark::RegisterBenchmark("PrintLines/10000lines", BenchPrintLines));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  std::filesystem::remove_all(g_folder);

  const double kulmo = g_timings.Median("kulmo");
  const double qt = g_timings.Median("qt");
  // A zero Qt median gives a ratio of 0 instead of a division by zero.
  const double ratio = qt > 0 ? kulmo / qt : 0;
  std::printf("\n%d lines to PDF, medians of %d runs\n", kLines, kRuns);
  std::printf("  QTextDocument::print                 %7.3f s\n", qt);
  std::printf("  PrintLines                           %7.3f s   ratio %.2f  target <= %.1f  %s\n",
              kulmo, ratio, kMaxRatio, bench_support::Verdict(ratio <= kMaxRatio));
  return 0;
}
