#pragma once
// Small editor helpers.
#include "util/km_util_path.h"

class QWidget;

namespace platform {
class Memo;
}

namespace km_util {

// Selection start (and caret) at `start`, then `length` characters from there; offsets count a
// line break as two and clamp to the end of the text. Scrolls the caret into view.
void SetSelection(platform::Memo* memo, int start, int length);

// Key down and key up of a key, delivered before the call returns.
void SendKey(QWidget* window, int key);

// Caret to the start of the document, nothing selected; the Home key is posted, so it takes
// effect after the calling command.
void GoToTop(platform::Memo* memo);

}  // namespace km_util
