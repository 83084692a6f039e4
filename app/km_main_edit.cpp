// Editing commands and the calendar panel.
#include "app/km_main.h"

// Built with its own feature; until then the items are in place and do nothing.
void Tmainform::mnu_UndoClick() {}
void Tmainform::mnu_CutClick() {}
void Tmainform::mnu_CopyClick() {}
void Tmainform::mnu_PasteClick() {}
void Tmainform::mnu_SellectAllClick() {}
void Tmainform::mnu_DelWordClick() {}
void Tmainform::mnu_DelLineClick() {}
void Tmainform::mnu_DateClick() {}
void Tmainform::mnu_CalendarClick() {}
void Tmainform::DateTimePicker1Change() {}
void Tmainform::btn_DateInsertClick() {}
void Tmainform::btn_DateTodayClick() {}
