#pragma once
// A shown main window with scripted dialogs and a temporary folder.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>

#include "app/km_main.h"
#include "app/km_startup.h"
#include "platform/memo.h"
#include "tests/support/byte_notation.h"
#include "tests/support/mainform_seam.h"
#include "tests/support/scripted_dialogs.h"

namespace gui_test {

// Bytes in the notation of tests/support/byte_notation.h: {E0} is one byte, ␣ a space.
inline QByteArray B(const char* notation) {
  return QByteArray::fromStdString(testing_support::Bytes(notation));
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

inline QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The editor's text area as drawn, without the caret: the one place that takes its picture.
inline QImage DrawnText(platform::Memo* memo) {
  const bool caret = memo->CaretShown();
  memo->SetCaretShown(false);
  QImage image = memo->GrabTextArea().toImage();
  memo->SetCaretShown(caret);
  return image;
}

// Where a picture holds ink, darker than its background (taken at the bottom middle) by more
// than 80 grey levels: its extent, -1 for none, and the bands of inked rows (drawn lines whose
// letters do not reach below the line).
struct Ink {
  int left = -1, right = -1, top = -1, bottom = -1;
  int bands = 0;
};

inline Ink InkOf(const QImage& image) {
  const int background = qGray(image.pixel(image.width() / 2, image.height() - 2));
  Ink ink;
  bool inBand = false;
  for (int y = 0; y < image.height(); ++y) {
    bool inked = false;
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) >= background - 80) continue;
      inked = true;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      ink.right = std::max(ink.right, x);
    }
    if (inked) {
      if (ink.top < 0) ink.top = y;
      ink.bottom = y;
      if (!inBand) ++ink.bands;
    }
    inBand = inked;
  }
  return ink;
}

// The edge that short lines are drawn against: all ink within the half of the text area at that
// edge, reaching to within 30 pixels of it. None for no ink, or ink across the middle.
enum class Flush { None, Left, Right };

inline Flush FlushOf(const QImage& image) {
  const Ink ink = InkOf(image);
  const int width = image.width();
  if (ink.left < 0) return Flush::None;
  if (ink.left > width / 2 && ink.right > width - 30) return Flush::Right;
  if (ink.left < 30 && ink.right < width / 2) return Flush::Left;
  return Flush::None;
}

inline void PrintTo(Flush f, std::ostream* os) {
  *os << (f == Flush::Left ? "flush left" : f == Flush::Right ? "flush right" : "not flush");
}

class MainForm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    form = std::make_unique<Tmainform>();
    form->show();
    CreateSecondaryWindows(form.get());
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
  }
  void TearDown() override {
    form->mnu_AskSaveOnExit->setChecked(false);
    form.reset();
  }

  QString Path(const QString& name) const { return dir.filePath(name); }
  // Runs a menu item as a person does: its top-level menu opens first (the enabling rule), then
  // the item runs through the dispatcher if it is still enabled. Returns whether it ran.
  bool Trigger(QAction* action) {
    for (QObject* owner : action->associatedObjects()) {
      auto* menu = qobject_cast<QMenu*>(owner);
      if (!menu) continue;
      while (auto* parent = qobject_cast<QMenu*>(menu->parentWidget())) menu = parent;
      emit menu->aboutToShow();
    }
    if (!action->isEnabled() || !action->isVisible()) return false;
    action->trigger();
    QApplication::processEvents();
    return true;
  }
  void Type(const QString& text) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(form->Memo1, &key);
  }
  void PressKey(QKeyCombination combination) {
    QKeyEvent key(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QApplication::sendEvent(form->Memo1, &key);
  }
  Tmainform::TestSeam Seam() { return Tmainform::TestSeam(*form); }
  bool AskSaveChanges() {
    bool goOn = false;
    form->AskSaveChanges(goOn);
    return goOn;
  }

  testing_support::ScriptedDialogs dialogs;  // outlives the form
  QTemporaryDir dir;
  std::unique_ptr<Tmainform> form;
};

// A table test with a fresh window for each row: TEST_P on Rows<Case> (or Rows<Case, Fixture>).
template <class Case, class Fixture = MainForm>
class Rows : public Fixture, public ::testing::WithParamInterface<Case> {};

// Prints a row as its `what`, in test names and failure messages. A test file that declares its
// rows brings it in with `using gui_test::PrintTo;`, for argument-dependent lookup to find it.
template <class Case>
requires requires(const Case& c) { std::string(c.what); }
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Names the rows of a table after their `what` (letters, digits and underscores only).
struct RowName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.what;
  }
};

}  // namespace gui_test
