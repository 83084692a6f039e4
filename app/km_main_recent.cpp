// The recent-files list: eight items of the file menu, newest first, each holding its path.
#include <QAction>
#include <QMenu>

#include "app/km_main.h"
#include "app/km_main_p.h"
#include "platform/shell.h"

using namespace km_main_p;

namespace {

QString PathOf(const QAction* item) { return item->data().toString(); }

}  // namespace

void Tmainform::InitRecentFiles() {
  for (int i = 1; i <= 8; ++i) {
    FRecent[i] = mnu_lf[i - 1];
    FRecent[i]->setVisible(false);
    FRecent[i]->setEnabled(false);
  }
  mnu_lastfiles->menuAction()->setEnabled(false);
}

void Tmainform::SetRecentItem(int i, const QString& path) {
  FRecent[i]->setData(path);
  // A "&" of the path is shown as itself, not as an access key.
  QString shown = path;
  shown.replace(u'&', QStringLiteral("&&"));
  FRecent[i]->setText(QStringLiteral("&%1. ").arg(i) + shown);
}

void Tmainform::AddRecentFile(const QString& name) {
  int s = 1;
  for (;; ++s) {
    QAction* item = FRecent[s];
    if (!item->isVisible()) {
      item->setVisible(true);
      item->setEnabled(true);
      break;
    }
    if (PathOf(item) == name || s == 8) break;
  }
  for (int j = s; j >= 2; --j) SetRecentItem(j, PathOf(FRecent[j - 1]));
  SetRecentItem(1, name);
  mnu_lastfiles->menuAction()->setEnabled(true);
}

QStringList Tmainform::RecentFiles() const {
  QStringList paths;
  for (int i = 1; i <= 8 && FRecent[i]->isVisible(); ++i) paths << PathOf(FRecent[i]);
  return paths;
}

void Tmainform::RecentFileClick(int index) {
  const QString path = PathOf(FRecent[index + 1]);
  if (platform::FileExists(path))
    OpenDocument(path);
  else
    Dlg().ShowMessage(this, QStringLiteral("!!הקובץ לא נמצא") + u'\r' + path);
}
