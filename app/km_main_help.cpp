// The help window and the about box.
#include "app/km_main.h"

// Built with its own feature; until then the items are in place and do nothing.
void Tmainform::mnu_ReadMeClick() {}
void Tmainform::mnu_aboutClick() {}
