// The print command.
#include <QPrinter>

#include "app/km_main.h"
#include "app/km_main_p.h"
#include "platform/printprogress.h"
#include "platform/printsurface.h"
#include "print/km_print.h"

using namespace km_main_p;

// Sets up a printer, lets the user confirm it in the print dialog, then passes the editor to
// km_print with a callback that reports each page. Declining the dialog leaves before the status
// text is touched.
void Tmainform::mnu_PrintClick() {
  const QString name = FFileName().ToQString();
  const QString caption = name.isEmpty() ? QStringLiteral("Kulmo") : name;
  QPrinter printer(QPrinter::HighResolution);
  platform::PreparePrinter(printer, caption, platform::PdfNameFor(name));
  if (!Dlg().ExecutePrint(this, printer)) return;
  SetStatusText(QStringLiteral("...מדפיס"));
  {
    // The page count as pages go, here and in the window that cancels the job.
    platform::PrintProgress progress(this);
    const auto pageStart = [this, &progress](int page) {
      const QString text = QStringLiteral("...מדפיס עמוד %1").arg(page);
      // False from here tells PrintLines that the job was cancelled.
      if (!progress.Page(text)) return false;
      SetStatusText(text);
      return true;
    };
    // Declared after the progress window, so it is destroyed first.
    platform::PrinterSurface surface(printer);
    km_print::PrintLines(Memo1, caption, surface, pageStart);
  }
  SetStatusText(QString());
}
