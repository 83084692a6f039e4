#include "platform/printsurface.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIODevice>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <string>

#include "platform/document.h"
#include "platform/errors.h"
#include "platform/filewriter.h"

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

[[noreturn]] void FailWriting(const filewriter::WriteError& e) {
  throw PrintError(std::string("cannot write ") + e.what());
}

}  // namespace

// The PDF's bytes into a filewriter::Stream. Qt's PDF engine does not look at what a write
// returns, so the first failure is kept here and reported by the surface.
class PdfOutput : public QIODevice {
 public:
  explicit PdfOutput(const QString& fileName) : stream_(NativePath::FromQString(fileName).Bytes()) {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  const std::string& Error() const { return error_; }
  // The rest of an abandoned document goes nowhere.
  void Discard() { discarded_ = true; }
  void Commit() {
    if (!error_.empty()) throw PrintError(error_);
    try {
      stream_.Commit();
    } catch (const filewriter::WriteError& e) {
      FailWriting(e);
    }
  }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (discarded_) return size;
    if (!error_.empty()) return -1;
    try {
      stream_.Write(std::string_view(data, static_cast<size_t>(size)));
      return size;
    } catch (const filewriter::WriteError& e) {
      error_ = std::string("cannot write ") + e.what();
      return -1;
    }
  }

 private:
  filewriter::Stream stream_;
  std::string error_;
  bool discarded_ = false;
};

PrinterSurface::PrinterSurface(QPrinter& printer) : printer_(printer) {}

PrinterSurface::~PrinterSurface() {
  if (pdfOutput_) pdfOutput_->Discard();
  if (painter_.isActive()) painter_.end();
}

void PrinterSurface::BeginDoc(const QString& title) {
  printer_.setDocName(title);
  QPaintDevice* device = &printer_;
  if (printer_.outputFormat() == QPrinter::PdfFormat) {
    if (printer_.outputFileName().isEmpty()) Fail(printer_, "no file name");
    try {
      pdfOutput_ = std::make_unique<PdfOutput>(printer_.outputFileName());
    } catch (const filewriter::WriteError& e) {
      FailWriting(e);
    }
    pdf_ = std::make_unique<QPdfWriter>(pdfOutput_.get());
    pdf_->setPdfVersion(printer_.pdfVersion());
    pdf_->setResolution(printer_.resolution());
    pdf_->setPageLayout(printer_.pageLayout());
    pdf_->setTitle(title);
    pdf_->setCreator(printer_.creator());
    device = pdf_.get();
  }
  if (!painter_.begin(device)) Fail(printer_, "the job did not start");
}

void PrinterSurface::CheckPdf() const {
  if (pdfOutput_ && !pdfOutput_->Error().empty()) throw PrintError(pdfOutput_->Error());
}

void PrinterSurface::NewPage() {
  if (!(pdf_ ? pdf_->newPage() : printer_.newPage())) Fail(printer_, "no new page");
  // A full disk stops the job at the page that found it.
  CheckPdf();
}

void PrinterSurface::EndDoc() {
  const bool ended = painter_.end();
  if (pdfOutput_) {
    CheckPdf();
    if (!ended) Fail(printer_, "the job did not end");
    pdfOutput_->Commit();
    pdf_.reset();
    pdfOutput_.reset();
    return;
  }
  if (!ended || printer_.printerState() == QPrinter::Error) Fail(printer_, "the job did not end");
}

void PrinterSurface::Abort() {
  if (pdfOutput_) {
    // Nothing of the document stays: its temporary file goes with the device.
    pdfOutput_->Discard();
    if (painter_.isActive()) painter_.end();
    pdf_.reset();
    pdfOutput_.reset();
    return;
  }
  printer_.abort();
  if (painter_.isActive()) painter_.end();
}

int PrinterSurface::PageWidth() const {
  return painter_.isActive() ? painter_.device()->width() : printer_.width();
}

int PrinterSurface::PageHeight() const {
  return painter_.isActive() ? painter_.device()->height() : printer_.height();
}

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

namespace {

// Turns a choice off whenever the dialog turns it on (as it does when another printer is chosen).
class KeepDisabled : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && event->type() == QEvent::EnabledChange && widget->isEnabled())
      widget->setEnabled(false);
    return false;
  }
};

}  // namespace

void KeepPageRangeOff(QPrintDialog& dialog) {
  auto* keeper = new KeepDisabled(&dialog);
  // The names Qt's print dialog gives its "Pages from … to" and "Pages" buttons.
  for (const char* name : {"printRange", "pagesRadioButton"}) {
    for (QRadioButton* button : dialog.findChildren<QRadioButton*>(QLatin1String(name))) {
      button->setEnabled(false);
      button->installEventFilter(keeper);
    }
  }
}

}  // namespace platform
