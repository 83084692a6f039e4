/*
 * Runs a handler inside a try block and sends whatever it throws to CurrentDialogs().ErrorBox,
 * reading the text of what() as UTF-8.
 */
#include "platform/dispatch.h"

#include <exception>

#include <QString>

#include "platform/dialogs.h"

namespace platform {

bool Dispatch(QWidget* parent, const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    CurrentDialogs().ErrorBox(parent, QString::fromUtf8(e.what()));
  } catch (...) {
    CurrentDialogs().ErrorBox(parent, QStringLiteral("Unknown error."));
  }
  return false;
}

}  // namespace platform
