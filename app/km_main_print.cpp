// Printing.
#include "app/km_main.h"

// Built with its own feature; until then the items are in place and do nothing.
void Tmainform::mnu_PrintClick() {}
