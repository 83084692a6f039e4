// Printing: the lines, places and pages a job draws, its messages, and the print command.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>

#include "app/km_main.h"
#include "hebrew/km_heb.h"
#include "platform/memo.h"
#include "platform/printsurface.h"
#include "print/km_print.h"
#include "tests/gui/fixture.h"
#include "tests/support/recording_surface.h"

namespace {

using namespace gui_test;
using platform::TextAlign;
using testing_support::RecordingSurface;
using testing_support::ShownDialog;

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

// Events waiting when a job starts run between its pages (the window repaints), not before.
TEST_F(Print, EventsRunBetweenPages) {
  struct Receiver : QObject {
    bool got = false;
    bool event(QEvent* e) override {
      if (e->type() != QEvent::User) return QObject::event(e);
      got = true;
      return true;
    }
  };
  for (const int lines : {10, 400}) {
    Receiver receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    form->Memo1->SetText(Numbered(lines));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path(QStringLiteral("job.pdf")));
    {
      platform::PrinterSurface surface(printer);
      km_print::PrintLines(form->Memo1, QStringLiteral("job"), surface);
    }
    EXPECT_EQ(receiver.got, lines > 100) << lines << " lines";
    QCoreApplication::removePostedEvents(&receiver);
  }
  EXPECT_TRUE(Messages().isEmpty());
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

  const QString pdf = Path(QStringLiteral("out.pdf"));
  dialogs.printToFile = pdf;
  dialogs.printAnswers = {true};
  ASSERT_TRUE(Trigger(form->mnu_Print));
  const QByteArray bytes = ReadBytes(pdf);
  EXPECT_TRUE(bytes.startsWith("%PDF")) << bytes.left(20).toStdString();
  const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
  EXPECT_GE(QString::fromLatin1(bytes).count(page), 2) << "150 lines take more than one page";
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

}  // namespace
