// What the benchmarks of whole-window work share besides bench_common.h: start-up with
// interleaved repetitions, the application set up as the program does, the timings of each
// measure and their medians.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "app/km_main.h"
#include "app/km_startup.h"
#include "bench/bench_common.h"
#include "platform/application.h"

namespace bench_support {

// Google Benchmark's start-up with the repetitions of all measures interleaved, so that the
// machine's drifting load falls on all of them alike. False on an unknown argument.
inline bool InitialiseInterleaved(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int benchArgc = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&benchArgc, args.data());
  return !benchmark::ReportUnrecognizedArguments(benchArgc, args.data());
}

// Each repetition of the measure is one timed run; only the aggregates are reported.
inline void Repeated(benchmark::internal::Benchmark* b, int runs) {
  b->UseManualTime()->Iterations(1)->Repetitions(runs)->ReportAggregatesOnly(true)->Unit(
      benchmark::kMillisecond);
}

// The seconds of every run of each measure, by name, for the summary after the runs.
class Timings {
 public:
  // Reports the run's time to Google Benchmark and keeps it under `name`.
  void Record(benchmark::State& state, const std::string& name, double seconds) {
    state.SetIterationTime(seconds);
    seconds_[name].push_back(seconds);
  }
  void Record(benchmark::State& state, const std::string& name, Clock::time_point start) {
    Record(state, name, SecondsSince(start));
  }
  double Median(const std::string& name) const {
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : bench_support::Median(it->second);
  }
  std::size_t Runs(const std::string& name) const {
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : it->second.size();
  }

 private:
  std::map<std::string, std::vector<double>> seconds_;
};

// The application as the program sets it up: the compiled-in pictures, translations, fonts
// and style. The offscreen platform's warnings about window hints it cannot honour are dropped.
class Application {
 public:
  Application(int& argc, char** argv) : app_(argc, argv) {
    previous_ = qInstallMessageHandler(Quiet);
    InitResources();
    platform::SetUpApplication(app_);
  }
  ~Application() { qInstallMessageHandler(previous_); }

 private:
  static inline QtMessageHandler previous_ = nullptr;
  static void Quiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    if (previous_) previous_(type, context, message);
  }
  QApplication app_;
};

// Lets the window handle what is waiting, painting included.
inline void Settle() { QCoreApplication::processEvents(); }

// A shown and painted main window; with the windows the program creates after it unless
// `secondaryWindows` is false.
inline std::unique_ptr<Tmainform> NewShownForm(bool secondaryWindows = true) {
  auto form = std::make_unique<Tmainform>();
  form->show();
  if (secondaryWindows) CreateSecondaryWindows(form.get());
  Settle();
  return form;
}

}  // namespace bench_support
