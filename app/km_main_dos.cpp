// Language detection, DOS Hebrew import and export, reversing Hebrew lines.
#include <algorithm>
#include <vector>

#include "app/km_main.h"
#include "app/km_main_p.h"
#include "hebrew/km_ascii.h"
#include "hebrew/km_cnvrt.h"
#include "hebrew/km_detect.h"
#include "hebrew/km_heb.h"
#include "platform/byteview.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/lines.h"
#include "platform/memo.h"
#include "platform/textfile.h"
#include "util/km_util.h"

using namespace km_main_p;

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

// Throws CapacityError when the editor cannot hold the text as it is (every line break CR LF) or
// converted from DOS Hebrew; both conversions keep each line's length.
void CheckFitsConverted(const platform::Memo& memo, const QByteArray& text) {
  const std::string_view in = ByteView(text);
  const auto largest = std::max(codepage::HeldSize(in, false),
                                km_cnvrt::ConvertedLinesSize(in, LineConversion::DosToWinRTL));
  if (qsizetype(largest) > memo.Capacity())
    throw platform::CapacityError("The text is larger than the editor can hold.");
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
  // Whatever the question's answer, the text must fit: the earlier document stays otherwise.
  CheckFitsConverted(*Memo1, text);
  // The rows the editor shows of the whole text, and the last rows, which decide the scroll
  // bars: with the lines between them counted in, the screen is that of the whole text.
  const int rows = Memo1->ClientHeight() / std::max(1, Memo1->fontMetrics().lineSpacing());
  const Ends ends = FirstAndLastLines(text, rows + 1);
  Memo1->SetText(ends.text);
  // The scroll range of the whole text, held while the question is asked.
  if (ends.skipped > 0) Memo1->LengthenScrollRange(ends.skipped);
}

void Tmainform::ConvertOnOpen(const QByteArray& text) {
  const TConversion choice =
      km_ascii::AskConversion(AskASCIIForm, LastComponent(FFileName().ToQString()));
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
      const TConversion choice =
          km_ascii::AskConversion(AskASCIIForm, LastComponent(FFileName().ToQString()));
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
    CheckFitsConverted(*Memo1, Memo2.Text());  // before the document goes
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
