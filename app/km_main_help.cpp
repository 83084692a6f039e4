// The help window and the about box.
#include "app/km_main.h"
#include "app/km_main_p.h"
#include "help/km_read.h"

using namespace km_main_p;

// Brings the single help window to the front, and shows the about box with the document's name
// cleared for as long as the box is up.
void Tmainform::mnu_ReadMeClick() {
  if (!ReadMeForm) return;
  // Only the minimized bit is dropped, so a maximized help window comes back maximized.
  ReadMeForm->setWindowState(ReadMeForm->windowState() & ~Qt::WindowMinimized);
  ReadMeForm->show();
  ReadMeForm->raise();
  ReadMeForm->activateWindow();
}

QString Tmainform::AboutText() {
  return QStringList{
      QStringLiteral("Kulmo  גרסה: 1.25"),
      QString(),
      QString(),
      QStringLiteral("נכתב בידי צוות קולמו"),
      QStringLiteral("אין תמיכה טלפונית."),
      QStringLiteral("שאלות, הערות ודיווח על תקלות: ראו \"הערות ודיווח על תקלה\" בחלון העזרה"),
  }
      .join(u'\r');
}

void Tmainform::mnu_aboutClick() {
  const platform::NativePath saved = FFileName();
  // The name must be copied before this line, since clearing it would leave nothing to restore
  // after the box closes.
  SetFileName(QString());
  Dlg().MessageBox(this, AboutText(), QStringLiteral("Kulmo"), MsgIcon::None, MsgButtons::Ok);
  SetFileName(saved);
}
