#include "platform/application.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTranslator>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>

namespace platform {
namespace {

int g_hintPause = 500;

// The application's style: the hint pause, and the texts of right-to-left menus. The style lays
// such an item's caption and shortcut out as in a left-to-right item, each against the left of
// its column (the shortcut against the menu's frame); they go where the mirror of a left-to-right
// item puts them.
class ApplicationStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) return g_hintPause;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || option->direction != Qt::RightToLeft ||
        item->menuItemType == QStyleOptionMenuItem::Separator || item->text.isEmpty()) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    QStyleOptionMenuItem rest = *item;  // the background, check mark, icon and arrow
    rest.text.clear();
    QProxyStyle::drawControl(element, &rest, painter, widget);
    const qsizetype tab = item->text.indexOf(u'\t');
    DrawMirrored(*item, tab < 0 ? item->text : item->text.left(tab), painter, widget);
    if (tab >= 0) DrawMirrored(*item, item->text.mid(tab), painter, widget);  // "\t", the keys
  }

 private:
  // `text` (a caption, or a tab and the shortcut) drawn as in a left-to-right item, then put at
  // the mirror of that place.
  void DrawMirrored(const QStyleOptionMenuItem& item, const QString& text, QPainter* painter,
                    const QWidget* widget) const {
    QStyleOptionMenuItem alone = item;
    alone.direction = Qt::LeftToRight;
    alone.text = text;
    alone.icon = QIcon();
    alone.checkType = QStyleOptionMenuItem::NotCheckable;
    alone.checked = false;
    alone.menuItemType = QStyleOptionMenuItem::Normal;
    alone.rect = QRect(QPoint(0, 0), item.rect.size());
    alone.palette.setBrush(QPalette::Highlight, Qt::transparent);  // the background is drawn
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    QImage image((QSizeF(item.rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
      QPainter p(&image);
      p.setLayoutDirection(Qt::LeftToRight);
      QProxyStyle::drawControl(CE_MenuItem, &alone, &p, widget);
    }
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(line[x]) != 0) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    }
    if (right < 0) return;
    const QRectF ink(left, 0, right + 1 - left, image.height());  // in the image's pixels
    const qreal mirroredLeft = item.rect.width() - (right + 1) / ratio;
    painter->drawImage(QRectF(item.rect.x() + mirroredLeft, item.rect.y(), ink.width() / ratio,
                              item.rect.height()),
                       image, ink);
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

  app.setStyle(new ApplicationStyle(app.style()->name()));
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
