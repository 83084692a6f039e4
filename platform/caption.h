#pragma once
// Window captions.
#include <QString>

namespace platform {

// Qt takes "[*]" in a caption for the modified mark; a file name may hold it literally. The
// caption that shows `title` as it is.
inline QString LiteralTitle(const QString& title) {
  QString t = title;
  t.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return t;
}

}  // namespace platform
