#include "hebrew/km_heb.h"

#include <QMenu>
#include <QMenuBar>

namespace km_heb {

void SetMenuRightToLeft(QMenuBar* menu) {
  menu->setLayoutDirection(Qt::RightToLeft);
  for (QMenu* m : menu->findChildren<QMenu*>()) m->setLayoutDirection(Qt::RightToLeft);
}

}  // namespace km_heb
