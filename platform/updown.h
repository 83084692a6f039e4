#pragma once
// An up-down control: two arrow buttons with a position, bound to no other control. Its hint
// (tool tip) is its accessible name and that of both arrows.
#include <QWidget>

class QToolButton;

namespace platform {

class UpDown : public QWidget {
  Q_OBJECT

 public:
  explicit UpDown(QWidget* parent = nullptr);

  int Position() const { return position_; }
  void SetPosition(int position);
  void SetRange(int min, int max) {
    min_ = min;
    max_ = max;
    SetPosition(position_);
  }
  void SetIncrement(int step) { increment_ = step; }

 protected:
  bool event(QEvent* event) override;

 signals:
  // A click on an arrow; `up` for the upper one. The position has already moved by one step.
  void Clicked(bool up);

 private:
  void Step(bool up);
  QToolButton* up_;
  QToolButton* down_;
  int position_ = 0;
  int min_ = 0;
  int max_ = 100;
  int increment_ = 1;
};

}  // namespace platform
