#include "platform/printsurface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/errors.h"

namespace platform {
namespace {

// Wide enough for any line: text is neither wrapped nor clipped.
constexpr int kFar = 1 << 22;

[[noreturn]] void Fail(const QPrinter& printer, const char* what) {
  const QString where = printer.outputFormat() == QPrinter::PdfFormat
                            ? QStringLiteral("cannot write ") + printer.outputFileName()
                            : QStringLiteral("printer ") + printer.printerName();
  throw PrintError((where + QStringLiteral(": ") + QLatin1String(what)).toStdString());
}

}  // namespace

PrinterSurface::PrinterSurface(QPrinter& printer) : printer_(printer) {}

PrinterSurface::~PrinterSurface() {
  if (painter_.isActive()) painter_.end();
}

void PrinterSurface::BeginDoc(const QString& title) {
  printer_.setDocName(title);
  if (!painter_.begin(&printer_)) Fail(printer_, "the job did not start");
}

void PrinterSurface::NewPage() {
  if (!printer_.newPage()) Fail(printer_, "no new page");
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PrinterSurface::EndDoc() {
  if (!painter_.end() || printer_.printerState() == QPrinter::Error)
    Fail(printer_, "the job did not end");
}

void PrinterSurface::Abort() {
  printer_.abort();
  if (painter_.isActive()) painter_.end();
}

int PrinterSurface::PageWidth() const { return printer_.width(); }
int PrinterSurface::PageHeight() const { return printer_.height(); }

void PrinterSurface::SetFont(const QFont& font, const QColor& color) {
  painter_.setFont(font);
  painter_.setPen(color);
  lineHeight_ = painter_.fontMetrics().height();
}

QSize PrinterSurface::TextExtent(const QString& text) {
  const QFontMetrics metrics = painter_.fontMetrics();
  return {metrics.horizontalAdvance(text), metrics.height()};
}

bool PrinterSurface::SetTextAlign(TextAlign align) {
  // The reading order of the paragraph; the alignment of TextOut is absolute, so that Qt does not
  // mirror it. A painter with no document begun keeps no state and takes no direction.
  const Qt::LayoutDirection direction =
      align == TextAlign::RightRtl ? Qt::RightToLeft : Qt::LeftToRight;
  painter_.setLayoutDirection(direction);
  if (painter_.layoutDirection() != direction) return false;
  align_ = align;
  return true;
}

void PrinterSurface::TextOut(int x, int y, const QString& text) {
  if (text.isEmpty()) return;
  const int flags = Qt::AlignAbsolute | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
  if (align_ == TextAlign::RightRtl)
    painter_.drawText(QRect(x - kFar, y, kFar, lineHeight_), flags | Qt::AlignRight, text);
  else
    painter_.drawText(QRect(x, y, kFar, lineHeight_), flags | Qt::AlignLeft, text);
}

QString PdfNameFor(const QString& documentPath) {
  if (documentPath.isEmpty()) return QDir::current().absoluteFilePath(QStringLiteral("kulmo.pdf"));
  const QFileInfo info(documentPath);
  QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot > 0) name.truncate(dot);
  return QDir(info.absolutePath()).absoluteFilePath(name + QStringLiteral(".pdf"));
}

void PreparePrinter(QPrinter& printer, const QString& title, const QString& pdfName) {
  printer.setDocName(title);
#ifdef _WIN32
  Q_UNUSED(pdfName);
#else
  // The name the dialog offers for its PDF printer; naming it chooses that printer, so a real
  // default printer is chosen again afterwards.
  printer.setOutputFileName(pdfName);
  const QString fallback = QPrinterInfo::defaultPrinterName();
  if (!fallback.isEmpty()) printer.setPrinterName(fallback);
#endif
}

}  // namespace platform
