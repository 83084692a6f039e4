// Find, find next and replace.
#include "app/km_main.h"

// Built with its own feature; until then the items are in place and do nothing.
void Tmainform::mnu_FindClick() {}
void Tmainform::mnu_NextClick() {}
void Tmainform::mnu_ReplaceClick() {}
