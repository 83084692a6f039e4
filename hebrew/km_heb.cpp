/*
 * Sets an editor's direction in two steps, alignment and then a synthetic Ctrl+Shift pair, and
 * reads it back from the editor's reading order. KeepDirection wraps a change between that read
 * and that set. Keyboard layout and menu bar direction are switched separately and leave the
 * editor alone.
 */
#include "hebrew/km_heb.h"

#include <QMenu>
#include <QMenuBar>

#include "platform/keyboard.h"
#include "platform/memo.h"
#include "platform/virtualkeys.h"
#include "util/km_util.h"

namespace km_heb {
namespace {

const QString kHebrewLayout = QStringLiteral("0000040D");
const QString kEnglishLayout = QStringLiteral("00000409");

}  // namespace

void SetDirection(platform::Memo* editor, TTextDirection d) {
  editor->SetRightAligned(d == drRightToLeft);
  SendCtrlShift(editor, d);
}

void SendCtrlShift(platform::Memo* window, TTextDirection d) {
  struct Message {
    bool down;
    int key;
    quint32 rtl, ltr;
  };
  // The last two values are laid out as a Windows key message's lParam: repeat count 1 in the low
  // word, the scan code above it, bit 24 marking the right-hand Ctrl, and the top two bits set on
  // release.
  static constexpr Message kMessages[] = {
      {true, platform::kVkControl, 0x011D0001, 0x001D0001},
      {true, platform::kVkShift, 0x00360001, 0x002A0001},
      {false, platform::kVkShift, 0xC0360001, 0xC02A0001},
      {false, platform::kVkControl, 0xC11D0001, 0xC01D0001},
  };
  for (const Message& m : kMessages)
    window->SendKeyMessage(m.down, m.key, d == drRightToLeft ? m.rtl : m.ltr);
}

TTextDirection CurrentDirection(const platform::Memo* editor) {
  return km_util::IsRightToLeft(editor) ? drRightToLeft : drLeftToRight;
}

void KeepDirection(platform::Memo* editor, const std::function<void()>& change) {
  const TTextDirection d = CurrentDirection(editor);
  change();
  SetDirection(editor, d);
}

void SetMenuRightToLeft(QMenuBar* menu) {
  menu->setLayoutDirection(Qt::RightToLeft);
  // The search is recursive, so submenus are reached too, but only menus that exist at the time of
  // the call.
  for (QMenu* m : menu->findChildren<QMenu*>()) m->setLayoutDirection(Qt::RightToLeft);
}

void SetKeyboardLayout(TTextDirection d) {
  platform::LoadKeyboardLayout(d == drRightToLeft ? kHebrewLayout : kEnglishLayout);
}

void ToggleKeyboardLayout() {
  const std::optional<QString> name = platform::ActiveKeyboardLayoutName();
  if (!name) return;
  platform::LoadKeyboardLayout(name->toUpper() == kEnglishLayout ? kHebrewLayout : kEnglishLayout);
}

}  // namespace km_heb
