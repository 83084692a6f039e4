#pragma once
// Small editor helpers.
#include <QString>
#include <QStringList>
#include <string_view>

#include "platform/memo.h"

namespace km_util {

// True when the editor reads right to left.
bool IsRightToLeft(const platform::Memo* memo);

// Selection start (and caret) at `start`, then `length` characters from there; offsets count a
// line break as two and clamp to the end of the text. Scrolls the caret into view.
void SetSelection(platform::Memo* memo, int start, int length);

// Delivers the keys posted to the editor (GoToTop's Home) now, so that a selection made next
// is not collapsed by them later.
void DeliverPostedKeys(platform::Memo* memo);

// Key down and key up of a virtual key, each with lParam 0, delivered before the call returns.
void SendKey(platform::Memo* window, int virtualKey);

// Caret to the start of the document, nothing selected; the Home key is posted, so it takes
// effect after the calling command.
void GoToTop(platform::Memo* memo);

// ---------------------------------------------------------------------------------------------
// Other programs

// The companion file-search program's file name on this platform.
#ifdef _WIN32
inline constexpr std::string_view kSearchProgram = "SARKAN.EXE";
#else
inline constexpr std::string_view kSearchProgram = "sarkan";
#endif
// Folders searched for WordPad on Windows ahead of the program search path.
inline constexpr std::string_view kWordPadFolders = "C:\\PROGRA~1\\ACCESS~1;";

// Where companion programs are looked for: the program's folder, then PATH whole, joined by the
// platform's list separator (platform::ProgramSearchPathFrom).
QString ProgramSearchPath();

// Starts fileName with arguments in directory (empty: the current one) as a separate process,
// neither waited for nor checked. Nothing is started from the current directory (see
// platform::StartDetached).
void RunProgram(const QString& fileName, const QStringList& arguments,
                const QString& directory = QString());
// Editing helpers

// Zero-based index of the caret's line: the number of line breaks before the caret.
int CaretLine(const platform::Memo* memo);

// Deletes the run of word or gap characters that begins at the caret, undoably; the caret stays.
// Nothing at the end of the text.
void DeleteWordAtCaret(platform::Memo* memo);

}  // namespace km_util
