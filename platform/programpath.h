#pragma once
// Where programs are looked for, and the file manager's parameters on Windows. Standard library
// only.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The program's own folder, listSeparator, then PATH whole (its own entries, empty ones
// included, are kept as they are). Trailing separators of the folder are dropped unless it is a
// root ("/", "C:\", "\"); on Windows a folder holding ';' is quoted. '/' counts as a directory
// separator everywhere, '\' too when the list separator is ';' (Windows).
std::string ProgramSearchPathFrom(std::string_view exeFolder, std::string_view pathEnv,
                                  char listSeparator);

// Looks for fileName in each folder of searchList in order and returns the first candidate
// that isFile accepts, or an empty string. The bare name is never tried, and empty or relative
// entries (".", "bin", and on Windows a drive's current directory "D:" or "D:bin") are skipped,
// so nothing is started from a current directory. On Windows (';') an entry may be quoted, as in
// "C:\My Tools" or "C:\A;B", the quotes not part of the folder. dirSeparator goes between folder
// and name unless the folder already ends in it or in '/'.
std::string FindProgramIn(std::string_view fileName, std::string_view searchList,
                          char listSeparator, char dirSeparator,
                          const std::function<bool(const std::string&)>& isFile);

// explorer.exe's parameters for a target: "/e," then "/select," and the file (selectFile), or the
// folder. explorer.exe reads its command line itself, so a target holding a blank or a comma is
// quoted, a final backslash dropped first (\" would escape the quote); others go out as given.
std::string ExplorerParameters(std::string_view target, bool selectFile);

}  // namespace platform
