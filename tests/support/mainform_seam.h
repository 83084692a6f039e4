#pragma once
// The main window's private state that tests set and read where no command reaches it.
#include <QAction>
#include <QString>
#include <array>

#include "app/km_main.h"

class Tmainform::TestSeam {
 public:
  explicit TestSeam(Tmainform& form) : form_(form) {}

  QString& FIniName() { return form_.FIniName; }
  bool& FAutoWidth() { return form_.FAutoWidth; }
  const std::array<QAction*, 9>& FRecent() const { return form_.FRecent; }

 private:
  Tmainform& form_;
};
