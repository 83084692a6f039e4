#pragma once
// The printer object and its drawing calls: a document begun, paged and ended (or aborted), the
// printable size in device units, a font, text extents, text alignment and text out. Tests use
// a recording surface in its place. Beside it: the print dialog's set-up.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QSize>
#include <QString>
#include <memory>

class QPdfWriter;
class QPrintDialog;
class QPrinter;

namespace platform {

// How TextOut places a line: it begins at x and reads left to right, or it ends at x and reads
// right to left. y is the top of the line in both.
enum class TextAlign { Left, RightRtl };

class PrintSurface {
 public:
  virtual ~PrintSurface() = default;
  // Each of the four throws PrintError when the printer refuses.
  virtual void BeginDoc(const QString& title) = 0;
  virtual void NewPage() = 0;
  virtual void EndDoc() = 0;
  virtual void Abort() = 0;
  // The printable area, device units.
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  virtual void SetFont(const QFont& font, const QColor& color) = 0;
  virtual QSize TextExtent(const QString& text) = 0;
  // False when the alignment could not be set (no document begun): TextOut keeps the one it had.
  virtual bool SetTextAlign(TextAlign align) = 0;
  virtual void TextOut(int x, int y, const QString& text) = 0;
};

class PdfOutput;

// On a QPrinter, through a QPainter. The PDF printer's file is written through QPdfWriter onto a
// device that checks every write: into a temporary file beside it that takes its name only when
// the document is whole (a device such as /dev/full is written directly), so that a failed or
// abandoned job leaves no broken PDF and says why.
class PrinterSurface : public PrintSurface {
 public:
  explicit PrinterSurface(QPrinter& printer);
  ~PrinterSurface() override;
  void BeginDoc(const QString& title) override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;
  int PageWidth() const override;
  int PageHeight() const override;
  void SetFont(const QFont& font, const QColor& color) override;
  QSize TextExtent(const QString& text) override;
  bool SetTextAlign(TextAlign align) override;
  void TextOut(int x, int y, const QString& text) override;

 private:
  void CheckPdf() const;

  QPrinter& printer_;
  // The PDF printer's output while a document is begun; the writer is destroyed before its
  // device.
  std::unique_ptr<PdfOutput> pdfOutput_;
  std::unique_ptr<QPdfWriter> pdf_;
  QPainter painter_;
  TextAlign align_ = TextAlign::Left;
  int lineHeight_ = 0;
};

// The file name the PDF printer offers for a document: its path with the extension replaced by
// ".pdf", made absolute; "kulmo.pdf" in the current folder for an untitled document.
QString PdfNameFor(const QString& documentPath);

// Sets up a printer for the print dialog: the job's name, the PDF printer's file name, and the
// system's default printer chosen when there is one.
void PreparePrinter(QPrinter& printer, const QString& title, const QString& pdfName);

// Every line is always printed: the print dialog's page-range choices ("Pages from … to" and
// "Pages") are disabled, and stay so when another printer is chosen.
void KeepPageRangeOff(QPrintDialog& dialog);

}  // namespace platform
