#pragma once
// The help window: the built-in help document, read only, right to left.
#include <QWidget>

namespace platform {
class Memo;
}

class TReadMeForm : public QWidget {
  Q_OBJECT

 public:
  // A window of its own that goes with its owner (the main window).
  explicit TReadMeForm(QWidget* owner = nullptr);
  ~TReadMeForm() override;

  platform::Memo* rm_Memo1 = nullptr;

  void FormCreate();
  // Esc (27) hides the window; nothing else changes anything.
  void rm_Memo1KeyPress(QChar key);
  void rm_Memo1DblClick();
};

// Created once at start-up, hidden.
extern TReadMeForm* ReadMeForm;

namespace km_read {

// The help document as its resource holds it (UTF-8, lines separated by '\n').
QString HelpDocument();

}  // namespace km_read
