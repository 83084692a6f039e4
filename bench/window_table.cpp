/*
 * Prints the window benchmark's figures as rows of work, measured value, target and verdict, with
 * explanatory lines beneath. Print picks the rows by group, and the Table methods look up medians
 * and maxima in the shared results by name, where the parts of a measure are stored as name/part.
 * A negative number means unknown throughout: the results and Net give -1, the time and ratio
 * formatters turn it into n/a, and the verdicts test for it, so a row with a target misses it when
 * its figure is unknown.
 */
#include "bench/window_table.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <tuple>

namespace window_table {

namespace {

// Below one second the unit is milliseconds: 0.15 gives "150.0 ms" and 1.5 gives "1.500 s".
std::string Seconds(double s) {
  char text[32];
  if (s < 0) return "n/a";
  if (s < 1)
    std::snprintf(text, sizeof text, "%.1f ms", s * 1e3);
  else
    std::snprintf(text, sizeof text, "%.3f s", s);
  return text;
}

std::string Ratio(double a, double b) {
  char text[32];
  if (a < 0 || b <= 0) return "n/a";
  std::snprintf(text, sizeof text, "%.2fx", a / b);
  return text;
}

// The format must take exactly one double; snprintf cuts the result at 63 characters.
std::string Printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The error_code overload does not throw, so a file whose size cannot be read gives -1, and
// PeakRow then prints no row.
double Size(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<double>(size);
}

// An empty met leaves the verdict column blank, as for the heading and the baselines.
void Row(const std::string& work, const std::string& figure, const std::string& target,
         std::optional<bool> met) {
  std::printf("  %-52s %-20s %-24s %s\n", work.c_str(), figure.c_str(), target.c_str(),
              met ? bench_support::Verdict(*met) : "");
}

// The blank first column puts the text under the figure. An empty text prints no line, so callers
// can pass on the result of Peers unchecked.
void Beside(const std::string& text) {
  if (!text.empty()) std::printf("  %-52s   %s\n", "", text.c_str());
}

class Table {
 public:
  explicit Table(const window_results::Results& results) : r_(results) {}

  // Notes matches the name itself or name/..., so windows50 does not pull in the notes of
  // windows500.
  void WhyMissing(const std::string& name) const {
    for (const std::string& note : r_.Notes(name)) Beside(note);
  }

  // The value less the empty start: what opening the document added; -1 when unknown.
  double Net(const std::string& name) const {
    const double value = r_.Median(name), start = r_.Median("start");
    // 0.30 s with an empty start of 0.10 s gives 0.20 s. Both must be known, or a -1 would be
    // reckoned as a time.
    return value < 0 || start < 0 ? -1 : value - start;
  }

  std::string Peers(const std::string& name, double figure) const {
    std::string text;
    for (const char* tool : {"floor", "cat", "iconv"}) {
      const double t = r_.Median(name + "/" + tool);
      // A tool without a value is left out, and with an unknown figure the times stand without
      // ratios. A figure of 0.12 s against a cat of 0.04 s gives "cat 40.0 ms (3.00x)".
      if (t < 0) continue;
      text += std::string(text.empty() ? "" : ";  ") + tool + " " + Seconds(t);
      if (figure >= 0) text += " (" + Ratio(figure, t) + ")";
    }
    return text;
  }

  // Peak memory per byte of the file, whole process; a lower bound when the open did not end.
  void PeakRow(const std::string& name, double fileBytes, bool finished) const {
    const double peak = r_.Median(name + "/peak");
    if (peak <= 0 || fileBytes <= 0) return;
    // An unfinished open might have gone on growing, so its figure is marked >= and cannot meet
    // the target. For a finished one, 120 MB for a 50 MB file is 2.40 B/B and misses.
    Row("    peak memory per file byte (the whole process)",
        Printed(finished ? "%.2f B/B" : ">= %.2f B/B", peak / fileBytes), "<= 2 B/B",
        finished && peak / fileBytes <= 2);
    Beside(Printed("%.0f MB at the peak", peak / 1e6) +
           Printed("; the empty start %.0f MB", r_.Median("start/peak") / 1e6));
  }

  // An open with an absolute target (0: a baseline without one) and a target as a ratio to the
  // floor (0: none).
  void Open(const std::string& name, const std::string& work, double maxSeconds,
            double maxFloorRatio, double fileBytes) const {
    const double net = Net(name), floor = r_.Median(name + "/floor");
    // A maxSeconds of 0 passes nullopt rather than false, so a baseline gets no verdict instead of
    // a missed one.
    Row(work, Seconds(net), maxSeconds > 0 ? "<= " + Seconds(maxSeconds) : "(a baseline)",
        maxSeconds > 0 ? std::optional<bool>(net >= 0 && net <= maxSeconds) : std::nullopt);
    WhyMissing(name);
    if (net >= 0 && maxSeconds > 0)
      Beside("from the start: the window mapped at " + Seconds(r_.Median(name + "/map")) +
             ", the document painted and answering at " + Seconds(r_.Median(name)) +
             ", the CPU quiet from " + Seconds(r_.Median(name + "/quiet")));
    Beside(Peers(name, net));
    if (maxFloorRatio > 0)
      Row("    the same, as a ratio to the floor", Ratio(net, floor),
          Printed("<= %.1fx the floor", maxFloorRatio),
          net >= 0 && floor > 0 && net / floor <= maxFloorRatio);
    if (maxSeconds > 0) PeakRow(name, fileBytes, net >= 0);
  }

  // An open whose target is a ratio to another open.
  void RelativeOpen(const std::string& name, const std::string& work, const std::string& base,
                    double maxRatio) const {
    const double net = Net(name), baseNet = Net(base);
    // The base name is both the key into the results and the text of the target column. With 0.12
    // s against 0.10 s the ratio is 1.20x, which meets a limit of 1.3.
    Row(work, Seconds(net) + " (" + Ratio(net, baseNet) + ")",
        Printed("<= %.1fx ", maxRatio) + base,
        net >= 0 && baseNet > 0 && net / baseNet <= maxRatio);
    WhyMissing(name);
    Beside(Peers(name, net));
  }

  // A kind of key: median, first and maximum; the target holds for the maximum.
  void Key(const std::string& name, const std::string& work, double maxSeconds) const {
    const double max = r_.Max(name);
    // A recorded problem fails the row even when the maximum is within the limit.
    Row(work, Seconds(max) + " max", "<= " + Seconds(maxSeconds) + " (the max)",
        max >= 0 && max <= maxSeconds && !r_.Failed(name));
    Beside("median " + Seconds(r_.Median(name)) + ", first " + Seconds(r_.FirstMedian(name)) +
           Printed(", %.0f keys", static_cast<double>(r_.Count(name))));
    WhyMissing(name);
  }

  void Timed(const std::string& name, const std::string& work, double figure, double maxSeconds,
             const std::string& beside = {}) const {
    // The caller passes the figure because it may be derived, such as a net time or a sum of two
    // medians; the name serves only to find problems and notes.
    Row(work, Seconds(figure), "<= " + Seconds(maxSeconds),
        figure >= 0 && figure <= maxSeconds && !r_.Failed(name));
    Beside(beside);
    WhyMissing(name);
  }

  // A figure with a target as a ratio to a standard tool's.
  void BesideTool(const std::string& name, const std::string& work, double figure, double tool,
                  const std::string& toolName, double maxRatio) const {
    // This prints no notes, so the caller sees to them: for copy the Timed row above has printed
    // them, and save calls WhyMissing itself.
    Row(work, Seconds(figure) + " (" + Ratio(figure, tool) + ")",
        Printed("<= %.1fx ", maxRatio) + toolName,
        figure >= 0 && tool > 0 && figure / tool <= maxRatio && !r_.Failed(name));
  }

 private:
  const window_results::Results& r_;
};

}  // namespace

void Print(const window_results::Results& r, const window_work::Documents& d,
           const std::set<std::string>& groups, int runs) {
  const Table t(r);
  std::printf(
      "\nThe editor from outside: %d runs, medians unless named; xm's clock, Xvfb without a "
      "window manager\n",
      runs);
  Row("work", "measured", "target", std::nullopt);
  if (r.Count("start"))
    Row("start with an empty document, painted and answering", Seconds(r.Median("start")),
        "(subtracted below)", std::nullopt);
  if (groups.count("open")) {
    t.Open("windows50", "open 50 MB Windows-1255 (automatic width on)", 0.15, 1.5,
           Size(d.windows50));
    t.Open("windows500", "open 500 MB Windows-1255", 1.5, 0, Size(d.windows500));
    t.RelativeOpen("utf8", "open 50 MB UTF-8 Hebrew", "windows50", 1.3);
    t.Open("windows20", "open 20 MB Windows-1255", 0, 0, Size(d.windows20));
    t.RelativeOpen("dos20", "open 20 MB DOS Hebrew, question and conversion", "windows20", 1.3);
  }
  if (groups.count("keys")) {
    t.Key("keys/a", "a key typed in the middle of 50 MB", 0.005);
    t.Key("keys/BackSpace", "Backspace in the middle of 50 MB", 0.005);
    t.Key("keys/Next", "PageDown in the middle of 50 MB", 0.005);
    t.Key("keys/ctrl+End", "Ctrl+End in 50 MB", 0.005);
  }
  if (groups.count("line")) {
    const double open = t.Net("line"), floor = r.Median("line/floor");
    t.Timed("line", "open a 10 MB single line", open, 0.2,
            "floor " + Seconds(floor) + (open >= 0 ? " (" + Ratio(open, floor) + ")" : ""));
    t.Key("line/a", "    a key typed in it", 0.020);
    t.Key("line/End", "    End", 0.020);
    t.Key("line/Home", "    Home", 0.020);
  }
  if (groups.count("wrap")) {
    t.Key("wrap/on", "F8 on 50 MB: word wrap on", 0.050);
    t.Key("wrap/off", "F8 on 50 MB: word wrap off", 0.050);
    t.Key("wrap/ctrl+End", "Ctrl+End while wrapped", 0.020);
  }
  if (groups.count("copy")) {
    const double select = r.Median("copy/select"), answer = r.Median("copy/answer");
    // Either part unknown makes the sum unknown; without the test, a select of -1 and an answer of
    // 1.5 s would pass for 0.5 s.
    t.Timed("copy", "Select all + Ctrl+C on 50 MB, until it answers",
            select < 0 || answer < 0 ? -1 : select + answer, 0.010,
            "select all " + Seconds(select) + "; Ctrl+C " + Seconds(answer) +
                " (the clipboard owned after " + Seconds(r.Median("copy/owner")) + ")");
    const double xclip = r.Median("copy/xclip");
    t.BesideTool("copy", "    Ctrl+C until another client holds all of it", r.Median("copy/held"),
                 xclip, "xclip", 1.5);
    Beside("xclip serving a file of the same bytes: " + Seconds(xclip) +
           " from its start until read whole");
  }
  if (groups.count("replace"))
    for (const auto& [name, work, limit] :
         {std::tuple{"replace50", "Replace all of 100,000 matches in 50 MB", 0.070},
          std::tuple{"replace30", "Replace all of 800,000 matches in 30 MB", 0.5}}) {
      const std::string n = name;
      const double figure = r.Median(n), sed = r.Median(n + "/sed");
      const double memory = r.Median(n + "/memory");
      t.Timed(n, work, figure, limit,
              "sed " + Seconds(sed) + " (" + Ratio(figure, sed) + ");  in memory " +
                  Seconds(memory) + " (" + Ratio(figure, memory) + ")");
    }
  if (groups.count("find")) t.Timed("find", "F3 to a match 40 MB away", r.Median("find"), 0.050);
  if (groups.count("save")) {
    const double cp = r.Median("save/cp");
    t.BesideTool("save", "Ctrl+S of 50 MB after an edit, until on disk", r.Median("save"), cp,
                 "cp + fsync", 1.2);
    Beside("the new file in place after " + Seconds(r.Median("save/disk")) + ";  cp + fsync " +
           Seconds(cp));
    t.WhyMissing("save");
  }
  if (groups.count("empty")) {
    // Like any other file of its size: per byte no slower than the 50 MB open, within 1.3x.
    const double bytes = Size(d.emptyLines), net = t.Net("empty"), base = t.Net("windows50");
    // Time per byte over time per byte: 0.30 s for 134,217,728 bytes against 0.10 s for 50,000,024
    // gives 1.12x, though the open took three times as long. Without a windows50 figure the ratio
    // is -1 and the target is missed.
    const double ratio = net < 0 || base <= 0 ? -1 : (net / bytes) / (base / Size(d.windows50));
    Row("open 128 MiB of empty lines",
        net < 0 ? "n/a" : Seconds(net) + " (" + Printed("%.2fx", ratio) + ")",
        "<= 1.3x windows50, a byte", ratio >= 0 && ratio <= 1.3);
    t.WhyMissing("empty");
    t.PeakRow("empty", bytes, net >= 0);
    Beside(t.Peers("empty", net));
  }
  Row("100,000 random edits at 50 MB", "see bench_pieces", "(the model alone)", std::nullopt);
  // This covers every name with a problem, even one whose group has no rows above, since groups
  // filters only the rows.
  if (!r.Problems().empty()) {
    std::printf("\nMeasures that failed (the benchmark fails):\n");
    for (const auto& [name, what] : r.Problems())
      std::printf("  %s: %s\n", name.c_str(), what.c_str());
  }
}

}  // namespace window_table
