// Printing: the lines, places and pages a job draws, its messages, and the print command.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <functional>

#include "app/km_main.h"
#include "hebrew/km_heb.h"
#include "platform/dialogs.h"
#include "platform/fontdialog.h"
#include "platform/memo.h"
#include "platform/printprogress.h"
#include "platform/printsurface.h"
#include "platform/textcodec.h"
#include "print/km_print.h"
#include "tests/gui/fixture.h"
#include "tests/support/recording_surface.h"

namespace {

using namespace gui_test;
using platform::TextAlign;
using testing_support::RecordingSurface;
using testing_support::ShownDialog;

// The PostScript name of a face (its name table's record 6), as a PDF names its fonts.
QString PostScriptName(const QRawFont& face) {
  const QByteArray table = face.fontTable("name");
  const auto u16 = [&](qsizetype at) {
    return at + 2 <= table.size() ? (uchar(table[at]) << 8) | uchar(table[at + 1]) : 0;
  };
  const int count = u16(2), strings = u16(4);
  for (int i = 0; i < count; ++i) {
    const int record = 6 + 12 * i;
    if (u16(record + 6) != 6) continue;
    const int platform = u16(record), length = u16(record + 8), at = strings + u16(record + 10);
    if (platform == 1) return QString::fromLatin1(table.mid(at, length));
    QString name;
    for (int k = 0; k + 1 < length; k += 2) name += QChar(char16_t(u16(at + k)));
    return name;
  }
  return QString();
}

// The fonts a PDF draws with, as pdffonts lists them (without a subset's tag).
QStringList PdfFonts(const QString& pdf) {
  QProcess run;
  run.start(QStringLiteral("pdffonts"), {pdf});
  if (!run.waitForFinished(20000) || run.exitCode() != 0) return {QStringLiteral("<pdffonts>")};
  QStringList fonts = QString::fromUtf8(run.readAllStandardOutput()).split(u'\n');
  fonts = fonts.mid(2);  // the header and its rule
  QStringList names;
  for (const QString& line : fonts) {
    const QString name = line.section(u' ', 0, 0, QString::SectionSkipEmpty);
    if (!name.isEmpty()) names << name.mid(name.indexOf(u'+') + 1);
  }
  names.removeDuplicates();
  names.sort();
  return names;
}

class Print : public MainForm {
 protected:
  void TearDown() override {
    km_print::TopMargin = km_print::BotMargin = km_print::LineMargin = 0;
    MainForm::TearDown();
  }
  void Job(const QByteArray& text) {
    form->Memo1->SetText(text);
    km_print::PrintLines(form->Memo1, QStringLiteral("title"), surface);
  }
  QStringList Messages() const {
    QStringList texts;
    for (const ShownDialog& d : dialogs.Of(ShownDialog::Kind::Message)) texts << d.text;
    return texts;
  }
  // The texts the status bar painted while `run` ran, the credit line left out.
  QStringList StatusDuring(const std::function<void()>& run) {
    struct Watch : QObject {
      QLabel* panel;
      QStringList seen;
      bool eventFilter(QObject*, QEvent* e) override {
        const QString text = panel->text();
        if (e->type() == QEvent::Paint && text != Tmainform::CreditLine() &&
            (seen.isEmpty() || seen.last() != text))
          seen << text;
        return false;
      }
    } watch;
    watch.panel = form->StatusPanels[1];
    watch.panel->installEventFilter(&watch);
    run();
    watch.panel->removeEventFilter(&watch);
    return watch.seen;
  }
  // Prints the open document to `pdf` through the print command; Esc in the progress window once
  // the status bar shows page `escAt` (never when 0).
  void PrintTo(const QString& pdf, int escAt = 0) {
    dialogs.printToFile = pdf;
    dialogs.printAnswers = {true};
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
      if (form->StatusPanels[1]->text() != QStringLiteral("...מדפיס עמוד %1").arg(escAt)) return;
      QWidget* progress = QApplication::activeModalWidget();
      ASSERT_NE(progress, nullptr);
      QCoreApplication::postEvent(progress,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      press.stop();
    });
    if (escAt > 0) press.start(0);
    ASSERT_TRUE(Trigger(form->mnu_Print));
    EXPECT_EQ(form->StatusPanels[1]->text(), Tmainform::CreditLine());
  }
  static QByteArray Numbered(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i) text += "line " + QByteArray::number(i) + "\r\n";
    return text;
  }
  RecordingSurface surface;
};

TEST_F(Print, LinesEndAtTheRightForRightToLeftAndBeginAtTheLeftOtherwise) {
  struct Case {
    bool rtl;
    int lineMargin;
    TextAlign align;
    int x;
  };
  const Case cases[] = {
      {true, 0, TextAlign::RightRtl, 4800},
      {true, 150, TextAlign::RightRtl, 4650},
      {false, 0, TextAlign::Left, 0},
      {false, 150, TextAlign::Left, 150},
  };
  for (const Case& c : cases) {
    surface = RecordingSurface();
    km_print::LineMargin = c.lineMargin;
    km_print::TopMargin = 30;
    km_heb::SetDirection(form->Memo1, c.rtl ? drRightToLeft : drLeftToRight);
    // Hebrew letters in logical order, a tab: printed as the editor holds them, the tab a blank.
    Job("\xF9\xEC\xE5\xED\tworld\r\n\r\nend\r\n");
    ASSERT_EQ(surface.outs.size(), 3) << c.rtl;
    EXPECT_EQ(surface.outs[0].text, QStringLiteral("שלום world"));
    EXPECT_EQ(surface.outs[1].text, QString());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(surface.outs[i].x, c.x) << c.rtl << " line " << i;
      EXPECT_EQ(surface.outs[i].y, 30 + 100 * i);
      EXPECT_EQ(surface.outs[i].align, c.align);
    }
    EXPECT_EQ(surface.calls, (QStringList{"begin", "end"}));
  }
  EXPECT_EQ(surface.title, QStringLiteral("title"));
  // The face on paper is the face on screen, for either pitch of the design face.
  EXPECT_EQ(surface.font, form->Memo1->DrawFont());
  EXPECT_EQ(surface.color, form->Memo1->TextColor());
  EXPECT_EQ(surface.measured, QStringList{QStringLiteral("HeighTest בדיקת גובה לטקסט")});
  EXPECT_TRUE(Messages().isEmpty());

  const QFont fixed = surface.font;
  ASSERT_TRUE(Trigger(form->mnu_FontProp));
  Job("x\r\n");
  EXPECT_EQ(surface.font, form->Memo1->DrawFont());
  EXPECT_NE(QFontInfo(surface.font).family(), QFontInfo(fixed).family());
}

TEST_F(Print, PagesHoldTheLinesThatReachTheLimit) {
  struct Case {
    const char* what;
    int lines, height, lineHeight, top, bottom;
    QList<int> perPage;
  };
  const Case cases[] = {
      {"65 a page: exactly two pages, no empty third", 130, 6600, 100, 0, 0, {65, 65}},
      {"one more line", 131, 6600, 100, 0, 0, {65, 65, 1}},
      {"margins: limit 6000, from 1000", 60, 6600, 100, 1000, 500, {50, 10}},
      {"limit not a multiple of the height", 20, 1050, 100, 0, 0, {10, 10}},
      {"a line too tall for the page: a page each", 3, 6600, 7000, 0, 0, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    surface = RecordingSurface();
    surface.height = c.height;
    surface.lineHeight = c.lineHeight;
    km_print::TopMargin = c.top;
    km_print::BotMargin = c.bottom;
    Job(Numbered(c.lines));
    QList<int> perPage;
    int expectedY = c.top;
    for (const RecordingSurface::Out& out : surface.outs) {
      if (out.page > perPage.size()) {
        perPage.append(0);
        expectedY = c.top;
      }
      ++perPage.last();
      EXPECT_EQ(out.y, expectedY) << c.what;
      expectedY += c.lineHeight;
    }
    EXPECT_EQ(perPage, c.perPage) << c.what;
    EXPECT_EQ(surface.pages, c.perPage.size()) << c.what;
    EXPECT_EQ(surface.calls.last(), QStringLiteral("end")) << c.what;
  }
}

TEST_F(Print, EmptyDocumentsAndTheOneLineBreak) {
  Job("");
  EXPECT_EQ(Messages(), QStringList{QStringLiteral("...אין מה להדפיס")});
  EXPECT_TRUE(surface.calls.isEmpty()) << "no job begun";

  Job("\r\n");
  EXPECT_EQ(surface.calls, (QStringList{"begin", "end"})) << "one empty page";
  ASSERT_EQ(surface.outs.size(), 1);
  EXPECT_EQ(surface.outs[0].text, QString());
  EXPECT_EQ(Messages().size(), 1);
}

TEST_F(Print, ErrorsAreReportedAndTheJobAbandoned) {
  surface.failTextOutAt = 2;
  Job(Numbered(5));
  EXPECT_EQ(surface.calls, (QStringList{"begin", "abort"}));
  EXPECT_EQ(surface.outs.size(), 2);

  surface = RecordingSurface();
  surface.failBegin = true;
  Job(Numbered(5));
  EXPECT_TRUE(surface.calls.isEmpty()) << "nothing begun, nothing to abort";

  // A failed alignment is reported on every page and printing goes on.
  surface = RecordingSurface();
  surface.alignFails = true;
  surface.height = 600;
  Job(Numbered(6));
  EXPECT_EQ(surface.outs.size(), 6);
  EXPECT_EQ(surface.calls.last(), QStringLiteral("end"));

  const QString align = QStringLiteral("Printing Error in SetTextAlign");
  EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Printing error: paper jam"),
                                     QStringLiteral("Printing error: no printer"), align, align}));
}

// The printer's surface reports what its painter took: no alignment before a document is begun.
TEST_F(Print, PrinterSurfaceReportsWhetherTheAlignmentWasSet) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(Path(QStringLiteral("align.pdf")));
  platform::PrinterSurface surface(printer);
  EXPECT_FALSE(surface.SetTextAlign(TextAlign::RightRtl)) << "no document begun";
  surface.BeginDoc(QStringLiteral("align"));
  EXPECT_TRUE(surface.SetTextAlign(TextAlign::RightRtl));
  EXPECT_TRUE(surface.SetTextAlign(TextAlign::Left));
  surface.EndDoc();
  EXPECT_FALSE(surface.SetTextAlign(TextAlign::Left)) << "the document has ended";
}

// The job tells the window of each page; Esc or the Cancel button, pressed while a page prints,
// abandons the job before the next one begins, and nothing is said.
TEST_F(Print, TheProgressWindowShowsThePagesAndCancels) {
  enum class Press { Nothing, Esc, Cancel };
  for (const Press press : {Press::Nothing, Press::Esc, Press::Cancel}) {
    SCOPED_TRACE(int(press));
    surface = RecordingSurface();
    platform::PrintProgress progress(form.get());
    QStringList told, shown;
    surface.onNewPage = [&](int page) {
      shown << progress.PageLabel->text();
      if (page != 3 || press == Press::Nothing) return;
      // Queued as a person's key or click is, for the window to take between pages.
      if (press == Press::Esc)
        QCoreApplication::postEvent(
            &progress, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      else
        QMetaObject::invokeMethod(progress.CancelButton, &QPushButton::click, Qt::QueuedConnection);
    };
    form->Memo1->SetText(Numbered(400));  // 65 lines a page: 7 pages
    km_print::PrintLines(form->Memo1, QStringLiteral("job"), surface, [&](int page) {
      told << QString::number(page);
      return progress.Page(QStringLiteral("page %1").arg(page));
    });
    EXPECT_TRUE(Messages().isEmpty());
    if (press == Press::Nothing) {
      EXPECT_EQ(told, (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
      EXPECT_EQ(surface.calls.last(), QStringLiteral("end"));
      EXPECT_EQ(surface.outs.size(), 400);
      continue;
    }
    EXPECT_FALSE(progress.isVisible()) << "the window goes when cancelled";
    EXPECT_EQ(told, (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(shown, (QStringList{"page 2", "page 3"})) << "each page shown as it begins";
    EXPECT_EQ(surface.calls, (QStringList{"begin", "page", "page", "abort"}));
    EXPECT_EQ(surface.outs.size(), 3 * 65);
    EXPECT_EQ(surface.outs.last().page, 3);
  }
}

TEST_F(Print, PdfNameOffered) {
  const QString cwd = QDir::currentPath();
  struct Case {
    QString document, pdf;
  };
  const Case cases[] = {
      {QString(), cwd + QStringLiteral("/kulmo.pdf")},
      {QStringLiteral("/docs/notes.txt"), QStringLiteral("/docs/notes.pdf")},
      {QStringLiteral("/docs/a.b.TXT"), QStringLiteral("/docs/a.b.pdf")},
      {QStringLiteral("/docs/README"), QStringLiteral("/docs/README.pdf")},
      {QStringLiteral("/docs/.hidden"), QStringLiteral("/docs/.hidden.pdf")},
      {QStringLiteral("NOTES.TXT"), cwd + QStringLiteral("/NOTES.pdf")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::PdfNameFor(c.document), c.pdf) << c.document.toStdString();
}

TEST_F(Print, PrintCommandWritesThePdfAndRestoresTheStatus) {
  const QString doc = Path(QStringLiteral("notes.txt"));
  WriteBytes(doc, Numbered(150));
  form->OpenDocument(doc);

  dialogs.printAnswers = {false};
  ASSERT_TRUE(Trigger(form->mnu_Print));
  ASSERT_EQ(dialogs.Of(ShownDialog::Kind::Print).size(), 1);
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Print)[0].text, doc) << "the job's name";
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Print)[0].caption, Path(QStringLiteral("notes.pdf")));

  // An older PDF of that name is replaced whole; the status text counts the pages as they go.
  const QString pdf = Path(QStringLiteral("out.pdf"));
  WriteBytes(pdf, QByteArray(100'000, 'o'));
  dialogs.printToFile = pdf;
  dialogs.printAnswers = {true};
  const QStringList status = StatusDuring([&] { ASSERT_TRUE(Trigger(form->mnu_Print)); });
  const QByteArray bytes = ReadBytes(pdf);
  EXPECT_TRUE(bytes.startsWith("%PDF")) << bytes.left(20).toStdString();
  EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
  const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
  const qsizetype pages = QString::fromLatin1(bytes).count(page);
  EXPECT_GE(pages, 2) << "150 lines take more than one page";
  QStringList counted{QStringLiteral("...מדפיס")};
  for (qsizetype i = 1; i <= pages; ++i) counted << QStringLiteral("...מדפיס עמוד %1").arg(i);
  EXPECT_EQ(status, counted);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"notes.txt", "out.pdf"}));
  EXPECT_TRUE(dialogs.Of(ShownDialog::Kind::Message).isEmpty());
  EXPECT_EQ(form->StatusPanels[1]->text(), Tmainform::CreditLine());
  EXPECT_TRUE(form->StatusPanels[0]->text().isEmpty());

  // A PDF that cannot be written: the message, then the credit line again.
  dialogs.printToFile = Path(QStringLiteral("no/such/folder/out.pdf"));
  dialogs.printAnswers = {true};
  ASSERT_TRUE(Trigger(form->mnu_Print));
  ASSERT_EQ(dialogs.Of(ShownDialog::Kind::Message).size(), 1);
  EXPECT_TRUE(dialogs.Of(ShownDialog::Kind::Message)[0].text.startsWith("Printing error: "));
  EXPECT_EQ(form->StatusPanels[1]->text(), Tmainform::CreditLine());
}

// Esc while a job prints: no PDF, not even part of one, and an older one as it was.
TEST_F(Print, AnAbandonedJobLeavesNoPdf) {
  const QString doc = Path(QStringLiteral("notes.txt"));
  WriteBytes(doc, Numbered(1000));
  form->OpenDocument(doc);
  const QString pdf = Path(QStringLiteral("notes.pdf"));
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "an older PDF" : "no PDF before");
    if (older) WriteBytes(pdf, "older");
    PrintTo(pdf, 3);
    EXPECT_EQ(ReadBytes(pdf), older ? QByteArray("older") : QByteArray("<missing>"));
    const QStringList files =
        older ? QStringList{"notes.pdf", "notes.txt"} : QStringList{"notes.txt"};
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
    EXPECT_TRUE(Messages().isEmpty());
  }
}

// A PDF that cannot be written whole says why, and an older one stays as it was: on a full
// device written directly (/dev/full), and on a full file system (a 64 KiB tmpfs).
TEST_F(Print, APdfThatCannotBeWrittenWholeIsReported) {
  const QString doc = Path(QStringLiteral("notes.txt"));
  WriteBytes(doc, Numbered(150));
  form->OpenDocument(doc);
  const QString full = QStringLiteral(": No space left on device");

  PrintTo(QStringLiteral("/dev/full"));
  EXPECT_EQ(Messages(), QStringList{"Printing error: cannot write /dev/full" + full});

  const QString small = Path(QStringLiteral("small"));
  ASSERT_TRUE(QDir().mkpath(small));
  if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a tmpfs needs root";
  const auto unmount =
      qScopeGuard([&] { ::umount2(QFile::encodeName(small).constData(), MNT_DETACH); });
  const QString pdf = small + QStringLiteral("/notes.pdf");
  WriteBytes(pdf, QByteArray(2000, 'o'));
  {
    QFile filler(small + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    while (filler.write(QByteArray(4096, 'f')) == 4096 && filler.flush()) {
    }
  }
  PrintTo(pdf);
  EXPECT_EQ(Messages().value(1), "Printing error: cannot write " + pdf + full);
  EXPECT_EQ(ReadBytes(pdf), QByteArray(2000, 'o'));
  EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"filler", "notes.pdf"}));
}

// The print dialog offers no page range: its "Pages from … to" and "Pages" buttons are disabled,
// stay so when the dialog would enable them again (another printer chosen), and pressing them
// chooses nothing.
TEST_F(Print, ThePrintDialogOffersNoPageRange) {
  QPrinter printer(QPrinter::HighResolution);
  platform::PreparePrinter(printer, QStringLiteral("job"), Path(QStringLiteral("job.pdf")));
  int looked = 0;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // The part of the dialog that holds the range, as its Options button shows it.
    for (QWidget* part : dialog->findChildren<QWidget*>(QStringLiteral("QPrintSettingsOutput")))
      part->show();
    for (const char* name : {"printRange", "pagesRadioButton"}) {
      auto* button = dialog->findChild<QRadioButton*>(QLatin1String(name));
      ASSERT_NE(button, nullptr) << name;
      ++looked;
      EXPECT_TRUE(button->isVisible()) << name;
      EXPECT_FALSE(button->isEnabled()) << name;
      QTest::mouseClick(button, Qt::LeftButton);
      button->click();
      EXPECT_FALSE(button->isChecked()) << name;
      button->setEnabled(true);
      EXPECT_FALSE(button->isEnabled()) << name << " enabled again";
    }
    auto* all = dialog->findChild<QRadioButton*>(QStringLiteral("printAll"));
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->isChecked());
    dialog->accept();
  });
  platform::QtDialogs real;
  EXPECT_TRUE(real.ExecutePrint(form.get(), printer));
  EXPECT_EQ(looked, 2);
  EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
}

// After a change of font, each script prints in the face the editor draws it in: the PDF's
// fonts are the faces of the editor's own lines. The font comes as the font dialog gives it.
TEST_F(Print, EachScriptPrintsInTheFaceTheEditorDraws) {
  struct Case {
    const char* what;
    bool proportional;
    const char* family;
    const char* style;
  };
  const Case cases[] = {
      {"the design face kept, bold oblique", false, "Miriam Mono CLM", "BoldOblique"},
      {"the proportional design face", true, "Miriam CLM", "Bold"},
      {"a face without Hebrew letters", false, "DejaVu Serif", "Italic"},
      {"a fixed face whose Hebrew comes from another", false, "DejaVu Sans Mono", "Bold"},
  };
  // "Hello שלום world" in Windows-1255.
  const QByteArray line = "Hello \xF9\xEC\xE5\xED world";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.proportional != form->mnu_FontProp->isChecked()) {
      ASSERT_TRUE(Trigger(form->mnu_FontProp));
    }
    QFont shown = form->Memo1->DisplayFont();
    shown.setFamily(QFontInfo(shown).family());
    platform::FontColorDialog dialog(shown, form->Memo1->TextColor());
    auto* fonts = dialog.findChild<QFontDialog*>();
    ASSERT_NE(fonts, nullptr);
    fonts->setCurrentFont(
        QFontDatabase::font(QString::fromLatin1(c.family), QString::fromLatin1(c.style), 14));
    dialogs.fontAnswers = {dialog.SelectedFont()};
    ASSERT_TRUE(Trigger(form->mnu_FontDlg));
    form->Memo1->SetText(line + "\r\n");
    QApplication::processEvents();

    QTextLayout layout(platform::DecodeText(line), form->Memo1->DrawFont(), form->Memo1);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList drawn;
    for (const QGlyphRun& run : layout.glyphRuns()) drawn << PostScriptName(run.rawFont());
    drawn.removeDuplicates();
    drawn.sort();
    ASSERT_GE(drawn.size(), 1);

    const QString pdf = Path(QStringLiteral("fonts.pdf"));
    dialogs.printToFile = pdf;
    dialogs.printAnswers = {true};
    ASSERT_TRUE(Trigger(form->mnu_Print));
    EXPECT_EQ(PdfFonts(pdf).join(u' ').toStdString(), drawn.join(u' ').toStdString());
  }
  EXPECT_TRUE(Messages().isEmpty());
}

}  // namespace
