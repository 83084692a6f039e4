#pragma once
// The font dialog of the editor: Qt's font dialog (face, style, size without limits, underline,
// strike-out) beside a colour choice of the 16 basic colours and the current one.
#include <QColor>
#include <QDialog>
#include <QFont>

class QComboBox;
class QFontDialog;

namespace platform {

class FontColorDialog : public QDialog {
  Q_OBJECT

 public:
  FontColorDialog(const QFont& font, const QColor& color, QWidget* parent = nullptr);

  QFont SelectedFont() const;
  QColor SelectedColor() const;

  // The 16 basic colours of the system palette, in its order.
  static const QList<QColor>& BasicColors();

 private:
  QFontDialog* fonts_;
  QComboBox* colors_;
};

}  // namespace platform
