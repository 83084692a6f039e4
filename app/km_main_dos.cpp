// Direction commands, language detection, DOS Hebrew import and export, reversing Hebrew lines.
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <vector>

#include "app/km_main.h"
#include "app/km_main_p.h"
#include "hebrew/km_ascii.h"
#include "hebrew/km_cnvrt.h"
#include "hebrew/km_detect.h"
#include "hebrew/km_heb.h"
#include "platform/byteview.h"
#include "platform/lines.h"
#include "platform/memo.h"
#include "platform/textfile.h"
#include "util/km_util.h"

using namespace km_main_p;

void Tmainform::mnu_EditEngClick() {
  km_heb::SetDirection(Memo1, drLeftToRight);
  km_util::SendKey(Memo1, km_util::VK_HOME);
}

void Tmainform::mnu_EditHebClick() {
  km_heb::SetDirection(Memo1, drRightToLeft);
  km_util::SendKey(Memo1, km_util::VK_HOME);
}

void Tmainform::btn_AltShiftClick() {
  Memo1->setFocus();
  km_heb::ToggleKeyboardLayout();
}

// ---------------------------------------------------------------------------------------------
// Language detection and DOS Hebrew

namespace {

using km_cnvrt::LineConversion;
using platform::ByteView;

// Every line of a text (line breaks CR LF, lone CR or lone LF) converted, each followed by CR LF.
QByteArray ConvertLines(const QByteArray& text, LineConversion conversion) {
  const std::string_view in = ByteView(text);
  QByteArray out(qsizetype(km_cnvrt::ConvertedLinesSize(in, conversion)), Qt::Uninitialized);
  out.truncate(qsizetype(km_cnvrt::ConvertLines(in, conversion, out.data())));
  return out;
}

LineConversion ConversionOf(TConversion choice) {
  return choice == cvRightToLeft ? LineConversion::DosToWinRTL : LineConversion::DosToWinLTR;
}

TTextDirection DirectionOf(TConversion choice) {
  return choice == cvRightToLeft ? drRightToLeft : drLeftToRight;
}

// A text's first and last `lines` lines, with their breaks as they are, and the number of lines
// left out between them; the whole text when it has no more than twice that many.
struct Ends {
  QByteArray text;
  qsizetype skipped = 0;
};

Ends FirstAndLastLines(const QByteArray& text, qsizetype lines) {
  const std::string_view in = ByteView(text);
  std::vector<std::size_t> starts(static_cast<std::size_t>(lines));  // of the last lines seen
  std::size_t headEnd = 0;
  qsizetype count = 0;
  for (const lines::Line& line : lines::Split(in)) {
    starts[static_cast<std::size_t>(count % lines)] = std::size_t(line.text.data() - in.data());
    if (++count == lines) headEnd = line.Next(in);
  }
  if (count <= 2 * lines) return {text, 0};
  const std::size_t tailStart = starts[static_cast<std::size_t>(count % lines)];
  return {text.left(qsizetype(headEnd)) + text.sliced(qsizetype(tailStart)), count - 2 * lines};
}

}  // namespace

void Tmainform::ConvertInto(const QByteArray& text, TConversion choice) {
  if (choice == cvNone) return;
  BusyCursor busy;
  km_heb::SetDirection(Memo1, DirectionOf(choice));
  // Clearing the editor and adding every converted line, in one piece.
  Memo1->SetText(ConvertLines(text, ConversionOf(choice)));
}

bool Tmainform::IsDosOnOpen(const QByteArray& text) const {
  // While word wrap is on the sample is the displayed lines, which only the editor knows.
  return !Memo1->WordWrap() && km_detect::Decide(km_detect::CountSample(ByteView(text))) ==
                                   km_detect::Language::DosHebrew;
}

void Tmainform::ShowDosPreview(const QByteArray& text) {
  // The rows the editor shows of the whole text, and the last rows, which decide the scroll
  // bars: with the lines between them counted in, the screen is that of the whole text.
  const int rows = Memo1->viewport()->height() / std::max(1, Memo1->fontMetrics().lineSpacing());
  const Ends ends = FirstAndLastLines(text, rows + 1);
  Memo1->SetText(ends.text);
  if (ends.skipped == 0) return;
  // Every line laid out now, as the screen of the whole text would lay out these lines, so that
  // no later layout sets the scroll range again while the question is asked.
  const QTextDocument* doc = Memo1->document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    doc->documentLayout()->blockBoundingRect(b);
  QScrollBar* bar = Memo1->verticalScrollBar();
  bar->setMaximum(bar->maximum() +
                  int(std::min<qsizetype>(ends.skipped, INT_MAX - bar->maximum())));
}

void Tmainform::ConvertOnOpen(const QByteArray& text) {
  const TConversion choice = km_ascii::AskConversion(AskASCIIForm, LastComponent(FFileName));
  BusyCursor busy;
  if (choice == cvNone) {
    PlaceOpenedText(text);
  } else {
    km_heb::SetDirection(Memo1, DirectionOf(choice));
    PlaceOpenedText(ConvertLines(text, ConversionOf(choice)));
  }
}

void Tmainform::DetectLanguage(bool mayBeDos) {
  km_detect::LetterCounts counts;
  for (const QByteArray& line : Memo1->Lines(int(km_detect::SampleLines)))
    km_detect::CountLine(ByteView(line), counts);
  switch (km_detect::Decide(counts, mayBeDos)) {
    case km_detect::Language::DosHebrew: {
      const TConversion choice = km_ascii::AskConversion(AskASCIIForm, LastComponent(FFileName));
      Memo1->CopyLinesTo(Memo2);
      ConvertInto(Memo2.Text(), choice);
      break;
    }
    case km_detect::Language::English:
      km_heb::SetDirection(Memo1, drLeftToRight);
      break;
    case km_detect::Language::WindowsHebrew:
      km_heb::SetDirection(Memo1, drRightToLeft);
      break;
  }
}

void Tmainform::mnu_LoadAsciiClick() {
  bool goOn = true;
  AskSaveChanges(goOn);
  if (!goOn) return;
  if (!Dlg().ExecuteFile(this, dlg_LoadAscii)) return;
  const QString name = dlg_LoadAscii.fileName;
  const TConversion choice = km_ascii::AskConversion(AskASCIIForm, name);
  {
    BusyCursor busy;
    Memo2.SetText(platform::ReadFile(name, platform::Memo::kCapacity));
    Memo1->Clear();
  }
  if (choice == cvNone)
    Memo1->SetText(Memo2.Text());
  else
    ConvertInto(Memo2.Text(), choice);
  SetDocumentForm({});
  SetFileName(name);
  km_util::GoToTop(Memo1);
}

void Tmainform::mnu_SaveAsciiClick() {
  if (!Dlg().ExecuteFile(this, dlg_SaveAscii)) return;
  BusyCursor busy;
  Memo1->CopyLinesTo(Memo2);
  platform::WriteFile(dlg_SaveAscii.fileName, ConvertLines(Memo2.Text(), LineConversion::WinToDos));
}

void Tmainform::mnu_HebReverseClick() {
  BusyCursor busy;
  Memo1->CopyLinesTo(Memo2);
  Memo1->SetText(ConvertLines(Memo2.Text(), LineConversion::ReverseHebrew));
}
