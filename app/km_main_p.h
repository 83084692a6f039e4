#pragma once
// Helpers shared by the main window's source files.
#include <QApplication>
#include <QString>

#include "app/km_filename.h"
#include "platform/dialogs.h"

namespace km_main_p {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

inline platform::Dialogs& Dlg() { return platform::CurrentDialogs(); }

// A wait cursor for the life of the object.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

inline QString LastComponent(const QString& name) {
  return QString::fromStdString(km_filename::LastComponent(name.toStdString()));
}

}  // namespace km_main_p
