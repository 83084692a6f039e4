#include "util/km_util.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/memo.h"

namespace km_util {

void SetSelection(platform::Memo* memo, int start, int length) { memo->SetSelection(start, length); }

void SendKey(QWidget* window, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &up);
}

void GoToTop(platform::Memo* memo) {
  memo->SetSelection(0, 0);
  QCoreApplication::postEvent(memo, new QKeyEvent(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier));
  QCoreApplication::postEvent(memo, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Home, Qt::NoModifier));
}

}  // namespace km_util
