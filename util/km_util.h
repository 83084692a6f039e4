#pragma once
// Small editor helpers.
#include "util/km_util_path.h"

#include <QString>
#include <QStringList>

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

// Where companion programs are looked for: the program's folder, then PATH whole, joined by the
// platform's list separator.
QString ProgramSearchPath();

// Starts fileName with arguments in directory (empty: the current one) as a separate process,
// neither waited for nor checked. Nothing is started from the current directory (see
// platform::StartProgram).
void RunProgram(const QString& fileName, const QStringList& arguments, const QString& directory);
// Editing helpers

// Zero-based index of the caret's line: the number of line breaks before the caret.
int CaretLine(const platform::Memo* memo);

// Deletes the run of word or gap characters that begins at the caret, undoably; the caret stays.
// Nothing at the end of the text.
void DeleteWordAtCaret(platform::Memo* memo);

}  // namespace km_util
