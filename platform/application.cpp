#include "platform/application.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QTranslator>

namespace platform {
namespace {

int g_hintPause = 500;

class HintStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) return g_hintPause;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// The first installed family of `candidates`, or an empty string.
QString FirstInstalled(const QStringList& candidates) {
  const QStringList families = QFontDatabase::families();
  for (const QString& c : candidates)
    if (families.contains(c, Qt::CaseInsensitive)) return c;
  return {};
}

}  // namespace

void SetHintPause(int milliseconds) { g_hintPause = milliseconds; }

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

void SetUpApplication(QApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Hebrew, QLocale::Israel), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  // The Hebrew translation would turn every window right to left; only the places that ask for
  // it (the menu bar, question boxes) are.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);

  // The design faces are not on a Linux desktop. The editor's fixed-pitch face must show Hebrew:
  // the default monospace face has none and falls back to a proportional one.
  const QString mono =
      FirstInstalled({QStringLiteral("Miriam Mono CLM"), QStringLiteral("DejaVu Sans Mono")});
  if (!mono.isEmpty()) QFont::insertSubstitution(QStringLiteral("System"), mono);
  const QString sans =
      FirstInstalled({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
  if (!sans.isEmpty()) QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), sans);

  app.setStyle(new HintStyle(app.style()->name()));
}

QFont DesignWindowFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  return font;
}

QFont DesignEditorFont(int pointSize) {
  QFont font(QStringLiteral("System"));
  font.setPointSize(pointSize);
  font.setFixedPitch(true);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

}  // namespace platform
