#include "platform/dispatch.h"

#include <exception>

#include <QString>

#include "platform/dialogs.h"

namespace platform {

void Dispatch(QWidget* parent, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    CurrentDialogs().ErrorBox(parent, QString::fromUtf8(e.what()));
  } catch (...) {
    CurrentDialogs().ErrorBox(parent, QStringLiteral("Unknown error."));
  }
}

}  // namespace platform
