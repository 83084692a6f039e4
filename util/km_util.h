#pragma once
// Small editor helpers.
#include "util/km_util_path.h"

#include "platform/memo.h"

namespace km_util {

using platform::VK_HOME;

// True when the editor reads right to left.
bool IsRightToLeft(const platform::Memo* memo);

// Selection start (and caret) at `start`, then `length` characters from there; offsets count a
// line break as two and clamp to the end of the text. Scrolls the caret into view.
void SetSelection(platform::Memo* memo, int start, int length);

// Key down and key up of a virtual key, each with lParam 0, delivered before the call returns.
void SendKey(platform::Memo* window, int virtualKey);

// Caret to the start of the document, nothing selected; the Home key is posted, so it takes
// effect after the calling command.
void GoToTop(platform::Memo* memo);

// ---------------------------------------------------------------------------------------------
// Editing helpers

// Zero-based index of the caret's line: the number of line breaks before the caret.
int CaretLine(const platform::Memo* memo);

// Deletes the run of word or gap characters that begins at the caret, undoably; the caret stays.
// Nothing at the end of the text.
void DeleteWordAtCaret(platform::Memo* memo);

}  // namespace km_util
