#pragma once
// Recovery files: the text of a document that is discarded without being saved, written to a
// folder of the user's own before it goes, so that nothing typed is ever lost. The folder and
// its files are readable by their owner alone (they hold what a person chose not to save); the
// newest kKept files stay, the older ones are removed. Standard library and the system's file
// calls only.
#include <ctime>
#include <string>
#include <string_view>

namespace recovery {

// How many recovery files are kept.
constexpr int kKept = 20;

#ifdef _WIN32
// `localAppData`\Kulmo\recovery (%LOCALAPPDATA%, UTF-8).
std::string Folder(const std::string& localAppData);
#else
// `xdgStateHome`/kulmo for an absolute $XDG_STATE_HOME, else `home`/.local/state/kulmo.
std::string Folder(const std::string& xdgStateHome, const std::string& home);
#endif

// The name of the recovery file written at `when` (local time) for a document whose file is
// named `documentName` (its last component, empty for an untitled document): the time, a serial
// number that tells apart files of the same second, and the document's name, as in
// "2024-05-01_14-03-22_01_notes.txt" or "2024-05-01_14-03-22_01_untitled.txt". A long name is
// shortened, its extension kept.
std::string FileName(const std::tm& when, int serial, std::string_view documentName);

// Whether a file name is one that FileName gives: the files that are counted and removed.
bool IsRecoveryName(std::string_view name);

// Writes `bytes` as a new file in `folder`, made with its missing parents where needed, through
// the document writer (filewriter::Write), then removes the oldest recovery files beyond kKept.
// Returns the new file's path. Throws filewriter::WriteError when the file cannot be written
// whole, leaving none.
std::string Keep(const std::string& folder, std::string_view bytes, std::string_view documentName,
                 const std::tm& when);

}  // namespace recovery
