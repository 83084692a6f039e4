// The editor started and driven from outside through xm (bench/xm.c): its window as a person
// sees it, on the X server of DISPLAY.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xm_client {

// One line of xm's output: key=value pairs.
using Fields = std::map<std::string, std::string>;
Fields ParseFields(std::string_view line);
// The number under `key`, or -1 when there is none.
double Number(const Fields& fields, const std::string& key);

struct Setup {
  std::string xm;      // the xm program
  std::string editor;  // the editor's program
  std::string folder;  // for xm's output and the editor's log
};
void SetUp(Setup setup);

// The editor's text area inside its main window, as insets from the window's edges.
inline constexpr const char* kTextArea = "10,60,20,30";

struct OpenOptions {
  std::string region = kTextArea;
  int dark = 400;      // dark pixels that make the region painted
  std::string answer;  // a key to answer the question that the open asks
  bool keep = false;   // leave the editor running
  double timeout = 120;
};

// `xm open` of the editor with `arguments`: its fields, or nullopt when xm did not run.
std::optional<Fields> Open(const std::vector<std::string>& arguments, const OpenOptions& options);

// A running editor, started with OpenOptions::keep.
struct Editor {
  unsigned long window = 0;
  pid_t pid = 0;
  Fields opened;  // what `xm open` reported
};

// Why an editor did not get to its painted document.
struct NotStarted {
  std::string why;
  bool slow = false;  // it asked a question or was not painted in time; otherwise it failed
};

// Starts the editor and waits until its document is painted and it answers; nullopt, with the
// reason in `failure`, when it did not get there.
std::optional<Editor> Start(const std::vector<std::string>& arguments, NotStarted& failure,
                            const OpenOptions& options = {});
// Ends the editor (SIGTERM, SIGKILL after three seconds).
void End(Editor& editor);

// Untimed keys to a window; false when it (or `answering`, when the keys close it) did not
// answer after them. The answer does not promise that a long piece of work that a key started
// (a save) has ended: wait for its result.
bool Send(unsigned long window, const std::vector<std::string>& keys, unsigned long answering = 0);

struct KeyOptions {
  double timeout = 60;  // seconds per key
  bool focus = true;    // focus the window first
  std::string file;     // the key saves this file: time until it is replaced
};

// `xm keys`: one line of fields per key, in order.
std::vector<Fields> Keys(const Editor& editor, const std::vector<std::string>& keys,
                         const KeyOptions& options = {});
// What a person waits for after a key: until painted (or, for a save, the file on disk) and the
// window answering again; -1 when that did not happen.
double WaitedMs(const Fields& key);

// Ctrl+S, until the file is replaced on the disk and the window answers; false when it was not.
bool Save(const Editor& editor, const std::string& file);

// The editor's second window (a dialog) once it is up and answers.
std::optional<unsigned long> WaitDialog(const Editor& editor);
// True once that window is no longer on the screen.
bool WaitGone(const Editor& editor, unsigned long dialog);

// `xm copy` on the editor, or `xm serve` with `owner` (a command) holding the clipboard;
// `save` keeps the bytes read.
std::optional<Fields> Copy(const Editor& editor, const std::string& save);
std::optional<Fields> Serve(const std::vector<std::string>& owner);

}  // namespace xm_client
