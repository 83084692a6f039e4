// Document commands: naming, the save question, open, save, save as, new, quit.
#include <QFileInfo>
#include <QLabel>
#include <future>
#include <utility>

#include "app/km_main.h"
#include "app/km_main_p.h"
#include "platform/application.h"
#include "platform/caption.h"
#include "platform/errors.h"
#include "platform/memo.h"
#include "platform/shell.h"
#include "platform/textfile.h"
#include "util/km_util.h"

using namespace km_main_p;

namespace {

// What makes a Unicode file held byte by byte: the first character that Windows-1255 has no
// place for, shown beside its code unless it is invisible or a mark, or the first byte that is
// not of the file's form, with its offset.
QString WhatIsUnheld(const platform::RecognisedDocument& doc) {
  if (doc.stray >= 0) {
    const uint byte = static_cast<unsigned char>(doc.text[doc.stray]);
    const QString hex = QStringLiteral("%1").arg(byte, 2, 16, QChar(u'0')).toUpper();
    return QStringLiteral("בית 0x%1 במיקום %2").arg(hex).arg(doc.stray);
  }
  const char32_t c = doc.unheld;
  QString character = QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper();
  switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
      break;
    default:
      character += u' ' + QString::fromUcs4(&c, 1);
  }
  return character;
}

// A file held byte by byte because Windows-1255 cannot hold it.
QString UnheldMessage(const QString& name, const platform::RecognisedDocument& doc) {
  return name + u'\r' + QStringLiteral(".Windows-1255 בקובץ יש תו שאין לו מקום בקוד") + u'\r' +
         WhatIsUnheld(doc) + u'\r' +
         QStringLiteral(".הקובץ נפתח כפי שהוא, בלי המרה; מה שלא תשנה יישמר כפי שהיה");
}

}  // namespace

void Tmainform::SetFileName(const platform::NativePath& name) {
  document_.fileName = name;
  if (name.IsEmpty()) {
    setWindowTitle(QStringLiteral("Kulmo"));
    platform::SetAppTitle(QStringLiteral("Kulmo"));
  } else {
    const QString shown = name.ToQString();
    setWindowTitle(platform::LiteralTitle(shown));
    platform::SetAppTitle(LastComponent(shown));
  }
  NameEditor();
}

void Tmainform::SetFileName(const QString& name) {
  SetFileName(platform::NativePath::FromQString(name));
}

void Tmainform::SetDocumentForm(const platform::DocumentForm& form) {
  document_.form = form;
  document_.fileBytes.clear();
  StatusPanels[0]->setText(platform::FormName(form));
}

void Tmainform::AskSaveChanges(bool& goOn) {
  // Text discarded unsaved, with the question or without it, goes to a recovery file first.
  goOn = true;
  if (!mnu_AskSaveOnExit->isChecked() || !Memo1->Modified()) {
    goOn = KeepRecoveryCopy();
    return;
  }
  switch (Dlg().MessageBox(this, QStringLiteral("האם לשמור שנויים בקובץ?"), FFileName().ToQString(),
                           MsgIcon::Question, MsgButtons::YesNoCancel)) {
    case MsgResult::Yes:
      mnu_FileSaveClick();
      // Text the user asked to keep is never discarded: a cancelled or failed save stops.
      goOn = !Memo1->Modified();
      break;
    case MsgResult::No:
      goOn = KeepRecoveryCopy();
      break;
    default:
      goOn = false;
      break;
  }
}

void Tmainform::OpenDocument(const QString& name) {
  OpenDocument(platform::NativePath::FromQString(name));
}

void Tmainform::OpenDocument(const platform::NativePath& path) {
  const QString name = path.ToQString();  // as shown
  bool goOn = true;
  AskSaveChanges(goOn);
  if (!goOn) return;
  try {
    platform::RecognisedDocument doc;
    bool mayBeDos = false, dos = false;
    std::future<QByteArray> converting;  // the DOS Hebrew text, right to left
    const platform::FileStamp stamp = platform::StampOf(path);
    {
      BusyCursor busy;
      QByteArray file =
          platform::ReadFile(path, platform::LargestFileFor(platform::Memo::kCapacity));
      doc = platform::RecogniseDocument(file);
      if (doc.text.size() > platform::Memo::kCapacity)
        throw platform::CapacityError("The text is larger than the editor can hold.");
      // A Unicode file holds no DOS Hebrew, even one held byte by byte.
      mayBeDos = doc.form == platform::DocumentForm{} && !doc.ByteByByte();
      // DOS Hebrew is converted from the file's bytes: the editor is filled once.
      dos = mayBeDos && IsDosOnOpen(doc.text);
      if (dos)
        converting = ShowDosPreview(doc.text);
      else
        PlaceOpenedText(doc.text, doc.lfBreaksOnly);  // with the automatic width
      SetDocumentForm(doc.form);
      // Mixed line breaks come back from the editor as CR LF: until the text changes, the file.
      if (doc.form.breaks == platform::DocumentForm::Breaks::Mixed) document_.fileBytes = file;
      platform::LetGo(std::move(file));
    }
    document_.stampName = path;
    document_.stamp = stamp;
    SetFileName(path);
    if (dos)
      ConvertOnOpen(doc.text, std::move(converting));  // places it with the automatic width
    else
      DetectLanguage(mayBeDos);
    km_util::GoToTop(Memo1);
    Memo1->SetModified(false);
    AddRecentFile(path);
    if (doc.ByteByByte()) Dlg().ShowMessage(this, UnheldMessage(name, doc));
  } catch (const platform::CapacityError&) {
    OfferWordPad(name);
  } catch (const platform::FileOpenError&) {
    Dlg().ShowMessage(this, name + u'\r' + QStringLiteral(".סוג הקובץ לא ניתן לפתיחה בתוכנה זו"));
  } catch (const std::exception&) {
    Dlg().ShowMessage(this, name + u'\r' + QStringLiteral(".שגיאה בפתיחת הקובץ"));
  }
}

void Tmainform::OfferWordPad(const QString& name) {
  const QString question = QStringLiteral("הקובץ גדול מדי לתוכנה זו.") + u'\r' +
                           QStringLiteral("האם לנסות לפתוח אותו בכתבן?");
  if (Dlg().MessageBox(this, question, name, MsgIcon::Stop, MsgButtons::YesNo) != MsgResult::Yes)
    return;
#ifdef _WIN32
  const QString list = QString::fromLatin1(km_util::kWordPadFolders.data(),
                                           qsizetype(km_util::kWordPadFolders.size())) +
                       km_util::ProgramSearchPath();
#else
  const QString list = km_util::ProgramSearchPath();
#endif
  const QString wordpad = platform::FindProgram(QStringLiteral("WORDPAD.EXE"), list);
  if (wordpad.isEmpty()) {
    Dlg().ShowMessage(this, QStringLiteral("WORDPAD.EXE לא מוצא את"));
    return;
  }
  km_util::RunProgram(wordpad, {name});
}

bool Tmainform::WriteDocument(const platform::NativePath& path) {
  if (path == document_.stampName && !AskOverwriteChanged(path)) return false;
  try {
    BusyCursor busy;
    const bool unchanged = !Memo1->Modified() && !document_.fileBytes.isNull();
    if (unchanged)
      platform::WriteFile(path, document_.fileBytes);
    else if (platform::WrittenAsHeld(document_.form))
      platform::WriteFile(path, Memo1->TextPieces());  // the pieces as they are, not joined
    else
      platform::WriteFile(path, platform::EncodeDocument(Memo1->Text(), document_.form));
    if (!unchanged) document_.fileBytes.clear();
    Memo1->SetModified(false);
    document_.stampName = path;
    document_.stamp = platform::StampOf(path);
    return true;
  } catch (const std::exception&) {
    Dlg().ShowMessage(this, QStringLiteral("תקלה בשמירת הקובץ") + u'\r' + path.ToQString());
    return false;
  }
}

bool Tmainform::AskOverwriteChanged(const platform::NativePath& name) {
  const platform::FileStamp now = platform::StampOf(name);
  const platform::FileStamp& then = document_.stamp;
  if (!then.exists || !now.exists || now == then) return true;
  const QString question = QStringLiteral("הקובץ שונה מחוץ לתוכנה מאז שנפתח או נשמר.") + u'\r' +
                           QStringLiteral("האם להחליף אותו בכל זאת?");
  return Dlg().MessageBox(this, question, name.ToQString(), MsgIcon::Question, MsgButtons::YesNo) ==
         MsgResult::Yes;
}

void Tmainform::mnu_FileOpenClick() {
  if (!Dlg().ExecuteFile(this, dlg_OpenFile)) return;
  OpenDocument(dlg_OpenFile.fileName);
}

void Tmainform::mnu_FileSaveClick() {
  if (FFileName().IsEmpty()) {
    mnu_SaveAsClick();
    return;
  }
  WriteDocument(FFileName());
}

void Tmainform::mnu_SaveAsClick() {
  dlg_SaveFile.fileName = FFileName().ToQString();
  if (!Dlg().ExecuteFile(this, dlg_SaveFile)) return;
  QString name = dlg_SaveFile.fileName;
  if (!km_filename::HasExtension(name.toStdString())) {
    const QString question = name + u'\r' + QStringLiteral("שם הקובץ שנתת אינו כולל סיומת.") +
                             u'\r' + QStringLiteral("האם להוסיף לו את הסיומת TXT?");
    if (Dlg().MessageBox(this, question, QStringLiteral("הוספת סיומת"), MsgIcon::Question,
                         MsgButtons::YesNo) == MsgResult::Yes) {
      name += QStringLiteral(".TXT");
      // The dialog asked about the name as entered; the longer name may be another file.
      if (QFileInfo::exists(name)) {
        const QString overwrite = name + u'\r' + QStringLiteral("הקובץ כבר קיים.") + u'\r' +
                                  QStringLiteral("האם להחליף אותו?");
        if (Dlg().MessageBox(this, overwrite, QStringLiteral("שמור בשם"), MsgIcon::Warning,
                             MsgButtons::YesNo) != MsgResult::Yes)
          return;
      }
    }
  }
  WriteDocument(platform::NativePath::FromQString(name));
  SetFileName(name);
  AddRecentFile(name);
}

void Tmainform::mnu_FileNewClick() {
  bool goOn = true;
  AskSaveChanges(goOn);
  if (!goOn) return;
  Memo1->Clear();
  Memo1->SetModified(false);
  SetDocumentForm({});
  SetFileName(QString());
}

void Tmainform::Memo1Change() {
  Memo1->SetModified(true);
  recoveryKept_ = false;
}

void Tmainform::mnu_QuitClick() { close(); }
