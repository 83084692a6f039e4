// Direction commands: the editor English or Hebrew, and the keyboard layout switched.
#include "app/km_main.h"
#include "hebrew/km_heb.h"
#include "platform/memo.h"
#include "platform/virtualkeys.h"
#include "util/km_util.h"

void Tmainform::mnu_EditEngClick() {
  km_heb::SetDirection(Memo1, drLeftToRight);
  km_util::SendKey(Memo1, platform::kVkHome);
}

void Tmainform::mnu_EditHebClick() {
  km_heb::SetDirection(Memo1, drRightToLeft);
  km_util::SendKey(Memo1, platform::kVkHome);
}

void Tmainform::btn_AltShiftClick() {
  Memo1->setFocus();
  km_heb::ToggleKeyboardLayout();
}
