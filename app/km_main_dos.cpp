// Language detection, DOS Hebrew import and export, reversing Hebrew lines.
#include <future>
#include <system_error>

#include "app/km_main.h"
#include "app/km_main_p.h"
#include "hebrew/km_ascii.h"
#include "hebrew/km_cnvrt.h"
#include "hebrew/km_detect.h"
#include "hebrew/km_heb.h"
#include "platform/byteview.h"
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

// Throws CapacityError when the editor cannot hold the text as it is (every line break CR LF) or
// converted from DOS Hebrew; both conversions keep each line's length, and the converted text
// (a break after the last line too) is never the shorter.
void CheckFitsConverted(const platform::Memo& memo, const QByteArray& text) {
  // Every line ends in CR LF, at most one byte more than its break was, and the last may gain
  // one: a text of half the capacity fits without a count.
  if (qint64(text.size()) * 2 + 2 <= qint64(memo.Capacity())) return;
  const std::string_view in = ByteView(text);
  const auto largest = km_cnvrt::ConvertedLinesSize(in, LineConversion::DosToWinRTL);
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

std::future<QByteArray> Tmainform::ShowDosPreview(const QByteArray& text) {
  // Whatever the question's answer, the text must fit: the earlier document stays otherwise.
  CheckFitsConverted(*Memo1, text);
  // The question's first answer, right to left, is converted on other threads while the preview
  // is placed and the question asked.
  std::future<QByteArray> rightToLeft;
  try {
    rightToLeft = std::async(std::launch::async,
                             [text] { return ConvertLines(text, ConversionOf(cvRightToLeft)); });
  } catch (const std::system_error&) {  // no thread to be had: converted after the answer
  }
  Memo1->SetText(text);
  return rightToLeft;
}

void Tmainform::ConvertOnOpen(const QByteArray& text, std::future<QByteArray> rightToLeft) {
  // Another answer than right to left waits for its conversion to end (letting the future go)
  // and converts its own way.
  const TConversion choice =
      km_ascii::AskConversion(AskASCIIForm, LastComponent(FFileName().ToQString()));
  BusyCursor busy;
  if (choice != cvRightToLeft) rightToLeft = {};  // its text let go before another is made
  if (choice == cvNone) {
    PlaceOpenedText(text);
  } else {
    km_heb::SetDirection(Memo1, DirectionOf(choice));
    PlaceOpenedText(rightToLeft.valid() ? rightToLeft.get()
                                        : ConvertLines(text, ConversionOf(choice)));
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
