#include "print/km_print.h"

#include <QWidget>
#include <exception>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/memo.h"
#include "platform/printsurface.h"
#include "platform/textcodec.h"
#include "util/km_util.h"

namespace km_print {

std::int32_t TopMargin = 0;
std::int32_t BotMargin = 0;
std::int32_t LineMargin = 0;

namespace {

void Say(platform::Memo* memo, const QString& text) {
  platform::CurrentDialogs().ShowMessage(memo->window(), text);
}

}  // namespace

void SetPrintAlignment(platform::Memo* memo, platform::PrintSurface& surface, int& x) {
  const bool rtl = km_util::IsRightToLeft(memo);
  const bool ok =
      surface.SetTextAlign(rtl ? platform::TextAlign::RightRtl : platform::TextAlign::Left);
  x = rtl ? surface.PageWidth() - LineMargin : LineMargin;
  if (!ok) Say(memo, QStringLiteral("Printing Error in SetTextAlign"));
}

void PrintLines(platform::Memo* memo, const QString& title, platform::PrintSurface& surface,
                const PageStart& pageStart) {
  const QList<QByteArray> lines = memo->Lines();
  if (lines.isEmpty()) {
    Say(memo, QStringLiteral("...אין מה להדפיס"));
    return;
  }
  bool begun = false;
  try {
    // The wait cursor while the job runs; messages come after it.
    const platform::BusyCursor busy;
    surface.BeginDoc(title);
    begun = true;
    int page = 1;
    const auto goOn = [&] { return !pageStart || pageStart(page); };
    if (!goOn()) {
      surface.Abort();
      return;
    }
    // The face the editor draws with: the design face stands for a fixed or a proportional one.
    surface.SetFont(memo->DrawFont(), memo->TextColor());
    qint64 y = TopMargin;
    const qint64 height = surface.TextExtent(QString::fromUtf16(kSample)).height();
    const qint64 limit = qint64(surface.PageHeight()) - height - BotMargin;
    int x = 0;
    SetPrintAlignment(memo, surface, x);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      QByteArray line = lines[i].left(kMaxLine);
      line.replace('\t', ' ');
      surface.TextOut(x, int(y), platform::DecodeText(line));
      y += height;
      // A new page only when another line follows: no document ends with an empty page.
      if (y >= limit && i + 1 < lines.size()) {
        ++page;
        if (!goOn()) {
          surface.Abort();
          return;
        }
        surface.NewPage();
        SetPrintAlignment(memo, surface, x);
        y = TopMargin;
      }
    }
    surface.EndDoc();
  } catch (const std::exception& e) {
    if (begun) surface.Abort();
    Say(memo, QStringLiteral("Printing error: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace km_print
