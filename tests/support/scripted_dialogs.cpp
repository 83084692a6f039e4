/*
 * Takes the place of the platform's dialogs while the object lives. A call is first appended to
 * shown; one that needs an answer then takes it from the front of the queue for its kind. An empty
 * queue fails the test without stopping it and returns a cancelling answer, so the code under test
 * carries on.
 */
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <QDialog>
#include <QPrinter>

namespace testing_support {

using platform::MsgResult;

ScriptedDialogs::ScriptedDialogs() { platform::SetCurrentDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() {
  // Clears the current dialogs and does not bring back an earlier object, so two of these must not
  // overlap in life.
  platform::SetCurrentDialogs(nullptr);
  EXPECT_TRUE(messageBoxAnswers.empty()) << "unused message box answers";
  EXPECT_TRUE(fileAnswers.empty()) << "unused file dialog answers";
  EXPECT_TRUE(modalAnswers.empty()) << "unused modal answers";
}

QList<ShownDialog> ScriptedDialogs::Of(ShownDialog::Kind kind) const {
  QList<ShownDialog> result;
  for (const ShownDialog& d : shown)
    if (d.kind == kind) result.append(d);
  return result;
}

MsgResult ScriptedDialogs::MessageBox(QWidget*, const QString& text, const QString& caption,
                                      platform::MsgIcon icon, platform::MsgButtons buttons) {
  shown.append({ShownDialog::Kind::MessageBox, text, caption, icon, buttons});
  if (messageBoxFails) {
    // Cleared before the throw, so that one box fails and the next is answered again. The queued
    // answers are left untouched.
    messageBoxFails = false;
    throw std::runtime_error("the message box failed");
  }
  if (messageBoxAnswers.empty()) {
    ADD_FAILURE() << "unexpected message box: " << text.toStdString();
    return MsgResult::Cancel;
  }
  const MsgResult answer = messageBoxAnswers.front();
  messageBoxAnswers.pop_front();
  return answer;
}

void ScriptedDialogs::ShowMessage(QWidget*, const QString& text) {
  shown.append({ShownDialog::Kind::Message, text, platform::AppTitle()});
}

void ScriptedDialogs::ErrorBox(QWidget*, const QString& text) {
  shown.append({ShownDialog::Kind::Error, text, platform::AppTitle()});
}

bool ScriptedDialogs::ExecuteFile(QWidget*, platform::FileDialog& dialog) {
  shown.append({ShownDialog::Kind::File, dialog.title, dialog.fileName});
  // A refused name goes round again, as if the dialog had stayed open. With a refused name and
  // then a good one queued, shown gets File and Refusal, and the second name is returned. A
  // refusal with nothing queued after it ends as an unexpected dialog.
  while (true) {
    if (fileAnswers.empty()) {
      ADD_FAILURE() << "unexpected file dialog";
      return false;
    }
    const std::optional<QString> answer = fileAnswers.front();
    fileAnswers.pop_front();
    if (!answer) return false;
    // An open dialog's own check is left out, so that a file can go missing before it is read.
    const QString refusal = dialog.kind == platform::FileDialog::Kind::Save
                                ? platform::FileDialogRefusal(dialog, *answer)
                                : QString();
    if (refusal.isEmpty()) {
      dialog.fileName = *answer;
      return true;
    }
    shown.append({ShownDialog::Kind::Refusal, refusal});
  }
}

bool ScriptedDialogs::ExecuteFontAndColor(QWidget*, QFont& font, QColor& color) {
  // Copied first, because font and color are also the outputs and are overwritten below.
  fontShown = font;
  colorShown = color;
  shown.append({ShownDialog::Kind::Font});
  if (fontAnswers.empty()) {
    ADD_FAILURE() << "unexpected font dialog";
    return false;
  }
  const std::optional<QFont> answer = fontAnswers.front();
  fontAnswers.pop_front();
  if (!answer) return false;
  font = *answer;
  // Reached only when a font was accepted: a cancelled dialog uses up no colour, and with no
  // colour queued the caller's stays as it was.
  if (!colorAnswers.empty()) {
    color = colorAnswers.front();
    colorAnswers.pop_front();
  }
  return true;
}

bool ScriptedDialogs::ExecutePrint(QWidget*, QPrinter& printer) {
  shown.append({ShownDialog::Kind::Print, printer.docName(), printer.outputFileName()});
  if (printAnswers.empty()) {
    ADD_FAILURE() << "unexpected print dialog";
    return false;
  }
  const bool answer = printAnswers.front();
  printAnswers.pop_front();
  // A refused dialog leaves the printer's settings alone, even with printToFile set.
  if (answer && !printToFile.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printToFile);
  }
  return answer;
}

int ScriptedDialogs::ExecuteModal(QDialog& dialog) {
  // The dialog is not executed: the queued number is returned as its result, so a test must set
  // beforehand whatever its widgets should hold.
  shown.append({ShownDialog::Kind::Modal, dialog.windowTitle()});
  if (modalAnswers.empty()) {
    ADD_FAILURE() << "unexpected modal window: " << dialog.windowTitle().toStdString();
    return QDialog::Rejected;
  }
  const int answer = modalAnswers.front();
  modalAnswers.pop_front();
  return answer;
}

}  // namespace testing_support
