// The print command.
#include <QPrinter>

#include "app/km_main.h"
#include "app/km_main_p.h"
#include "platform/printsurface.h"
#include "print/km_print.h"

using namespace km_main_p;

void Tmainform::mnu_PrintClick() {
  const QString name = FFileName().ToQString();
  const QString caption = name.isEmpty() ? QStringLiteral("Kulmo") : name;
  QPrinter printer(QPrinter::HighResolution);
  platform::PreparePrinter(printer, caption, platform::PdfNameFor(name));
  if (!Dlg().ExecutePrint(this, printer)) return;
  SetStatusText(QStringLiteral("...מדפיס"));
  {
    platform::PrinterSurface surface(printer);
    km_print::PrintLines(Memo1, caption, surface);
  }
  SetStatusText(QString());
}
