// The piece table that holds the editor's text, on its own: loading 50 MB, 500 MB and 128 MiB of
// empty lines beside the floor (the bytes copied into fresh memory plus a plain loop counting
// their line breaks); 100,000 random edits at 50 MB beside the same edits on one flat buffer,
// with the memory they add, undo history included; line lookups and copying 1 MB out of the
// heavily edited table beside a flat line index and memcpy.
//
// Times are taken with std::chrono around the measured work (manual time), so the benchmark
// library's own build type does not enter them. Memory is glibc's count of the bytes it has
// handed out and not taken back (mallinfo2: in use plus mapped, allocator overhead included),
// and for the loads the resident set from /proc/self/statm beside it (after the first run, freed
// memory is reused and the resident set of the edits would not grow).

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/cnvrt_corpus.h"
#include "platform/piecetable.h"

namespace {

using bench_support::Clock;
using bench_support::SecondsSince;
using bench_support::Verdict;
using platform::PieceTable;

constexpr std::size_t kBytes = 50'000'000;
constexpr std::size_t kLargeCopies = 10;  // 500 MB
constexpr std::size_t kEmptyLines = std::size_t{128} << 20;
constexpr int kEdits = 100'000;
constexpr int kFlatEdits = 1'000;  // the flat buffer's edits are timed on the first ones only
constexpr int kLookups = 1'000'000;
constexpr int kCopies = 200;
constexpr std::int64_t kCopyBytes = 1 << 20;
constexpr int kRuns = 3;

constexpr double kMaxEditMicroseconds = 20;
constexpr double kMaxBytesPerEdit = 100;
constexpr double kMaxLoadBytesPerByte = 1.1;  // "well under" the 2 bytes a byte of the whole open

bench_support::Timings g_seconds;
std::map<std::string, std::vector<double>> g_figures;  // memory and counts, by name

void Note(const std::string& name, double value) { g_figures[name].push_back(value); }
double Figure(const std::string& name) { return bench_support::Median(g_figures[name]); }

std::int64_t HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<std::int64_t>(m.uordblks + m.hblkhd);
}

std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

const std::string& Document() {
  // Lines of 70 bytes, Hebrew and English words, numbers and punctuation, CR LF breaks.
  static const std::string doc =
      cnvrt_corpus::makeCorpus(cnvrt_corpus::CodePage::Windows1255, kBytes, 70, 1255).text;
  return doc;
}

const std::string& LargeDocument() {
  static const std::string doc = [] {
    std::string d;
    d.reserve(Document().size() * kLargeCopies);
    for (std::size_t i = 0; i < kLargeCopies; ++i) d += Document();
    return d;
  }();
  return doc;
}

const std::string& EmptyLines() {
  static const std::string doc = [] {
    std::string d(kEmptyLines, '\r');
    for (std::size_t i = 1; i < d.size(); i += 2) d[i] = '\n';
    return d;
  }();
  return doc;
}

// A fresh copy of `bytes`, as reading a file gives one.
std::string FreshCopy(const std::string& bytes) {
  std::string copy(bytes.size(), '\0');
  std::memcpy(copy.data(), bytes.data(), bytes.size());
  return copy;
}

// --- Loading

void BenchLoad(benchmark::State& state, const std::string* doc, std::string name) {
  for (auto _ : state) {
    const std::int64_t heap = HeapBytes(), resident = ResidentBytes();
    auto start = Clock::now();
    std::string bytes = FreshCopy(*doc);
    g_seconds.Record(state, name + "/copy", start);
    auto table = std::make_unique<PieceTable>();
    start = Clock::now();
    table->Load(std::move(bytes));
    g_seconds.Record(state, name + "/load", start);
    Note(name + "/heap", static_cast<double>(HeapBytes() - heap) / doc->size());
    Note(name + "/resident", static_cast<double>(ResidentBytes() - resident) / doc->size());
    if (table->Size() != static_cast<std::int64_t>(doc->size()))
      state.SkipWithError("the table does not hold the whole text");
    benchmark::DoNotOptimize(table->Breaks());
  }
}

// The floor: the same copy and a plain loop counting the line breaks.
void BenchFloor(benchmark::State& state, const std::string* doc, std::string name) {
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::string bytes = FreshCopy(*doc);
    std::int64_t breaks = 0;
    for (const char c : bytes) breaks += c == '\n';
    g_seconds.Record(state, name + "/floor", start);
    benchmark::DoNotOptimize(breaks);
  }
}

// --- Editing

// Replace [at, at + removed) with `bytes`, `at` a fraction of the text's length.
struct EditStep {
  double where;
  int removed;
  std::string bytes;
};

const std::vector<EditStep>& Edits() {
  static const std::vector<EditStep> edits = [] {
    std::mt19937 random(19);
    auto pick = [&random](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    std::vector<EditStep> v;
    v.reserve(kEdits);
    for (int i = 0; i < kEdits; ++i) {
      const int kind = pick(0, 2);  // insert, erase, replace
      EditStep e{
          std::uniform_real_distribution<double>(0, 1)(random), kind == 0 ? 0 : pick(1, 8), {}};
      if (kind != 1)
        for (int n = pick(1, 8); n > 0; --n) e.bytes += static_cast<char>(pick(0xE0, 0xFA));
      if (kind != 1 && pick(0, 7) == 0) e.bytes += "\r\n";
      v.push_back(std::move(e));
    }
    return v;
  }();
  return edits;
}

void ApplyEdits(PieceTable& t, int count) {
  for (const EditStep& e : std::span(Edits().data(), count)) {
    const auto at = static_cast<std::int64_t>(e.where * t.Size());
    t.Replace(at, at + e.removed, e.bytes);
  }
}

void BenchEdits(benchmark::State& state) {
  for (auto _ : state) {
    PieceTable t;
    t.Load(FreshCopy(Document()));
    const std::int64_t heap = HeapBytes();
    auto start = Clock::now();
    ApplyEdits(t, kEdits);
    g_seconds.Record(state, "edits", start);
    Note("edits/heap", static_cast<double>(HeapBytes() - heap) / kEdits);
    Note("edits/pieces", static_cast<double>(t.PieceCount()));
    start = Clock::now();
    while (t.Undo()) {
    }
    g_seconds.Record(state, "undo", start);
    if (t.Text() != Document())
      state.SkipWithError("undoing every edit did not give the text back");
    start = Clock::now();
    while (t.Redo()) {
    }
    g_seconds.Record(state, "redo", start);
  }
}

// The same edits on one flat buffer, the text moved at each.
void BenchFlatEdits(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = FreshCopy(Document());
    const auto start = Clock::now();
    for (const EditStep& e : std::span(Edits().data(), kFlatEdits)) {
      const auto at = static_cast<std::size_t>(e.where * text.size());
      text.replace(at, std::min<std::size_t>(e.removed, text.size() - at), e.bytes);
    }
    g_seconds.Record(state, "flat-edits", start);
  }
}

// --- Reading the edited table

// The table after the 100,000 edits, and its text with a flat line index beside it.
struct Edited {
  PieceTable table;
  std::string text;
  std::vector<std::int64_t> lineStarts;
  Edited() {
    table.Load(FreshCopy(Document()));
    ApplyEdits(table, kEdits);
    text = std::string(table.Text());
    lineStarts.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') lineStarts.push_back(static_cast<std::int64_t>(i) + 1);
  }
};

Edited& EditedTable() {
  static Edited edited;
  return edited;
}

std::vector<std::int64_t> RandomValues(std::int64_t below, int n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<std::int64_t> pick(0, below - 1);
  std::vector<std::int64_t> v(static_cast<std::size_t>(n));
  for (auto& x : v) x = pick(random);
  return v;
}

void BenchLookups(benchmark::State& state) {
  Edited& e = EditedTable();
  const std::vector<std::int64_t> offsets = RandomValues(e.table.Size(), kLookups, 1);
  const std::vector<std::int64_t> lines = RandomValues(e.table.LineCount(), kLookups, 2);
  for (auto _ : state) {
    std::int64_t sum = 0;
    auto start = Clock::now();
    for (const std::int64_t at : offsets) sum += e.table.LineOf(at);
    g_seconds.Record(state, "line-of", start);
    start = Clock::now();
    for (const std::int64_t at : offsets)
      sum += std::upper_bound(e.lineStarts.begin(), e.lineStarts.end(), at) - e.lineStarts.begin();
    g_seconds.Record(state, "flat-line-of", start);
    start = Clock::now();
    for (const std::int64_t line : lines) sum += e.table.LineStart(line);
    g_seconds.Record(state, "line-start", start);
    start = Clock::now();
    for (const std::int64_t line : lines) sum += e.lineStarts[static_cast<std::size_t>(line)];
    g_seconds.Record(state, "flat-line-start", start);
    benchmark::DoNotOptimize(sum);
  }
}

void BenchCopy(benchmark::State& state) {
  Edited& e = EditedTable();
  const std::vector<std::int64_t> from = RandomValues(e.table.Size() - kCopyBytes, kCopies, 3);
  std::unique_ptr<char[]> out(new char[kCopyBytes]);
  std::memset(out.get(), 0, kCopyBytes);
  for (auto _ : state) {
    auto start = Clock::now();
    for (const std::int64_t at : from) {
      char* p = out.get();
      e.table.Read(at, at + kCopyBytes, [&p](std::string_view s) {
        std::memcpy(p, s.data(), s.size());
        p += s.size();
      });
    }
    g_seconds.Record(state, "copy", start);
    if (std::memcmp(out.get(), e.text.data() + from.back(), kCopyBytes) != 0)
      state.SkipWithError("the copied range is not the text's");
    start = Clock::now();
    for (const std::int64_t at : from) std::memcpy(out.get(), e.text.data() + at, kCopyBytes);
    g_seconds.Record(state, "flat-copy", start);
    benchmark::DoNotOptimize(out.get());

    // The whole text: a contiguous copy, and a snapshot taken and read.
    e.table.Insert(0, "x");  // a change, so that Text() builds anew
    e.table.Undo();
    start = Clock::now();
    benchmark::DoNotOptimize(e.table.Text().data());
    g_seconds.Record(state, "text", start);
    start = Clock::now();
    FreshCopy(e.text);
    g_seconds.Record(state, "flat-text", start);
    start = Clock::now();
    const PieceTable::Snapshot snapshot = e.table.TakeSnapshot(0, e.table.Size());
    g_seconds.Record(state, "snapshot", start);
    e.table.Insert(e.table.Size() / 2, "y");  // the first edit after it copies a path
    e.table.Undo();
    std::int64_t read = 0;
    start = Clock::now();
    snapshot.Read([&read](std::string_view s) { read += static_cast<std::int64_t>(s.size()); });
    g_seconds.Record(state, "snapshot-read", start);
    if (read != static_cast<std::int64_t>(e.text.size()))
      state.SkipWithError("the snapshot does not hold the whole text");
  }
}

// --- Summary

double Median(const std::string& name) { return g_seconds.Median(name); }

void PrintLoad(const char* label, const std::string& name, std::size_t bytes) {
  const double copy = Median(name + "/copy"), load = Median(name + "/load");
  const double floor = Median(name + "/floor");
  const double heap = Figure(name + "/heap");
  std::printf("  %-24s copy %7.1f ms + load %7.1f ms = %7.1f ms   floor %7.1f ms   x%.2f\n", label,
              copy * 1e3, load * 1e3, (copy + load) * 1e3, floor * 1e3,
              floor > 0 ? (copy + load) / floor : 0);
  std::printf("  %-24s the load alone is x%.2f of the copy\n", "", copy > 0 ? load / copy : 0);
  std::printf("  %-24s %.4f bytes a byte (heap), %.4f (resident); %.1f MB   target <= %.1f %s\n",
              "", heap, Figure(name + "/resident"), bytes / 1e6, kMaxLoadBytesPerByte,
              Verdict(heap <= kMaxLoadBytesPerByte));
}

void PrintSummary() {
  std::printf(
      "\nPiece table alone. Medians of %d runs, timed with std::chrono (the benchmark library's\n"
      "build type, which it may report as DEBUG, does not enter the figures).\n",
      kRuns);
  std::printf(
      "Load: copying the bytes into fresh memory (as a read does) and loading them, beside\n"
      "the floor: the same copy and a plain loop counting the line breaks.\n");
  PrintLoad("50 MB", "load50", kBytes);
  PrintLoad("500 MB", "load500", kBytes * kLargeCopies);
  PrintLoad("128 MiB of empty lines", "empty", kEmptyLines);
  const double load50 = Median("load50/copy") + Median("load50/load");
  const double empty = Median("empty/copy") + Median("empty/load");
  if (load50 > 0)
    std::printf("  empty lines per byte beside the 50 MB text per byte: x%.2f\n",
                (empty / kEmptyLines) / (load50 / kBytes));

  const double edit = Median("edits") / kEdits * 1e6;
  const double flat = Median("flat-edits") / kFlatEdits * 1e6;
  const double perEdit = Figure("edits/heap");
  std::printf("\n%d random edits at 50 MB (insert, erase or replace of 1 to 8 bytes, undo kept):\n",
              kEdits);
  std::printf("  per edit %8.2f us   target <= %.0f us %s   one flat buffer: %.1f us (x%.0f)\n",
              edit, kMaxEditMicroseconds, Verdict(edit <= kMaxEditMicroseconds), flat,
              edit > 0 ? flat / edit : 0);
  std::printf("  memory   %8.1f bytes an edit (heap)   target <= %.0f %s   %.0f pieces after\n",
              perEdit, kMaxBytesPerEdit, Verdict(perEdit <= kMaxBytesPerEdit),
              Figure("edits/pieces"));
  std::printf("  undo all %8.2f us a step, redo all %.2f us a step\n",
              Median("undo") / kEdits * 1e6, Median("redo") / kEdits * 1e6);

  auto perLookup = [](const char* name) { return Median(name) / kLookups * 1e9; };
  std::printf("\nThe edited table beside its text with a flat line index (8 bytes a line):\n");
  std::printf("  line of an offset  %7.1f ns   flat index, binary search %6.1f ns   x%.1f\n",
              perLookup("line-of"), perLookup("flat-line-of"),
              perLookup("line-of") / std::max(perLookup("flat-line-of"), 1e-9));
  std::printf("  start of a line    %7.1f ns   flat index, read          %6.1f ns   x%.1f\n",
              perLookup("line-start"), perLookup("flat-line-start"),
              perLookup("line-start") / std::max(perLookup("flat-line-start"), 1e-9));
  const double copy = Median("copy") / kCopies * 1e6,
               flatCopy = Median("flat-copy") / kCopies * 1e6;
  std::printf("  copy of 1 MB       %7.1f us   memcpy                    %6.1f us   x%.1f\n", copy,
              flatCopy, flatCopy > 0 ? copy / flatCopy : 0);
  const double text = Median("text") * 1e3, flatText = Median("flat-text") * 1e3;
  std::printf("  Text(), 50 MB      %7.1f ms   memcpy to fresh memory    %6.1f ms   x%.1f\n", text,
              flatText, flatText > 0 ? text / flatText : 0);
  std::printf("  snapshot of all    %7.1f us to take, %.1f ms to read through\n",
              Median("snapshot") * 1e6, Median("snapshot-read") * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench_support::InitialiseInterleaved(argc, argv)) return 1;
  auto run = [](const char* name, auto fn, auto... extra) {
    bench_support::Repeated(benchmark::RegisterBenchmark(name, fn, extra...), kRuns);
  };
  run("Load/50MB", BenchLoad, &Document(), std::string("load50"));
  run("Floor/50MB", BenchFloor, &Document(), std::string("load50"));
  run("Load/500MB", BenchLoad, &LargeDocument(), std::string("load500"));
  run("Floor/500MB", BenchFloor, &LargeDocument(), std::string("load500"));
  run("Load/128MiBEmptyLines", BenchLoad, &EmptyLines(), std::string("empty"));
  run("Floor/128MiBEmptyLines", BenchFloor, &EmptyLines(), std::string("empty"));
  run("Edits/100000", BenchEdits);
  run("FlatBuffer_Edits/1000", BenchFlatEdits);
  run("Lookups/Edited", BenchLookups);
  run("Copy/Edited", BenchCopy);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}
