#include "platform/updown.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

UpDown::UpDown(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QToolButton* b : {up_, down_}) {
    b->setArrowType(b == up_ ? Qt::UpArrow : Qt::DownArrow);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    b->setAutoRepeat(true);
    layout->addWidget(b);
  }
  up_->setAccessibleDescription(QStringLiteral("למעלה"));
  down_->setAccessibleDescription(QStringLiteral("למטה"));
  connect(up_, &QToolButton::clicked, this, [this] { Step(true); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(false); });
}

bool UpDown::event(QEvent* event) {
  if (event->type() == QEvent::ToolTipChange)
    for (QWidget* w : std::initializer_list<QWidget*>{this, up_, down_})
      w->setAccessibleName(toolTip());
  return QWidget::event(event);
}

void UpDown::SetPosition(int position) { position_ = std::clamp(position, min_, max_); }

void UpDown::Step(bool up) {
  SetPosition(position_ + (up ? increment_ : -increment_));
  emit Clicked(up);
}

}  // namespace platform
