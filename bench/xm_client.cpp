/*
 * Drives the editor from outside by running the xm program once per request and reading back what
 * it printed. RunXm is the common path: it puts the program in front of the arguments, sends the
 * output to one file in the setup folder and returns its lines, which ParseFields turns into
 * key=value maps. SetUp has to come first, because the paths live in one shared object. Start
 * yields the Editor whose pid and window the later calls pass on, and End finishes that process.
 * Since the runs share one output file, they must not overlap.
 */
#include "bench/xm_client.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bench/bench_common.h"

namespace xm_client {

namespace {

Setup g_setup;

std::string OutputFile() { return g_setup.folder + "/xm.out"; }

// Runs xm with `args`; its output lines, or nullopt when it could not start.
std::optional<std::vector<std::string>> RunXm(std::vector<std::string> args, int* status) {
  args.insert(args.begin(), g_setup.xm);
  const bench_support::ChildRun run = bench_support::RunChild(std::move(args), OutputFile());
  if (run.status == -1) return std::nullopt;
  // WEXITSTATUS means something only after a normal exit. A run killed by a signal gives -1, so
  // callers that test for status 0 see it as failed.
  if (status) *status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
  std::vector<std::string> lines;
  // An output file that cannot be opened gives an empty list, not nullopt, so callers that need a
  // line also test for empty.
  std::ifstream in(OutputFile());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Hex(unsigned long window) {
  // The longest result, with a 64-bit value, is "0x", 16 digits and the terminator: 19 bytes.
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

// True once the process has ended (reaped by this process or by another).
bool Gone(pid_t pid) {
  int status = 0;
  // WNOHANG keeps this a poll. A child that has ended is reaped here, so a later call for the same
  // pid gets -1 and goes on to /proc.
  const pid_t r = waitpid(pid, &status, WNOHANG);
  if (r == pid) return true;
  if (r == 0) return false;
  // Not a child of ours: gone when /proc no longer shows it running.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all;
  if (!std::getline(stat, all)) return true;
  // The state letter follows the program name, which stands in parentheses and may itself contain
  // ')' or spaces; hence the search from the right. In "812 (ed) Z 1" the last ')' is at 7 and the
  // state at 9. Z is a process that has ended but was not yet reaped by its parent.
  const std::size_t close = all.rfind(')');
  return close == std::string::npos || close + 2 >= all.size() || all[close + 2] == 'Z';
}

}  // namespace

Fields ParseFields(std::string_view line) {
  Fields fields;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) {
    // The first '=' splits the word, so "a=b=c" gives a the value "b=c". Words without '=' are
    // dropped, and a repeated key keeps its last value.
    const std::size_t eq = word.find('=');
    if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return fields;
}

double Number(const Fields& fields, const std::string& key) {
  const auto it = fields.find(key);
  // Text that is not a number reads as 0, not -1, so callers can test for >= 0 to learn that a
  // field was there.
  return it == fields.end() ? -1 : std::strtod(it->second.c_str(), nullptr);
}

void SetUp(Setup setup) {
  g_setup = std::move(setup);
  setenv("XM_LOG", (g_setup.folder + "/editor.log").c_str(), 1);
}

std::optional<Fields> Open(const std::vector<std::string>& arguments, const OpenOptions& options) {
  std::vector<std::string> args = {"open",
                                   "--region",
                                   options.region,
                                   "--dark",
                                   std::to_string(options.dark),
                                   "--timeout",
                                   std::to_string(options.timeout)};
  if (options.keep) args.push_back("--keep");
  if (!options.answer.empty()) args.insert(args.end(), {"--answer", options.answer});
  args.push_back("--");
  args.push_back(g_setup.editor);
  args.insert(args.end(), arguments.begin(), arguments.end());
  const auto lines = RunXm(std::move(args), nullptr);
  if (!lines || lines->empty()) return std::nullopt;
  return ParseFields(lines->back());
}

std::optional<Editor> Start(const std::vector<std::string>& arguments, NotStarted& failure,
                            const OpenOptions& options) {
  // The caller's options are const and may say keep = false, but an Editor is of use only while
  // its process runs.
  OpenOptions keep = options;
  keep.keep = true;
  const std::optional<Fields> opened = Open(arguments, keep);
  if (!opened) {
    failure = {"xm did not run", false};
    return std::nullopt;
  }
  Editor editor;
  editor.opened = *opened;
  editor.pid = static_cast<pid_t>(Number(*opened, "pid"));
  editor.window = std::strtoul(opened->count("win") ? opened->at("win").c_str() : "0", nullptr, 0);
  // A missing "exited" or "pid" reads as -1 and so counts as not running.
  const bool running = Number(*opened, "exited") == 0 && editor.pid > 0;
  if (running && editor.window && Number(*opened, "answer") >= 0) return editor;
  if (!running)
    failure = {"the editor ended", false};
  else if (Number(*opened, "question") >= 0)
    failure = {"the editor asked a question instead", true};
  else
    failure = {"not painted and answering within " + std::to_string(int(options.timeout)) + " s",
               true};
  // The process was started with keep, so it would outlive this failure; no Editor is returned
  // through which the caller could end it.
  if (running) End(editor);
  return std::nullopt;
}

void End(Editor& editor) {
  // kill() with 0 signals the whole process group and with -1 every process it may reach, so
  // neither may get through.
  if (editor.pid <= 0) return;
  kill(editor.pid, SIGTERM);
  // 150 polls of 20 ms make the three seconds; the loop after SIGKILL waits as long again at most.
  for (int i = 0; i < 150 && !Gone(editor.pid); ++i) usleep(20'000);
  if (!Gone(editor.pid)) {
    kill(editor.pid, SIGKILL);
    for (int i = 0; i < 150 && !Gone(editor.pid); ++i) usleep(20'000);
  }
  // Makes a second End on the same Editor do nothing.
  editor.pid = 0;
}

bool Send(unsigned long window, const std::vector<std::string>& keys, unsigned long answering) {
  std::vector<std::string> args = {"send", "--win", Hex(window)};
  if (answering) args.insert(args.end(), {"--ping", Hex(answering)});
  args.insert(args.end(), keys.begin(), keys.end());
  int status = -1;
  return RunXm(std::move(args), &status) && status == 0;
}

std::vector<Fields> Keys(const Editor& editor, const std::vector<std::string>& keys,
                         const KeyOptions& options) {
  std::vector<std::string> args = {"keys",
                                   "--win",
                                   Hex(editor.window),
                                   "--pid",
                                   std::to_string(editor.pid),
                                   "--region",
                                   kTextArea,
                                   "--timeout",
                                   std::to_string(options.timeout)};
  if (!options.focus) args.push_back("--nofocus");
  if (!options.file.empty()) args.insert(args.end(), {"--file", options.file});
  args.insert(args.end(), keys.begin(), keys.end());
  std::vector<Fields> result;
  if (const auto lines = RunXm(std::move(args), nullptr))
    for (const std::string& line : *lines) result.push_back(ParseFields(line));
  return result;
}

double WaitedMs(const Fields& key) {
  const bool done = Number(key, "paint_ms") >= 0 || Number(key, "file_ms") >= 0;
  // With paint_ms=12 and answer_ms=15 the wait is 15; with neither paint_ms nor file_ms it is -1,
  // whatever answer_ms says.
  return done ? Number(key, "answer_ms") : -1;
}

bool Save(const Editor& editor, const std::string& file) {
  KeyOptions options;
  options.file = file;
  const std::vector<Fields> keys = Keys(editor, {"ctrl+s"}, options);
  return keys.size() == 1 && Number(keys[0], "file_ms") >= 0;
}

std::optional<unsigned long> WaitDialog(const Editor& editor) {
  int status = -1;
  const auto lines = RunXm({"dialog", "--pid", std::to_string(editor.pid), "--main",
                            Hex(editor.window), "--timeout", "30"},
                           &status);
  if (!lines || status != 0 || lines->empty()) return std::nullopt;
  const Fields fields = ParseFields(lines->back());
  // Tested first because at() throws for a missing key.
  if (!fields.count("dialog")) return std::nullopt;
  return std::strtoul(fields.at("dialog").c_str(), nullptr, 0);
}

bool WaitGone(const Editor& editor, unsigned long dialog) {
  int status = -1;
  return RunXm({"dialog", "--pid", std::to_string(editor.pid), "--main", Hex(editor.window),
                "--gone", Hex(dialog)},
               &status) &&
         status == 0;
}

std::optional<Fields> Copy(const Editor& editor, const std::string& save) {
  std::vector<std::string> args = {"copy", "--win", Hex(editor.window), "--timeout", "120"};
  if (!save.empty()) args.insert(args.end(), {"--save", save});
  const auto lines = RunXm(std::move(args), nullptr);
  if (!lines || lines->empty()) return std::nullopt;
  return ParseFields(lines->back());
}

std::optional<Fields> Serve(const std::vector<std::string>& owner) {
  std::vector<std::string> args = {"serve", "--timeout", "120", "--"};
  args.insert(args.end(), owner.begin(), owner.end());
  const auto lines = RunXm(std::move(args), nullptr);
  if (!lines || lines->empty()) return std::nullopt;
  return ParseFields(lines->back());
}

}  // namespace xm_client
