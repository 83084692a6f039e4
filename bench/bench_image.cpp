// The editor's byte image on a 50 MB document: a key typed (and erased with Backspace) in the
// middle, where the image moves its tail, and at the end, where it moves nothing, each beside the
// same key in a bare QPlainTextEdit set up as Memo1 holding the same text; and Memo1->Text()
// beside encoding the whole document afresh (what Text() did before the editor kept its bytes),
// as the bare editor holds it.
//
// Run with QT_QPA_PLATFORM=offscreen (the default when it is not set).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "app/km_main.h"
#include "app/km_startup.h"
#include "bench/bench_support.h"
#include "bench/cnvrt_corpus.h"
#include "platform/application.h"
#include "platform/memo.h"
#include "platform/textcodec.h"

namespace {

constexpr std::size_t kBytes = 50'000'000;
constexpr int kRuns = 9;
constexpr int kKeys = 20;  // keys per run: typed, then erased

using Clock = std::chrono::steady_clock;

// The reference for the whole run: it is written to the file Memo1 opens, decoded into the bare
// editor, and used to check lengths and the bytes of Text().
std::string g_document;
// Seconds by benchmark name, one entry added per run. PrintSummary looks them up by the same
// strings, so a name changed in main or BenchText must change there too.
std::map<std::string, std::vector<double>> g_seconds;
// Both pointers only borrow: unique_ptrs in main own the widgets, and the pointers are set before
// any benchmark is registered.
Tmainform* g_form = nullptr;
QPlainTextEdit* g_bare = nullptr;

// Handles the events already queued, repaints among them, so that a time taken after it includes
// the drawing.
void Settle() { QCoreApplication::processEvents(); }

// sendEvent delivers synchronously and does not take ownership, so the events can live on the
// stack. They go straight to the widget, whichever window is active.
void Press(QWidget* target, Qt::Key key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
  Settle();
}

// The caret at `fraction` of the text.
void PlaceCaret(bool bare, double fraction) {
  // characterCount() includes the final paragraph separator, so one less is the last valid
  // position and a fraction of 1.0 lands at the end. A line break is one position here but two
  // bytes in Memo1, so the same fraction gives different numbers for about the same place.
  if (bare) {
    QTextCursor c = g_bare->textCursor();
    c.setPosition(static_cast<int>(fraction * (g_bare->document()->characterCount() - 1)));
    g_bare->setTextCursor(c);
  } else {
    platform::Memo* memo = g_form->Memo1;
    memo->SetSelection(static_cast<int>(fraction * static_cast<double>(memo->TextLength())), 0);
  }
  // Any scrolling and repainting caused by the move is done here, before the clock starts.
  Settle();
}

// kKeys letters typed at the caret and erased again, each key until it is drawn; the mean
// seconds per key.
double TypeAndErase(QWidget* edit) {
  const auto start = Clock::now();
  for (int i = 0; i < kKeys; ++i) Press(edit, Qt::Key_A, QStringLiteral("a"));
  // As many erasures as letters, so the text is back as it was for the next run. The divisor below
  // counts both: 20 typed and 20 erased in 0.2 s give 0.005 s per key.
  for (int i = 0; i < kKeys; ++i) Press(edit, Qt::Key_Backspace, QString());
  return std::chrono::duration<double>(Clock::now() - start).count() / (2 * kKeys);
}

void BenchKeys(benchmark::State& state, bool bare, double fraction, std::string name) {
  // The cast gives both branches of the conditional the one type QWidget*.
  QWidget* edit = bare ? static_cast<QWidget*>(g_bare) : g_form->Memo1;
  for (auto _ : state) {
    PlaceCaret(bare, fraction);
    const double perKey = TypeAndErase(edit);
    // The time reported is that of one key, not of the iteration, and leaves out placing the
    // caret.
    state.SetIterationTime(perKey);
    g_seconds[name].push_back(perKey);
    // Letters left behind would shift later caret positions and make BenchText's comparison fail.
    // Only the length is compared here; BenchText compares the bytes.
    if (!bare && g_form->Memo1->TextLength() != static_cast<qsizetype>(g_document.size())) {
      state.SkipWithError("the keys did not come back to the document");
      return;
    }
  }
}

void BenchText(benchmark::State& state, bool fresh) {
  const platform::Memo* memo = g_form->Memo1;
  for (auto _ : state) {
    const auto start = Clock::now();
    // toRawText() leaves paragraph separators as U+2029, so EncodeText has to give CR LF for them
    // if the result is to equal the document.
    const QByteArray text =
        fresh ? platform::EncodeText(g_bare->document()->toRawText()) : memo->Text();
    // Taken before the comparison below, which copies and reads the whole text and would swamp the
    // time of a quick Text().
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(s);
    g_seconds[fresh ? "encode" : "text"].push_back(s);
    if (text.size() != static_cast<qsizetype>(g_document.size()) ||
        text.toStdString() != g_document) {
      state.SkipWithError("the text differs from the document");
      return;
    }
  }
}

void PrintSummary() {
  auto m = [](const char* name) { return bench_support::Median(g_seconds[name]); };
  std::printf("\nDocument: %.1f MB, 60-byte lines, Windows-1255 Hebrew and English, CR LF\n",
              static_cast<double>(g_document.size()) / 1e6);
  std::printf("Medians of %d runs; a key is typed or erased and the editor drawn:\n", kRuns);
  const struct {
    const char *label, *memo, *bare;
  } keys[] = {{"in the middle", "memo-middle", "bare-middle"},
              {"at the end   ", "memo-end", "bare-end"}};
  for (const auto& k : keys) {
    const double memo = m(k.memo), bare = m(k.bare);
    std::printf("  key %s  Memo1 %7.3f ms   bare QPlainTextEdit %7.3f ms   %5.2f x\n", k.label,
                memo * 1e3, bare * 1e3, bare > 0 ? memo / bare : 0.0);
  }
  const double text = m("text"), encode = m("encode");
  std::printf("  Memo1->Text()                         %9.6f s\n", text);
  std::printf("  the whole document encoded afresh     %9.6f s   (%.4f x)\n", encode,
              encode > 0 ? text / encode : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  // The platform plugin is chosen when QApplication is constructed, so this must come first; a
  // value already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!bench_support::InitialiseInterleaved(argc, argv)) return 1;
  const std::filesystem::path folder = bench_support::NewFolder("bench_image");
  const std::string path = (folder / "document.txt").string();
  g_document = cnvrt_corpus::makeCorpus(cnvrt_corpus::CodePage::Windows1255, kBytes, 60, 1255).text;
  {
    // The inner scope closes the stream, flushing it to disk before OpenDocument reads the file.
    std::ofstream out(path, std::ios::binary);
    out.write(g_document.data(), static_cast<std::streamsize>(g_document.size()));
  }

  // Failure until the benchmarks have run and the summary is printed.
  int status = 1;
  {
    // Declared before the widgets, so it is destroyed after them; a QWidget needs a living
    // QApplication.
    QApplication app(argc, argv);
    InitResources();
    platform::SetUpApplication(app);
    auto form = std::make_unique<Tmainform>();
    form->show();
    Settle();
    form->OpenDocument(QString::fromStdString(path));
    Settle();
    form->Memo1->setFocus();
    g_form = form.get();
    auto bare = std::make_unique<QPlainTextEdit>();
    bare->setLineWrapMode(QPlainTextEdit::NoWrap);
    bare->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bare->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The same size as the laid out Memo1, so that both editors draw about as much text per key.
    bare->resize(form->Memo1->size());
    bare->setPlainText(platform::DecodeText(QByteArray::fromStdString(g_document)));
    bare->show();
    // The first layout and paint of the large text happen here instead of being charged to the
    // first key.
    Settle();
    g_bare = bare.get();
    // Without the whole document in Memo1 the two editors would not be doing the same work, so
    // nothing is timed.
    if (form->Memo1->TextLength() == static_cast<qsizetype>(g_document.size())) {
      auto timed = [](benchmark::internal::Benchmark* b) {
        // One iteration in each of the kRuns repetitions: each repetition adds one value to
        // g_seconds, so a key benchmark presses 9 x 40 = 360 keys in all.
        b->UseManualTime()->Iterations(1)->Repetitions(kRuns)->ReportAggregatesOnly(true)->Unit(
            benchmark::kMillisecond);
      };
      timed(benchmark::RegisterBenchmark("Key/middle/Memo1", BenchKeys, false, 0.5,
                                         std::string("memo-middle")));
      timed(benchmark::RegisterBenchmark("Key/middle/bare", BenchKeys, true, 0.5,
                                         std::string("bare-middle")));
      timed(benchmark::RegisterBenchmark("Key/end/Memo1", BenchKeys, false, 1.0,
                                         std::string("memo-end")));
      timed(benchmark::RegisterBenchmark("Key/end/bare", BenchKeys, true, 1.0,
                                         std::string("bare-end")));
      timed(benchmark::RegisterBenchmark("Text/50MB/Memo1", BenchText, false));
      timed(benchmark::RegisterBenchmark("Text/50MB/encoded", BenchText, true));
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      PrintSummary();
      status = 0;
    } else {
      std::fprintf(stderr, "the editor does not hold the whole document\n");
    }
  }
  std::filesystem::remove_all(folder);
  return status;
}
