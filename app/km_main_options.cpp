// The settings file and the Options menu.
#include "app/km_main.h"

// Built with its own feature; until then the items are in place and do nothing.
void Tmainform::LoadSettings() {}
void Tmainform::SaveSettings() {}
void Tmainform::mnu_optSaveOnExitClick() {}
void Tmainform::mnu_optSaveNowClick() {}
void Tmainform::mnu_OptEditClick() {}
void Tmainform::mnu_AskSaveOnExitClick() {}
