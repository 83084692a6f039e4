/*
 * Embeds Qt's font chooser in a dialog with a colour list below it and its own OK and Cancel. The
 * constructor selects the given font and colour, adding an entry for a colour outside the basic
 * ones. SelectedFont and SelectedColor read the widgets as they stand, so they answer after Cancel
 * too, and the dialog's result has to tell whether the choice counts.
 */
#include "platform/fontdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace platform {
namespace {

QIcon Swatch(const QColor& color) {
  QPixmap pixmap(24, 14);
  pixmap.fill(color);
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // An outline one pixel wide reaches one pixel past the rectangle's width and height, so 24 by 14
  // is drawn as 23 by 13 to keep the right and bottom edges inside.
  painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  return QIcon(pixmap);
}

}  // namespace

const QList<QColor>& FontColorDialog::BasicColors() {
  static const QList<QColor> colors = {
      QColor(0, 0, 0),       QColor(128, 0, 0),   QColor(0, 128, 0),   QColor(128, 128, 0),
      QColor(0, 0, 128),     QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128),
      QColor(192, 192, 192), QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(255, 255, 0),
      QColor(0, 0, 255),     QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255)};
  return colors;
}

FontColorDialog::FontColorDialog(const QFont& font, const QColor& color, QWidget* parent)
    : QDialog(parent), fonts_(new QFontDialog(font, this)), colors_(new QComboBox(this)) {
  setWindowTitle(fonts_->windowTitle());
  // Qt's dialog as a part of this one: its own buttons go, these take their place.
  fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  // Makes the child dialog an ordinary widget. Changing the flags also hides it, hence the show()
  // at the end.
  fonts_->setWindowFlags(Qt::Widget);
  // Without a style name the dialog would select the face's first style, not the one drawn.
  QFont shown = font;
  if (shown.styleName().isEmpty()) shown.setStyleName(QFontInfo(font).styleName());
  fonts_->setCurrentFont(shown);

  // Paired with BasicColors() by index: the two lists must keep the same order and length, or the
  // loop below mislabels colours or reads past the names.
  static const char* const kNames[] = {"שחור",   "חום",  "ירוק", "זית",  "כחול כהה",  "סגול",
                                       "טורקיז", "אפור", "כסף",  "אדום", "ירוק בהיר", "צהוב",
                                       "כחול",   "ורוד", "תכלת", "לבן"};
  const QList<QColor>& basic = BasicColors();
  int current = -1;
  for (int i = 0; i < basic.size(); ++i) {
    colors_->addItem(Swatch(basic[i]), QString::fromUtf8(kNames[i]), basic[i]);
    // rgb() ignores alpha, so a half-transparent pure red still matches entry 9 and is later
    // returned opaque.
    if (basic[i].rgb() == color.rgb()) current = i;
  }
  if (current < 0) {
    colors_->addItem(Swatch(color), QStringLiteral("נוכחי"), color);
    current = colors_->count() - 1;
  }
  colors_->setCurrentIndex(current);
  colors_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

  auto* label = new QLabel(QStringLiteral("&צבע:"), this);
  label->setBuddy(colors_);
  auto* colorRow = new QHBoxLayout;
  colorRow->addWidget(label);
  colorRow->addWidget(colors_);
  colorRow->addStretch(1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* column = new QVBoxLayout(this);
  column->addWidget(fonts_);
  column->addLayout(colorRow);
  column->addWidget(buttons);
  fonts_->show();
}

QFont FontColorDialog::SelectedFont() const {
  // The style as weight and slant, as the rest of the program keeps it.
  QFont font = fonts_->currentFont();
  // Taken while the style name is still set, since it resolves that name to a real weight and
  // slant. The name is then cleared because it would take precedence over both.
  const QFontInfo info(font);
  font.setStyleName(QString());
  font.setWeight(static_cast<QFont::Weight>(info.weight()));
  font.setItalic(info.italic());
  return font;
}

QColor FontColorDialog::SelectedColor() const { return colors_->currentData().value<QColor>(); }

}  // namespace platform
