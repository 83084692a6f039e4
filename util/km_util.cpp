/*
 * Thin helpers that pass editor commands to the memo and program launches to the platform layer,
 * keeping no state of their own. Positions are the memo's offsets, in which a line break counts
 * two. GoToTop leaves key messages pending, so a caller that selects text next has to call
 * DeliverPostedKeys first.
 */
#include "util/km_util.h"

#include <string>

#include "platform/memo.h"
#include "platform/programpath.h"
#include "platform/shell.h"
#include "platform/virtualkeys.h"
#include "util/km_util_text.h"

namespace km_util {

bool IsRightToLeft(const platform::Memo* memo) { return memo->RightToLeftReading(); }

void SetSelection(platform::Memo* memo, int start, int length) {
  memo->SetSelection(start, length);
}

void DeliverPostedKeys(platform::Memo* memo) { memo->DeliverPostedKeyMessages(); }

void SendKey(platform::Memo* window, int virtualKey) {
  window->SendKeyMessage(true, virtualKey, 0);
  window->SendKeyMessage(false, virtualKey, 0);
}

void GoToTop(platform::Memo* memo) {
  memo->SetSelection(0, 0);
  memo->PostKeyMessage(true, platform::kVkHome, 0);
  memo->PostKeyMessage(false, platform::kVkHome, 0);
}

QString ProgramSearchPath() {
  // The folder and PATH cross as UTF-8 and return the same way.
  return QString::fromStdString(platform::ProgramSearchPathFrom(
      platform::ExecutableFolder().toStdString(), platform::PathEnvironment().toStdString(),
      platform::ListSeparator().toLatin1()));
}

void RunProgram(const QString& fileName, const QStringList& arguments, const QString& directory) {
  platform::StartDetached(fileName, arguments, directory);
}

// ---------------------------------------------------------------------------------------------
// Editing helpers

int CaretLine(const platform::Memo* memo) { return memo->LineOfOffset(memo->SelStart()); }

void DeleteWordAtCaret(platform::Memo* memo) {
  const int p = memo->SelStart();
  // The run is read line by line from the caret on, so that a long text is not copied whole.
  int line = memo->LineOfOffset(p);
  platform::Memo::LineSpan span = memo->LineBounds(line);
  qsizetype from = p - span.start;
  std::size_t length = 0;
  std::string chunk;
  for (;;) {
    const QByteArray bytes = memo->LineBytes(line).sliced(from);
    chunk.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The break joins the chunk as two bytes, so the length agrees with the memo's offsets. With
    // the caret before "cd" in "ab cd\r\nef", the chunk is "cd\r\n", the run is 2 and the loop
    // ends.
    if (span.breakLength > 0) chunk += "\r\n";
    const std::size_t run = WordRunLength(chunk);
    length += run;
    // The last line has no break, so LineBounds is not asked for a line past it.
    if (run < chunk.size() || span.breakLength == 0) break;
    span = memo->LineBounds(++line);
    from = 0;
  }
  if (length == 0) return;
  memo->SetSelection(p, static_cast<int>(length));
  memo->ClearSelection();
}

}  // namespace km_util
