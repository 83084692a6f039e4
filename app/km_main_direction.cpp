// Direction commands: the editor English or Hebrew, and the keyboard layout switched.
#include "app/km_main.h"
#include "hebrew/km_heb.h"
#include "platform/keyboard.h"
#include "platform/memo.h"
#include "platform/virtualkeys.h"
#include "util/km_util.h"

// Sets the editor's direction and then sends it Home, or switches the keyboard layout; both layout
// methods stop when SayDesktopChoosesLayout returns true.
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
  if (SayDesktopChoosesLayout()) return;
  km_heb::ToggleKeyboardLayout();
}

void Tmainform::StartKeyboardLayout() {
  // Alignment is tested first, so a right-aligned editor returns without using up the one-time
  // note.
  if (Memo1->RightAligned() || SayDesktopChoosesLayout()) return;
  km_heb::SetKeyboardLayout(drLeftToRight);
}

bool Tmainform::SayDesktopChoosesLayout() {
  if (!platform::DesktopChoosesKeyboardLayout()) return false;
  // The flag limits only the note: later calls still return true, so callers keep skipping the
  // switch.
  if (!layoutNoteSaid_) {
    SetStatusText(QStringLiteral("ב-Wayland פריסת המקלדת נבחרת בהגדרות שולחן העבודה"));
    layoutNoteSaid_ = true;
  }
  return true;
}
