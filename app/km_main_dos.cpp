// Direction commands, language detection, DOS Hebrew import and export, reversing Hebrew lines.
#include "app/km_main.h"
#include "app/km_main_p.h"
#include "hebrew/km_ascii.h"
#include "hebrew/km_cnvrt.h"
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
// DOS Hebrew

namespace {

using Routine = km_cnvrt::LineBuf (*)(const km_cnvrt::LineBuf&) noexcept;

// The text of a line list holding each line cut to its first 255 bytes and converted.
QByteArray ConvertLines(const platform::LineList& lines, Routine routine) {
  QByteArray text;
  text.reserve(lines.Text().size());
  for (int i = 0; i < lines.Count(); ++i) {
    const QByteArrayView line = lines[i];
    const km_cnvrt::LineBuf result =
        routine(km_cnvrt::LineBuf::FromBytes(std::string_view(line.data(), line.size())));
    text.append(result.view().data(), static_cast<qsizetype>(result.size()));
    text.append("\r\n", 2);
  }
  return text;
}

}  // namespace

void Tmainform::ConvertMemo2Into(TConversion choice) {
  if (choice == cvNone) return;
  BusyCursor busy;
  km_heb::SetDirection(Memo1, choice == cvRightToLeft ? drRightToLeft : drLeftToRight);
  // Clearing the editor and adding every converted line, in one piece.
  Memo1->SetText(
      ConvertLines(Memo2, choice == cvRightToLeft ? km_cnvrt::DosToWinRTL : km_cnvrt::DosToWinLTR));
}

void Tmainform::DetectLanguage() {
  // Byte classes: 1 Latin letter, 2 DOS Hebrew letter, 3 Windows Hebrew letter.
  static const std::array<unsigned char, 256> kClass = [] {
    std::array<unsigned char, 256> c{};
    for (int b = 'A'; b <= 'Z'; ++b) c[b] = c[b + 32] = 1;
    for (int b = 0x80; b <= 0x9A; ++b) c[b] = 2;
    for (int b = 0xE0; b <= 0xFA; ++b) c[b] = 3;
    return c;
  }();
  std::array<qsizetype, 4> counts{};
  for (const QByteArray& line : Memo1->Lines(50))
    for (const char ch : line) ++counts[kClass[static_cast<unsigned char>(ch)]];
  const qsizetype latin = counts[1], dos = counts[2], windows = counts[3];

  if (dos > windows) {
    const TConversion choice = km_ascii::AskConversion(AskASCIIForm, LastComponent(FFileName));
    Memo1->CopyLinesTo(Memo2);
    ConvertMemo2Into(choice);
  } else if (windows < latin) {
    km_heb::SetDirection(Memo1, drLeftToRight);
  } else {
    km_heb::SetDirection(Memo1, drRightToLeft);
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
    ConvertMemo2Into(choice);
  SetFileName(name);
  km_util::GoToTop(Memo1);
}

void Tmainform::mnu_SaveAsciiClick() {
  if (!Dlg().ExecuteFile(this, dlg_SaveAscii)) return;
  BusyCursor busy;
  Memo1->CopyLinesTo(Memo2);
  platform::WriteFile(dlg_SaveAscii.fileName, ConvertLines(Memo2, km_cnvrt::WinToDos));
}

void Tmainform::mnu_HebReverseClick() {
  BusyCursor busy;
  Memo1->CopyLinesTo(Memo2);
  Memo1->SetText(ConvertLines(Memo2, km_cnvrt::ReverseHebrewLine));
}
