#pragma once
// Runs command handlers. An error that a handler did not catch never reaches the event loop:
// its text is shown in the application's error box and the program carries on. True when the
// handler ran to its end, false when an error ended it.
#include <functional>

class QWidget;

namespace platform {

bool Dispatch(QWidget* parent, const std::function<void()>& handler);

}  // namespace platform
