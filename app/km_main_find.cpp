// Find, find next, replace and replace all, through the modeless find and replace dialogs.
#include <algorithm>

#include "app/km_main.h"
#include "find/km_find.h"
#include "platform/finddialog.h"
#include "platform/memo.h"

using platform::frReplace;
using platform::frReplaceAll;

namespace {

// An empty find text becomes the editor's selection, when there is one; as much of it as the
// dialog holds is all that is read.
void PreFill(platform::FindDialog* dialog, platform::Memo* memo) {
  if (!dialog->FindText().isEmpty() || memo->SelLength() <= 0) return;
  const int length = std::min<int>(memo->SelLength(), platform::FindDialog::kMaxText + 1);
  dialog->SetFindText(memo->TextImage().mid(memo->SelStart(), length));
}

}  // namespace

void Tmainform::mnu_FindClick() {
  PreFill(dlg_Find, Memo1);
  dlg_Find->Execute();
}

void Tmainform::mnu_NextClick() {
  PreFill(dlg_Find, Memo1);
  dlg_FindFind(dlg_Find);
}

void Tmainform::mnu_ReplaceClick() {
  if (dlg_Replace->FindText().isEmpty() && Memo1->SelLength() > 0) {
    PreFill(dlg_Replace, Memo1);
    dlg_Replace->SetReplaceText(dlg_Replace->FindText());
  }
  dlg_Replace->Execute();
}

void Tmainform::dlg_FindFind(platform::FindDialog* sender) {
  if (!km_find::FindInEditor(Memo1, sender->FindText(), sender->Options()))
    Memo1->SetSelection(0, 0);
  Memo1->RepaintTextArea();
}

void Tmainform::dlg_ReplaceReplace() {
  const QByteArray findText = dlg_Replace->FindText();
  const QByteArray replaceText = dlg_Replace->ReplaceText();
  const platform::TFindOptions options = dlg_Replace->Options();
  bool found = false;
  if (options & frReplaceAll) {
    // The loop of replace and search on, worked out on the text as it is and placed in one edit.
    km_find::ReplaceAllInEditor(Memo1, findText, replaceText, options);
  } else {
    // Only a selection of the find text's length can equal it: no long selection is read.
    if (Memo1->SelLength() == findText.size() &&
        km_find::SameText(Memo1->SelText().toStdString(), findText.toStdString()))
      Memo1->ReplaceSelection(replaceText, false);
    found = km_find::FindInEditor(Memo1, findText, options);
  }
  if (!found && (options & frReplace)) Memo1->SetSelection(0, 0);
  Memo1->RepaintTextArea();
}
