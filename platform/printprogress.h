#pragma once
// The small window beside a running print job.
#include <QDialog>

class QLabel;
class QPushButton;
class QString;

namespace platform {

// The page a job prints and a Cancel button. The button, Esc and closing the window cancel the
// job. The window is modal, so that nothing else takes input while the job runs, and it is where
// the job lets events run between its pages (the windows repaint).
class PrintProgress : public QDialog {
 public:
  explicit PrintProgress(QWidget* parent);
  // Shows the window the first time, runs the events that wait, then shows `text`. False once
  // the job was cancelled, and `text` is not shown.
  bool Page(const QString& text);
  bool Cancelled() const { return cancelled_; }

  QLabel* PageLabel;
  QPushButton* CancelButton;

 private:
  bool cancelled_ = false;
};

}  // namespace platform
