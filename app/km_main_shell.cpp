// Other programs: a new window, the file manager, the file search.
#include "app/km_main.h"

// Built with its own feature; until then the items are in place and do nothing.
void Tmainform::mnu_WindowNewClick() {}
void Tmainform::mnu_ExploreClick() {}
void Tmainform::mnu_SearchFilesClick() {}
