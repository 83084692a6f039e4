#pragma once
// A shown main window with scripted dialogs and a temporary folder.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "app/km_main.h"
#include "app/km_startup.h"
#include "platform/memo.h"
#include "tests/support/scripted_dialogs.h"

namespace gui_test {

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

inline QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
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
  void Type(const QString& text) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(form->Memo1, &key);
  }
  void PressKey(QKeyCombination combination) {
    QKeyEvent key(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QApplication::sendEvent(form->Memo1, &key);
  }
  bool AskSaveChanges() {
    bool goOn = false;
    form->AskSaveChanges(goOn);
    return goOn;
  }

  testing_support::ScriptedDialogs dialogs;  // outlives the form
  QTemporaryDir dir;
  std::unique_ptr<Tmainform> form;
};

}  // namespace gui_test
