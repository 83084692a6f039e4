// Direction commands, language detection, DOS Hebrew import and export, reversing Hebrew lines.
#include "app/km_main.h"
#include "app/km_main_p.h"
#include "hebrew/km_ascii.h"
#include "hebrew/km_cnvrt.h"
#include "hebrew/km_detect.h"
#include "hebrew/km_heb.h"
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

std::string_view View(const QByteArray& bytes) { return {bytes.constData(), size_t(bytes.size())}; }

// Every line of a text (line breaks CR LF, lone CR or lone LF) converted, each followed by CR LF.
QByteArray ConvertLines(const QByteArray& text, LineConversion conversion) {
  const std::string_view in = View(text);
  QByteArray out(qsizetype(km_cnvrt::ConvertedLinesSize(in, conversion)), Qt::Uninitialized);
  out.truncate(qsizetype(km_cnvrt::ConvertLines(in, conversion, out.data())));
  return out;
}

LineConversion ConversionOf(TConversion choice) {
  return choice == cvRightToLeft ? LineConversion::DosToWinRTL : LineConversion::DosToWinLTR;
}

// The first `lines` lines of a text with their line breaks.
QByteArray FirstLines(const QByteArray& text, int lines) {
  const std::string_view in = View(text);
  std::size_t pos = 0;
  for (int i = 0; i < lines && pos < in.size(); ++i) km_cnvrt::NextLine(in, pos);
  return text.left(qsizetype(pos));
}

}  // namespace

void Tmainform::ConvertInto(const QByteArray& text, TConversion choice) {
  if (choice == cvNone) return;
  BusyCursor busy;
  km_heb::SetDirection(Memo1, choice == cvRightToLeft ? drRightToLeft : drLeftToRight);
  // Clearing the editor and adding every converted line, in one piece.
  Memo1->SetText(ConvertLines(text, ConversionOf(choice)));
}

bool Tmainform::IsDosOnOpen(const QByteArray& text) const {
  // While word wrap is on the sample is the displayed lines, which only the editor knows.
  return !Memo1->WordWrap() &&
         km_detect::Decide(km_detect::CountSample(View(text))) == km_detect::Language::DosHebrew;
}

QByteArray Tmainform::DosPreview(const QByteArray& text) const {
  // What the editor shows of the whole text: the rows that fit, and one partly hidden.
  const int rows = Memo1->viewport()->height() / std::max(1, Memo1->fontMetrics().lineSpacing());
  return FirstLines(text, rows + 2);
}

void Tmainform::ConvertOnOpen(const QByteArray& text) {
  const TConversion choice = km_ascii::AskConversion(AskASCIIForm, LastComponent(FFileName));
  if (choice == cvNone) {
    BusyCursor busy;
    Memo1->SetText(text);
  } else {
    ConvertInto(text, choice);
  }
}

void Tmainform::DetectLanguage(bool mayBeDos) {
  km_detect::LetterCounts counts;
  for (const QByteArray& line : Memo1->Lines(int(km_detect::SampleLines)))
    km_detect::CountLine(View(line), counts);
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
