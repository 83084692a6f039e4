#pragma once
// Where companion programs are looked for. Standard library only.
#include <functional>
#include <string>
#include <string_view>

namespace km_util {

// Folders searched for WordPad on Windows ahead of the program search path.
inline constexpr std::string_view kWordPadFolders = "C:\\PROGRA~1\\ACCESS~1;";

// The program's own folder, listSeparator, then PATH whole (its own entries, empty ones
// included, are kept as they are). Trailing separators of the folder are dropped unless it is a
// root ("/", "C:\", "\"). '/' counts as a directory separator everywhere, '\' too when the
// list separator is ';' (Windows).
std::string ProgramSearchPathFrom(std::string_view exeFolder, std::string_view pathEnv,
                                  char listSeparator);

// Looks for fileName in each folder of searchList in order and returns the first candidate
// that isFile accepts, or an empty string. The bare name is never tried, and empty or relative
// entries (".", "bin") are skipped, so nothing is started from the current directory. dirSeparator
// goes between folder and name unless the folder already ends in it, in '/' or in ':' (a Windows
// drive).
std::string FindProgram(std::string_view fileName, std::string_view searchList, char listSeparator,
                        char dirSeparator, const std::function<bool(const std::string&)>& isFile);

}  // namespace km_util
