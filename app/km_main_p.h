#pragma once
// Helpers shared by the main window's source files.
#include <QString>

#include "app/km_filename.h"
#include "platform/application.h"
#include "platform/dialogs.h"

namespace km_main_p {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

inline platform::Dialogs& Dlg() { return platform::CurrentDialogs(); }

using platform::BusyCursor;

inline QString LastComponent(const QString& name) {
  return QString::fromStdString(km_filename::LastComponent(name.toStdString()));
}

}  // namespace km_main_p
