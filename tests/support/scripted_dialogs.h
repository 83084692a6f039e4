#pragma once
// Answers dialogs in place of a person and records what was shown.
#include <deque>
#include <optional>

#include <QList>
#include <QString>

#include "platform/dialogs.h"

namespace testing_support {

struct ShownDialog {
  // Refusal: a file dialog's message about a name it did not take (the text).
  enum class Kind { MessageBox, Message, Error, File, Refusal, Font, Print, Modal } kind;
  QString text;     // message text, the file dialog's title, or the print job's name
  QString caption;  // message box caption, the file dialog's preset name, or the PDF file offered
  platform::MsgIcon icon = platform::MsgIcon::None;
  platform::MsgButtons buttons = platform::MsgButtons::Ok;
};

class ScriptedDialogs : public platform::Dialogs {
 public:
  // Installs itself for the lifetime of the object.
  ScriptedDialogs();
  ~ScriptedDialogs() override;

  std::deque<platform::MsgResult> messageBoxAnswers;
  // nullopt cancels the dialog. A save dialog refuses a name in a missing folder, as the real
  // one does, and takes the next answer.
  std::deque<std::optional<QString>> fileAnswers;
  std::deque<std::optional<QFont>> fontAnswers;
  // The editor's font dialog answers from fontAnswers; a colour from here, when there is one.
  std::deque<QColor> colorAnswers;
  QFont fontShown;  // what the last font dialog was given
  QColor colorShown;
  std::deque<bool> printAnswers;
  // When set, an accepted print dialog has chosen the PDF printer writing this file.
  QString printToFile;
  std::deque<int> modalAnswers;
  QList<ShownDialog> shown;
  // The next message box raises an error in place of an answer, as a fault inside a command.
  bool messageBoxFails = false;

  // Shown dialogs of one kind.
  QList<ShownDialog> Of(ShownDialog::Kind kind) const;

  platform::MsgResult MessageBox(QWidget* parent, const QString& text, const QString& caption,
                                 platform::MsgIcon icon, platform::MsgButtons buttons) override;
  void ShowMessage(QWidget* parent, const QString& text) override;
  void ErrorBox(QWidget* parent, const QString& text) override;
  bool ExecuteFile(QWidget* parent, platform::FileDialog& dialog) override;
  bool ExecuteFontAndColor(QWidget* parent, QFont& font, QColor& color) override;
  bool ExecutePrint(QWidget* parent, QPrinter& printer) override;
  int ExecuteModal(QDialog& dialog) override;
};

}  // namespace testing_support
