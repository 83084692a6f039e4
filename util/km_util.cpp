#include "util/km_util.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/memo.h"
#include "platform/shell.h"

namespace km_util {

bool IsRightToLeft(const platform::Memo* memo) { return memo->RightToLeftReading(); }

void SetSelection(platform::Memo* memo, int start, int length) {
  memo->SetSelection(start, length);
}

void DeliverPostedKeys(platform::Memo* memo) {
  QCoreApplication::sendPostedEvents(memo, QEvent::KeyPress);
  QCoreApplication::sendPostedEvents(memo, QEvent::KeyRelease);
}

void SendKey(platform::Memo* window, int virtualKey) {
  window->SendKeyMessage(true, virtualKey, 0);
  window->SendKeyMessage(false, virtualKey, 0);
}

void GoToTop(platform::Memo* memo) {
  memo->SetSelection(0, 0);
  QCoreApplication::postEvent(memo, new QKeyEvent(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier));
  QCoreApplication::postEvent(memo,
                              new QKeyEvent(QEvent::KeyRelease, Qt::Key_Home, Qt::NoModifier));
}

QString ProgramSearchPath() { return platform::ProgramSearchPath(); }

void RunProgram(const QString& fileName, const QStringList& arguments, const QString& directory) {
  platform::StartProgram(fileName, arguments, directory);
}

}  // namespace km_util
