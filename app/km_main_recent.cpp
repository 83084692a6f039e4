// The recent-files list.
#include <QAction>

#include "app/km_main.h"

// Built with its own feature; until then the items are in place and do nothing.
void Tmainform::InitRecentFiles() {
  for (QAction* item : mnu_lf) {
    item->setVisible(false);
    item->setEnabled(false);
  }
}
void Tmainform::AddRecentFile(const QString&) {}
void Tmainform::RecentFileClick(int) {}
