#include "platform/application.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QProxyStyle>
#include <QTranslator>
#include <QWidget>
#include <QWindow>
#include <functional>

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

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Runs `action` once `window` has been exposed and has drawn what the expose asked for.
class AfterFirstExpose : public QObject {
 public:
  AfterFirstExpose(QWindow* window, std::function<void()> action)
      : QObject(window), action_(std::move(action)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      // Queued: the window draws and commits its frame while it handles this event.
      QMetaObject::invokeMethod(
          this,
          [this] {
            action_();
            deleteLater();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  std::function<void()> action_;
};

}  // namespace

bool PlacesOwnWindows() { return !OnWayland(); }

void Minimize(QWidget* window) {
  const auto minimize = [window = QPointer<QWidget>(window)] {
    if (window) window->setWindowState(window->windowState() | Qt::WindowMinimized);
  };
  QWindow* handle = window->windowHandle();
  if (OnWayland() && handle && !handle->isExposed())
    new AfterFirstExpose(handle, minimize);
  else
    minimize();
}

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
