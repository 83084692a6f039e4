#include "platform/printprogress.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace platform {

PrintProgress::PrintProgress(QWidget* parent)
    : QDialog(parent),
      PageLabel(new QLabel(this)),
      CancelButton(new QPushButton(QStringLiteral("ביטול"), this)) {
  setWindowTitle(QStringLiteral("מדפיס"));
  setLayoutDirection(Qt::RightToLeft);
  setWindowModality(Qt::ApplicationModal);
  PageLabel->setMinimumWidth(
      fontMetrics().horizontalAdvance(QStringLiteral("...מדפיס עמוד 00000")));
  auto* row = new QHBoxLayout(this);
  row->addWidget(PageLabel, 1);
  row->addWidget(CancelButton);
  CancelButton->setDefault(true);
  // Esc and closing the window reject the dialog as the button does.
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(this, &QDialog::rejected, this, [this] { cancelled_ = true; });
}

bool PrintProgress::Page(const QString& text) {
  if (!cancelled_ && !isVisible()) {
    PageLabel->setText(text);
    show();
  }
  // Every event, input among them: the modality keeps it from the other windows.
  QCoreApplication::processEvents();
  if (cancelled_) return false;
  PageLabel->setText(text);
  return true;
}

}  // namespace platform
