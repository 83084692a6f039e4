// Recovery files: a modified text that is discarded without being saved is written aside first.
#include <QDir>
#include <QFile>
#include <ctime>
#include <string>

#include "app/km_filename.h"
#include "app/km_main.h"
#include "app/km_main_p.h"
#include "platform/byteview.h"
#include "platform/memo.h"
#include "platform/recovery.h"
#include "platform/textcodec.h"

using namespace km_main_p;

namespace {

std::string RecoveryFolder() {
#ifdef _WIN32
  return recovery::Folder(qEnvironmentVariable("LOCALAPPDATA").toStdString());
#else
  return recovery::Folder(QFile::encodeName(qEnvironmentVariable("XDG_STATE_HOME")).toStdString(),
                          QFile::encodeName(QDir::homePath()).toStdString());
#endif
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

}  // namespace

bool Tmainform::KeepRecoveryCopy() {
  // A new document never typed in, or one typed empty again, holds nothing to lose.
  if (!Memo1->Modified() || recoveryKept_ || Memo1->TextLength() == 0) return true;
  try {
    BusyCursor busy;
    // In the document's form, as a save would write it.
    const QByteArray bytes = platform::EncodeDocument(Memo1->Text(), document_.form);
    recovery::Keep(RecoveryFolder(), platform::ByteView(bytes),
                   km_filename::LastComponent(FFileName().Bytes()), LocalNow());
    recoveryKept_ = true;
    return true;
  } catch (const std::exception& e) {
    // Nothing goes unsaid and nothing is lost by default: Yes, the first button, keeps the
    // window open with the text; No discards it.
    const QString question = QStringLiteral("לא ניתן לשמור עותק שחזור של הטקסט שלא נשמר:") + u'\r' +
                             QFile::decodeName(QByteArray(e.what())) + u'\r' +
                             QStringLiteral("האם להשאיר את החלון פתוח כדי לשמור את הטקסט?");
    return Dlg().MessageBox(this, question, FFileName().ToQString(), MsgIcon::Warning,
                            MsgButtons::YesNo) == MsgResult::No;
  }
}
