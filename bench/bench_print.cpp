// Printing a 10,000-line document (Hebrew and English, right to left) to PDF through the print
// command's own path (PrintLines on a printer surface), beside Qt's QTextDocument::print of the
// same text in the same font to the same kind of printer, in the same run.
//
// Run with QT_QPA_PLATFORM=offscreen (the default when it is not set).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QPrinter>
#include <QTextDocument>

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

using Clock = std::chrono::steady_clock;

std::map<std::string, std::vector<double>> g_seconds;
platform::Memo* g_memo = nullptr;
std::string g_folder;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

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
  return std::filesystem::file_size(g_folder + "/" + name + ".pdf", ec) > 10'000 && !ec;
}

void BenchPrintLines(benchmark::State& state) {
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    Pdf(printer, "kulmo");
    const auto start = Clock::now();
    {
      platform::PrinterSurface surface(printer);
      km_print::PrintLines(g_memo, QStringLiteral("bench"), surface);
    }
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(s);
    g_seconds["kulmo"].push_back(s);
    if (!Written("kulmo")) state.SkipWithError("no PDF written");
  }
}

void BenchTextDocument(benchmark::State& state) {
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    Pdf(printer, "qt");
    const auto start = Clock::now();
    QTextDocument document;
    document.setDefaultFont(g_memo->font());
    QTextOption option = document.defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
    option.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    document.setPlainText(platform::DecodeText(g_memo->Text()));
    document.print(&printer);
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(s);
    g_seconds["qt"].push_back(s);
    if (!Written("qt")) state.SkipWithError("no PDF written");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  g_folder = (std::filesystem::temp_directory_path() / ("bench_print_" + std::to_string(getpid())))
                 .string();
  std::filesystem::create_directories(g_folder);
  {
    QApplication app(argc, argv);
    platform::SetUpApplication(app);
    platform::Memo memo;
    memo.setFont(platform::DesignEditorFont());
    memo.SetText(Document());
    km_heb::SetDirection(&memo, drRightToLeft);
    g_memo = &memo;
    auto timed = [](benchmark::internal::Benchmark* b) {
      b->UseManualTime()->Iterations(1)->Repetitions(kRuns)->ReportAggregatesOnly(true)->Unit(
          benchmark::kMillisecond);
    };
    timed(benchmark::RegisterBenchmark("QTextDocumentPrint/10000lines", BenchTextDocument));
    timed(benchmark::RegisterBenchmark("PrintLines/10000lines", BenchPrintLines));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  std::filesystem::remove_all(g_folder);

  const double kulmo = Median(g_seconds["kulmo"]);
  const double qt = Median(g_seconds["qt"]);
  const double ratio = qt > 0 ? kulmo / qt : 0;
  std::printf("\n%d lines to PDF, medians of %d runs\n", kLines, kRuns);
  std::printf("  QTextDocument::print                 %7.3f s\n", qt);
  std::printf("  PrintLines                           %7.3f s   ratio %.2f  target <= %.1f  %s\n",
              kulmo, ratio, kMaxRatio, ratio <= kMaxRatio ? "met" : "MISSED");
  return 0;
}
