#pragma once
// Command-line reading. The reading and the order of application are pure (standard library
// only); ApplyCommandLine, at the bottom, carries them out on the main window.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace km_param {

// On a case-sensitive file system the upper-cased name of an existing file is another file, so a
// file argument is kept as typed there. On Windows the upper-cased form is kept.
#ifdef _WIN32
inline constexpr bool kKeepTypedFileName = false;
#else
inline constexpr bool kKeepTypedFileName = true;
#endif

// The values collected while reading the arguments. Everything starts false, 0 or empty.
struct CommandLine {
  bool hebrew = false;    // /H
  bool english = false;   // /E
  bool wrap = false;      // /W
  bool minimize = false;  // /MIN
  bool maximize = false;  // /MAX
  int selStart = 0;       // /SEL:start_length
  int selLength = 0;
  std::string fileName{};  // the last argument that names an existing file
  // /T- and /TB take effect at once while reading: the caller applies them before the plan.
  bool hideToolbar = false;    // /T-: hide ToolBar1 for this run
  bool raisedButtons = false;  // /TB: ToolBar1's buttons not flat
  bool noArguments = false;    // there was no argument at all

  bool operator==(const CommandLine&) const = default;
};

// Reads the arguments (argument 0, the program, excluded). Options are matched after ASCII
// upper-casing and win over file names; anything else that names an existing file
// (isExistingFile) becomes the file name, not expanded to a full path; the rest is ignored.
//
// keepTypedFileName: the file name is kept and tested as typed; otherwise the upper-cased
// form is tested and kept.
//
// /SEL:start_length: both parts must be whole decimal numbers (digits only, so no sign);
// otherwise, or without "_", the option is ignored and earlier values stay. Numbers above
// INT_MAX saturate there. Offsets past the end of the text are left for the editor to clamp
// (start + length may exceed INT_MAX: do not add them unchecked).
CommandLine ParseArguments(const std::vector<std::string>& args,
                           const std::function<bool(const std::string&)>& isExistingFile,
                           bool keepTypedFileName = kKeepTypedFileName);

// Splits a Windows command line: characters 1 to 32 separate arguments; a double quote opens
// or closes a stretch in which they belong to the argument; the quotes are dropped (so ""
// alone is an empty argument). A backslash is an ordinary character. Every argument is
// returned, the program (argument 0) first. Not needed on systems that pass arguments split.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);

enum class Step {
  SetDirectionRightToLeft,
  OpenDocument,  // OpenDocument(fileName)
  SetDirectionLeftToRight,
  ToggleWrap,    // mnu_WrapClick once
  SetSelection,  // SetSelection(Memo1, selStart, selLength)
  GoToTop,
  Maximize,  // the main window's state
  Minimize,  // the application
};

// What to do, in order, with the collected values. With noArguments set, only the right-to-left
// direction is set, whatever else the values say. hideToolbar and raisedButtons are not part of
// the plan.
std::vector<Step> PlanApplication(const CommandLine& commandLine);

// Reads the process's arguments and acts on the main window. Called once at start-up, with argc
// and argv as the toolkit left them (it takes its own options out): file names are their bytes,
// valid UTF-8 or not. On Windows the wide command line is read instead.
void ApplyCommandLine(int argc, char** argv);
// The same with the arguments given (argument 0, the program, excluded): on Windows as UTF-8,
// elsewhere as the system passes them.
void ApplyCommandLine(const std::vector<std::string>& args);

}  // namespace km_param
