// The recent-files list: eight items of the file menu, newest first, each holding its path.
#include <QAction>
#include <QMenu>

#include "app/km_main.h"
#include "app/km_main_p.h"
#include "platform/textfile.h"

using namespace km_main_p;

namespace {

// Keeps the recent files in the menu items themselves: an item's data holds the path's exact
// bytes, its text is only for display, and visibility marks it as used. InitRecentFiles must run
// first, as the other methods go through FRecent, counted from 1. Used items always form an
// unbroken run from the first.
platform::NativePath PathOf(const QAction* item) {
  return platform::NativePath(item->data().toByteArray().toStdString());
}

}  // namespace

void Tmainform::InitRecentFiles() {
  for (int i = 1; i <= 8; ++i) {
    FRecent[i] = mnu_lf[i - 1];
    FRecent[i]->setVisible(false);
    FRecent[i]->setEnabled(false);
  }
  mnu_lastfiles->menuAction()->setEnabled(false);
}

void Tmainform::SetRecentItem(int i, const platform::NativePath& path) {
  FRecent[i]->setData(QByteArray::fromStdString(path.Bytes()));
  // A "&" of the path is shown as itself, not as an access key.
  QString shown = path.ToQString();
  shown.replace(u'&', QStringLiteral("&&"));
  FRecent[i]->setText(QStringLiteral("&%1. ").arg(i) + shown);
}

void Tmainform::AddRecentFile(const QString& name) {
  AddRecentFile(platform::NativePath::FromQString(name));
}

void Tmainform::AddRecentFile(const platform::NativePath& name) {
  int s = 1;
  for (;; ++s) {
    QAction* item = FRecent[s];
    if (!item->isVisible()) {
      item->setVisible(true);
      item->setEnabled(true);
      break;
    }
    // Stops at the path's old place, or at 8, whose path then drops off the list.
    if (PathOf(item) == name || s == 8) break;
  }
  // Moves from the bottom up so that no path is overwritten before it is copied. Reopening B in A,
  // B, C stops at 2: A moves to 2, B goes to 1, C stays.
  for (int j = s; j >= 2; --j) SetRecentItem(j, PathOf(FRecent[j - 1]));
  SetRecentItem(1, name);
  mnu_lastfiles->menuAction()->setEnabled(true);
}

QList<platform::NativePath> Tmainform::RecentPaths() const {
  QList<platform::NativePath> paths;
  for (int i = 1; i <= 8 && FRecent[i]->isVisible(); ++i) paths << PathOf(FRecent[i]);
  return paths;
}

QStringList Tmainform::RecentFiles() const {
  QStringList shown;
  for (const platform::NativePath& path : RecentPaths()) shown << path.ToQString();
  return shown;
}

void Tmainform::RecentFileClick(int index) {
  // The index counts from 0, the items from 1.
  const platform::NativePath path = PathOf(FRecent[index + 1]);
  if (platform::KindOf(path) == platform::NameKind::RegularFile)
    OpenDocument(path);
  else
    Dlg().ShowMessage(this, QStringLiteral("!!הקובץ לא נמצא") + u'\r' + path.ToQString());
}
