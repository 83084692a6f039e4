// What a person waits for, timed from outside the editor. The built program is started as a
// command line starts it, under an X server without a window manager (run.sh starts Xvfb), and
// timed through its window by xm (bench/xm.c): an open until the document's first lines are
// painted and the window answers a ping, a key until its paint and the answer after it, a save
// until the file on disk is the new one, a copy until another client has read all of it. Each
// figure stands beside a standard tool doing the same work on the same input in the same run
// (cat, iconv, sed, cp + fsync, xclip) and beside the floor, reading, decoding and indexing the
// lines of the same bytes in one small loop; its target and a verdict follow.
//
// No Google Benchmark here: the times are xm's clock and std::chrono's.
//
//   bench_window [--runs N] [--only GROUP,...] [--keep]
//
// The groups, run in turn in each run so that the machine's drifting load falls on all alike:
// open, keys, line (a 10 MB single line), wrap, copy, replace, find, save, empty (128 MiB of empty
// lines, in the first run only). --keep leaves the folder of documents and logs.

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/window_results.h"
#include "bench/window_table.h"
#include "bench/window_work.h"
#include "bench/xm_client.h"

namespace {

namespace fs = std::filesystem;
using bench_support::Clock;
using bench_support::ReadWhole;
using window_work::Decoding;
using xm_client::Editor;
using xm_client::Fields;
using xm_client::Number;

window_work::Documents g_docs;
fs::path g_folder;

window_results::Results g_results;

void Record(const std::string& name, double value) { g_results.Record(name, value); }
void Problem(const std::string& name, const std::string& what) { g_results.Problem(name, what); }
void Missed(const std::string& name, const std::string& what) { g_results.Missed(name, what); }

void NotStarted(const std::string& name, const xm_client::NotStarted& failure) {
  (failure.slow ? Missed : Problem)(name, failure.why);
}

// ---------------------------------------------------------------------------------------------
// The standard tools and the floor

void TimeTool(const std::string& name, std::vector<std::string> args,
              const std::string& output = "/dev/null") {
  const bench_support::ChildRun run = bench_support::RunChild(std::move(args), output);
  if (run.succeeded)
    Record(name, run.seconds);
  else
    Problem(name, "the tool failed");
}

// sed on bytes, as the editor replaces them.
void TimeSed(const std::string& name, const fs::path& in, const fs::path& out) {
  setenv("LC_ALL", "C", 1);
  TimeTool(name, {"sed", "s/x7q/replaced/g", in.string()}, out.string());
  setenv("LC_ALL", "C.UTF-8", 1);
}

void TimeFloor(const std::string& name, const fs::path& path, Decoding decoding) {
  const window_work::FloorResult floor = window_work::Floor(path, decoding);
  if (floor.characters > 0)
    Record(name + "/floor", floor.seconds);
  else
    Problem(name + "/floor", "the file could not be read");
}

// Writes, as a save does, with nothing of earlier writes of that file system left to flush.
void FlushFileSystem() {
  const int fd = ::open(g_folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
}

// A fresh copy of a document for a run that changes it.
fs::path WorkCopy(const fs::path& document, const std::string& name) {
  const fs::path copy = g_folder / (name + "-work.txt");
  fs::copy_file(document, copy, fs::copy_options::overwrite_existing);
  return copy;
}

// Empty when the file holds exactly `expected`; otherwise where it differs and how.
std::string Difference(const fs::path& path, std::string_view expected) {
  const std::string got = ReadWhole(path);
  if (got == expected) return {};
  const auto at = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin());
  const auto bytes = [at](std::string_view text) {
    std::string hex;
    for (std::size_t i = at; i < std::min(text.size(), at + 6); ++i) {
      char two[4];
      std::snprintf(two, sizeof two, " %02x", static_cast<unsigned char>(text[i]));
      hex += two;
    }
    return hex;
  };
  return " (" + std::to_string(got.size()) + " bytes, " + std::to_string(expected.size()) +
         " expected; from byte " + std::to_string(at) + ":" + bytes(got) + ", expected" +
         bytes(expected) + ")";
}

// ---------------------------------------------------------------------------------------------
// The groups

void OpenDocument(const std::string& name, const fs::path& path, Decoding decoding,
                  const xm_client::OpenOptions& options = {}) {
  const std::optional<Fields> f = xm_client::Open({path.string()}, options);
  if (!f) {
    Problem(name, "xm did not run");
  } else if (!options.answer.empty()) {
    // Through the question: until it is up, then from the answer until the result is painted.
    if (Number(*f, "done") < 0)
      Missed(name, "the question did not come, or its answer did not end in a painted window");
    else
      Record(name, Number(*f, "question") + Number(*f, "done") - Number(*f, "sent"));
  } else if (Number(*f, "question") >= 0) {
    char what[160];
    std::snprintf(what, sizeof what,
                  "refused: a question came up %.2f s after the start (the file is past what "
                  "the editor holds)",
                  Number(*f, "question"));
    Missed(name, what);
  } else if (Number(*f, "answer") < 0) {
    char what[96];
    std::snprintf(what, sizeof what, "not painted and answering within %.0f s", options.timeout);
    Missed(name, what);
  } else {
    Record(name, Number(*f, "answer"));
    Record(name + "/map", Number(*f, "map"));
    Record(name + "/quiet", Number(*f, "quiet"));
  }
  // The peak of an open that was refused says nothing of the open.
  if (f && Number(*f, "hwm_kb") > 0 && Number(*f, "question") < 0)
    Record(name + "/peak", Number(*f, "hwm_kb") * 1024);
  TimeFloor(name, path, decoding);
  TimeTool(name + "/cat", {"cat", path.string()});
  const char* from = decoding == Decoding::Utf8     ? "UTF-8"
                     : decoding == Decoding::Dos862 ? "CP862"
                                                    : "CP1255";
  TimeTool(name + "/iconv", {"iconv", "-f", from, "-t",
                             decoding == Decoding::Utf8 ? "UTF-16LE" : "UTF-8", path.string()});
}

// The empty start, once in each run that needs it: what the opens are net of.
void StartOnce(int run) {
  static int measured = -1;
  if (measured == run) return;
  measured = run;
  xm_client::OpenOptions empty;
  empty.region = "0,0,0,0";  // the menus and the tool bar drawn
  empty.dark = 50;
  if (const auto f = xm_client::Open({}, empty); f && Number(*f, "answer") >= 0) {
    Record("start", Number(*f, "answer"));
    Record("start/map", Number(*f, "map"));
    Record("start/peak", Number(*f, "hwm_kb") * 1024);
  } else {
    Problem("start", "the empty window was not painted");
  }
}

void GroupOpen(int run) {
  StartOnce(run);
  OpenDocument("windows50", g_docs.windows50, Decoding::Windows1255);
  OpenDocument("windows500", g_docs.windows500, Decoding::Windows1255);
  OpenDocument("utf8", g_docs.utf8, Decoding::Utf8);
  OpenDocument("windows20", g_docs.windows20, Decoding::Windows1255);
  xm_client::OpenOptions dos;
  dos.answer = "Return";  // the first button: right to left
  OpenDocument("dos20", g_docs.dos20, Decoding::Dos862, dos);
}

// 128 MiB of empty lines, once: until the window is painted and answers (there is no text to
// see), within a minute.
void GroupEmptyLines(int run) {
  if (run > 0) return;
  StartOnce(run);
  xm_client::OpenOptions options;
  options.dark = 0;
  options.timeout = 60;
  OpenDocument("empty", g_docs.emptyLines, Decoding::Windows1255, options);
}

// Records each key's wait under prefix/key (the first of each kind in this run apart too);
// false when one was not painted.
bool RecordKeys(const std::string& prefix, const std::vector<Fields>& keys,
                const std::vector<std::string>& names) {
  if (keys.size() != names.size()) {
    Problem(prefix, "xm did not report every key");
    return false;
  }
  std::set<std::string> seen;
  bool all = true;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string name = prefix + "/" + names[i];
    const double ms = xm_client::WaitedMs(keys[i]);
    if (ms < 0) {
      Missed(name, "no paint came after the key in the time allowed");
      all = false;
      continue;
    }
    Record(name, ms / 1e3);
    if (seen.insert(name).second) g_results.RecordFirst(name, ms / 1e3);
  }
  return all;
}

std::vector<std::string> Repeat(const std::string& key, int times) {
  return std::vector<std::string>(static_cast<std::size_t>(times), key);
}

// Keys at the end of the line in the middle of 50 MB: Backspace, then letters typed, PageDown,
// Ctrl+End. The file saved afterwards shows that they edited that line.
void GroupKeys() {
  constexpr int kMiddle = 25'000'000, kEdits = 8;
  const fs::path path = WorkCopy(g_docs.windows50, "keys");
  xm_client::NotStarted why;
  std::optional<Editor> editor =
      xm_client::Start({"/SEL:" + std::to_string(kMiddle) + "_1", path.string()}, why);
  if (!editor) return NotStarted("keys", why);
  std::vector<std::string> keys = Repeat("BackSpace", kEdits), names = keys;
  for (const auto& more : {Repeat("a", kEdits), Repeat("Next", kEdits)}) {
    keys.insert(keys.end(), more.begin(), more.end());
    names.insert(names.end(), more.begin(), more.end());
  }
  for (int i = 0; i < 3; ++i) {
    keys.insert(keys.end(), {"ctrl+End", "ctrl+Home"});
    names.insert(names.end(), {"ctrl+End", "ctrl+Home"});
  }
  std::vector<Fields> timed;
  if (xm_client::Send(editor->window, {"End"})) timed = xm_client::Keys(*editor, keys);
  const bool saved = xm_client::Save(*editor, path.string());
  xm_client::End(*editor);
  std::string expected = ReadWhole(g_docs.windows50);
  const std::size_t lineEnd = expected.find("\r\n", kMiddle);
  expected.replace(lineEnd - kEdits, kEdits, std::string(kEdits, 'a'));
  if (const std::string d = Difference(path, expected); !saved || !d.empty())
    return Problem("keys", "the saved file does not show the keys' edit of the middle line" + d);
  RecordKeys("keys", timed, names);
}

void GroupLine(int run) {
  StartOnce(run);
  xm_client::NotStarted why;
  xm_client::OpenOptions options;
  options.dark = 200;  // one line of text
  std::optional<Editor> editor = xm_client::Start({g_docs.singleLine.string()}, why, options);
  TimeFloor("line", g_docs.singleLine, Decoding::Windows1255);
  if (!editor) return NotStarted("line", why);
  Record("line", Number(editor->opened, "answer"));
  Record("line/peak", Number(editor->opened, "hwm_kb") * 1024);
  xm_client::KeyOptions slow;
  slow.timeout = 120;
  const std::vector<std::string> keys = {"a", "End", "Home"};
  RecordKeys("line", xm_client::Keys(*editor, keys, slow), keys);
  xm_client::End(*editor);
}

void GroupWrap() {
  xm_client::NotStarted why;
  std::optional<Editor> editor = xm_client::Start({g_docs.windows50.string()}, why);
  if (!editor) return NotStarted("wrap", why);
  xm_client::KeyOptions slow;
  slow.timeout = 120;
  RecordKeys("wrap",
             xm_client::Keys(*editor, {"F8", "ctrl+End", "ctrl+Home", "ctrl+End", "F8"}, slow),
             {"on", "ctrl+End", "ctrl+Home", "ctrl+End", "off"});
  xm_client::End(*editor);
}

void GroupCopy(int run) {
  const fs::path reference = g_folder / "clipboard.txt";
  if (!fs::exists(reference)) bench_support::WriteWhole(reference, g_docs.windows50AsUtf8);
  const fs::path got = g_folder / "clipboard-read.txt";
  xm_client::NotStarted why;
  std::optional<Editor> editor = xm_client::Start({g_docs.windows50.string()}, why);
  if (!editor) return NotStarted("copy", why);
  const std::optional<Fields> f = xm_client::Copy(*editor, run == 0 ? got.string() : "");
  xm_client::End(*editor);
  const auto size = static_cast<double>(g_docs.windows50AsUtf8.size());
  if (!f || Number(*f, "bytes") != size || Number(*f, "selectall_paint_ms") < 0 ||
      Number(*f, "copy_answer_ms") < 0) {
    Problem("copy", "another client did not get the whole text");
  } else if (const std::string d = run == 0 ? Difference(got, g_docs.windows50AsUtf8) : "";
             !d.empty()) {
    Problem("copy", "the clipboard held other text than the document's" + d);
  } else {
    Record("copy/select", Number(*f, "selectall_answer_ms") / 1e3);
    Record("copy/answer", Number(*f, "copy_answer_ms") / 1e3);
    Record("copy/owner", Number(*f, "copy_owner_ms") / 1e3);
    Record("copy/held", Number(*f, "copy_total_ms") / 1e3);
  }
  const std::optional<Fields> x =
      xm_client::Serve({"xclip", "-selection", "clipboard", "-t", "UTF8_STRING", "-i", "-quiet",
                        reference.string()});
  if (!x || Number(*x, "bytes") != size)
    Problem("copy/xclip", "xclip did not hand over the whole file");
  else
    Record("copy/xclip", Number(*x, "total_ms") / 1e3);
}

// Ctrl+R, the find and the replace text, Tab to Replace all, and Space timed until the editor has
// painted and answers; the file saved afterwards must be sed's.
void ReplaceAll(const std::string& name, const fs::path& document, int run) {
  const std::string original = ReadWhole(document);
  const auto start = Clock::now();
  const std::string expected = window_work::ReplaceAll(original);
  Record(name + "/memory", bench_support::SecondsSince(start));
  const fs::path sedOut = g_folder / (name + "-sed.txt");
  TimeSed(name + "/sed", document, sedOut);
  if (const std::string d = run == 0 ? Difference(sedOut, expected) : ""; !d.empty())
    Problem(name + "/sed", "sed wrote other text" + d);

  const fs::path path = WorkCopy(document, name);
  xm_client::NotStarted why;
  std::optional<Editor> editor = xm_client::Start({path.string()}, why);
  if (!editor) return NotStarted(name, why);
  std::vector<Fields> timed;
  std::optional<unsigned long> dialog;
  if (xm_client::Send(editor->window, {"ctrl+r"})) dialog = xm_client::WaitDialog(*editor);
  if (dialog && xm_client::Send(*dialog, {"x", "7", "q", "Tab", "r", "e", "p", "l", "a", "c", "e",
                                          "d", "Tab", "Tab", "Tab", "Tab", "Tab"})) {
    xm_client::KeyOptions options;
    options.focus = false;  // the key goes to the dialog; the editor's window is watched
    options.timeout = 120;
    timed = xm_client::Keys(*editor, {"space"}, options);
    if (xm_client::Send(*dialog, {"Escape"}, editor->window)) xm_client::WaitGone(*editor, *dialog);
  }
  const bool saved = xm_client::Save(*editor, path.string());
  xm_client::End(*editor);
  if (timed.size() != 1 || xm_client::WaitedMs(timed[0]) < 0)
    return Missed(name, "Replace all did not end in a painted window in the time allowed");
  if (const std::string d = Difference(path, expected); !saved || !d.empty())
    return Problem(name, "the saved file is not the one sed writes" + d);
  Record(name, xm_client::WaitedMs(timed[0]) / 1e3);
}

void GroupReplace(int run) {
  ReplaceAll("replace50", g_docs.replace50, run);
  ReplaceAll("replace30", g_docs.replace30, run);
}

// F3 from the match at the top to the one 40 MB away, the find text taken from that selection by
// Ctrl+F (F3 acts once there is one); a letter typed over what F3 selected and saved shows
// where that was.
void GroupFind() {
  const fs::path path = WorkCopy(g_docs.windows50, "find");
  xm_client::NotStarted why;
  std::optional<Editor> editor = xm_client::Start({"/SEL:0_3", path.string()}, why);
  if (!editor) return NotStarted("find", why);
  std::vector<Fields> timed;
  std::optional<unsigned long> dialog;
  if (xm_client::Send(editor->window, {"ctrl+f"})) dialog = xm_client::WaitDialog(*editor);
  if (dialog && xm_client::Send(*dialog, {"Escape"}, editor->window) &&
      xm_client::WaitGone(*editor, *dialog))
    timed = xm_client::Keys(*editor, {"F3"});
  const bool saved =
      xm_client::Send(editor->window, {"q"}) && xm_client::Save(*editor, path.string());
  xm_client::End(*editor);
  std::string expected = ReadWhole(g_docs.windows50);
  expected.replace(window_work::kFarToken, window_work::kToken.size(), "q");
  if (timed.size() != 1 || xm_client::WaitedMs(timed[0]) < 0)
    return Missed("find", "F3 did not end in a painted window in the time allowed");
  if (const std::string d = Difference(path, expected); !saved || !d.empty())
    return Problem("find", "F3 did not select the match 40 MB away" + d);
  Record("find", xm_client::WaitedMs(timed[0]) / 1e3);
}

// A letter typed at the top, then Ctrl+S until the file on disk is the new one and the window
// answers; beside cp of the same bytes and fsync of that one file.
void GroupSave() {
  const fs::path path = WorkCopy(g_docs.windows50, "save");
  xm_client::NotStarted why;
  std::optional<Editor> editor = xm_client::Start({path.string()}, why);
  if (!editor) return NotStarted("save", why);
  std::vector<Fields> timed;
  if (xm_client::Send(editor->window, {"a"})) {
    FlushFileSystem();
    xm_client::KeyOptions options;
    options.file = path.string();
    timed = xm_client::Keys(*editor, {"ctrl+s"}, options);
  }
  xm_client::End(*editor);
  if (timed.size() != 1 || xm_client::WaitedMs(timed[0]) < 0)
    return Missed("save", "the file was not replaced in the time allowed after Ctrl+S");
  if (const std::string d = Difference(path, "a" + ReadWhole(g_docs.windows50)); !d.empty())
    return Problem("save", "the saved file does not hold the edited text" + d);
  Record("save", xm_client::WaitedMs(timed[0]) / 1e3);
  Record("save/disk", Number(timed[0], "file_ms") / 1e3);
  const fs::path copy = g_folder / "save-copy.txt";
  fs::remove(copy);
  FlushFileSystem();
  TimeTool("save/cp",
           {"sh", "-c", "cp -- \"$0\" \"$1\" && sync -- \"$1\"", path.string(), copy.string()});
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  bool keep = false;
  const std::vector<std::string> allGroups = {"open",    "keys", "line", "wrap", "copy",
                                              "replace", "find", "save", "empty"};
  std::set<std::string> groups(allGroups.begin(), allGroups.end());
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--only" && i + 1 < argc) {
      groups.clear();
      std::string list = argv[++i];
      for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        groups.insert(list.substr(at, comma - at));
        at = comma + 1;
      }
    } else if (a == "--keep") {
      keep = true;
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--only GROUP,...] [--keep]\n", argv[0]);
      return 2;
    }
  }
  for (const std::string& g : groups)
    if (std::find(allGroups.begin(), allGroups.end(), g) == allGroups.end()) {
      std::fprintf(stderr, "unknown group %s\n", g.c_str());
      return 2;
    }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "No X display: run this through bench/run.sh, which starts Xvfb.\n");
    return 2;
  }

  // The editor's private home, and its own copy of the program: no settings file of anyone's.
  g_folder = bench_support::NewFolder("bench_window");
  for (const char* sub :
       {"home/.config", "home/.local/state", "home/.local/share", "home/.cache", "runtime", "bin"})
    fs::create_directories(g_folder / sub);
  fs::permissions(g_folder / "runtime", fs::perms::owner_all);
  const fs::path home = g_folder / "home";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (g_folder / "runtime").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("LANG", "C.UTF-8", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  for (const char* name : {"WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"})
    unsetenv(name);
  const fs::path editor = g_folder / "bin" / "kulmo";
  fs::copy_file(KULMO_PROGRAM, editor);
  // The editor outlives the xm that started it: it comes back to this process to be reaped.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  xm_client::SetUp({XM_PROGRAM, editor.string(), g_folder.string()});

  std::fprintf(stderr, "bench_window: writing the documents in %s\n", g_folder.c_str());
  if (!window_work::WriteDocuments(g_folder, g_docs)) {
    std::fprintf(stderr, "the documents could not be written\n");
    fs::remove_all(g_folder);
    return 1;
  }
  const std::vector<std::pair<std::string, std::function<void(int)>>> work = {
      {"open", GroupOpen},
      {"keys", [](int) { GroupKeys(); }},
      {"line", GroupLine},
      {"wrap", [](int) { GroupWrap(); }},
      {"copy", GroupCopy},
      {"replace", GroupReplace},
      {"find", [](int) { GroupFind(); }},
      {"save", [](int) { GroupSave(); }},
      {"empty", GroupEmptyLines}};
  for (int run = 0; run < runs; ++run)
    for (const auto& [name, group] : work) {
      if (!groups.count(name)) continue;
      std::fprintf(stderr, "run %d/%d: %s\n", run + 1, runs, name.c_str());
      try {
        group(run);
      } catch (const std::exception& e) {
        Problem(name, e.what());
      }
    }
  window_table::Print(g_results, g_docs, groups, runs);
  if (keep)
    std::printf("\nThe documents and the editor's log are kept in %s\n", g_folder.c_str());
  else
    fs::remove_all(g_folder);
  return g_results.Problems().empty() ? 0 : 1;
}
