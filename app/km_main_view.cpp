// View commands: font size and face, word wrap, window zoom, refresh, automatic width.
#include "app/km_main.h"

#include <QToolButton>
#include "hebrew/km_heb.h"
#include "platform/memo.h"
#include "platform/updown.h"

void Tmainform::ChangeFontSize(int delta) {
  km_heb::KeepDirection(Memo1, [this, delta] {
    QFont font = Memo1->font();
    font.setPointSize(std::max(1, font.pointSize() + delta));
    Memo1->setFont(font);
    const int size = Memo1->font().pointSize();
    udFontSize->SetPosition(size);
    udFontSize->setToolTip(QString::number(size) + QStringLiteral(" = גודל גופן"));
  });
}

void Tmainform::SetToolBarFlat(bool flat) {
  toolBarFlat_ = flat;
  for (QToolButton* button : commandButtons_) button->setAutoRaise(flat);
}

// Built with their own feature; until then the items are in place and do nothing.
void Tmainform::AdjustWidth() {}
void Tmainform::mnu_ZoomClick() {}
void Tmainform::mnu_FontDlgClick() {}
void Tmainform::mnu_FontPropClick() {}
void Tmainform::mnu_WrapClick() {}
void Tmainform::mnu_AutoWidthClick() {}
void Tmainform::mnu_RefreshClick() {}
void Tmainform::udFontSizeClick(bool) {}
void Tmainform::ToolBar1DblClick() {}
void Tmainform::Memo1DblClick() {}
void Tmainform::Memo1KeyPress(QChar&) {}
