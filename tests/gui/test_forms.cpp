// UTF-8 and UTF-16 documents: opened into the editor, shown in their direction, saved in their
// own form; files that Windows-1255 cannot hold, or not of their form throughout; status panel 0.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QStringEncoder>

#include "hebrew/km_ascii.h"
#include "hebrew/km_heb.h"
#include "tests/gui/fixture.h"

namespace {

using namespace gui_test;
using namespace Qt::StringLiterals;
using testing_support::ShownDialog;

QByteArray Encode(const QString& text, QStringConverter::Encoding encoding, bool bom) {
  QStringEncoder encoder(encoding,
                         bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
  return encoder(text);
}

class Forms : public MainForm {
 protected:
  QString Open(const QByteArray& bytes, const QString& name = u"doc.txt"_s) {
    const QString path = Path(name);
    WriteBytes(path, bytes);
    form->OpenDocument(path);
    QApplication::processEvents();
    return path;
  }
  QString Shown() const { return form->Memo1->ShownText(); }
  QString Panel0() const { return form->StatusPanels[0]->text(); }
  void TypeAtEnd(const QString& text) {
    PressKey(Qt::ControlModifier | Qt::Key_End);
    Type(text);
  }
  // Short Hebrew lines are drawn flush right, short English ones flush left.
  void ExpectDrawnFlush(bool right) {
    EXPECT_EQ(FlushOf(DrawnText(form->Memo1)), right ? Flush::Right : Flush::Left);
  }
};

struct FormCase {
  const char* what;
  QStringConverter::Encoding encoding;
  bool bom;
  const char16_t* breaks;
  QString panel;
};

TEST_F(Forms, HebrewFilesOpenRightToLeftAndSaveInTheirOwnForm) {
  const FormCase cases[] = {
      {"UTF-8, LF", QStringConverter::Utf8, false, u"\n", u"UTF-8"_s},
      {"UTF-8 BOM, CR LF", QStringConverter::Utf8, true, u"\r\n", u"UTF-8 BOM"_s},
      {"UTF-16 LE, CR LF", QStringConverter::Utf16LE, true, u"\r\n", u"UTF-16 LE"_s},
      {"UTF-16 BE, LF", QStringConverter::Utf16BE, true, u"\n", u"UTF-16 BE"_s},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString br = QString::fromUtf16(c.breaks);
    // Letters whose UTF-8 second bytes fall where DOS Hebrew letters are counted.
    const QString text = u"שלום עולם"_s + br + u"אבג דהו, \u201Cציטוט\u201D."_s + br;
    km_heb::SetDirection(form->Memo1, drLeftToRight);
    dialogs.shown.clear();
    const QString path = Open(Encode(text, c.encoding, c.bom));

    EXPECT_TRUE(dialogs.shown.isEmpty()) << "no conversion question, no message";
    EXPECT_EQ(Shown(), QString(text).replace(br, u"\n"_s));
    ExpectDrawnFlush(true);
    EXPECT_EQ(Panel0(), c.panel);
    EXPECT_FALSE(form->Memo1->Modified());

    ASSERT_TRUE(Trigger(form->mnu_FileSave));
    EXPECT_EQ(ReadBytes(path), Encode(text, c.encoding, c.bom)) << "saved unchanged";

    TypeAtEnd(u"מילה"_s);
    ASSERT_TRUE(Trigger(form->mnu_FileSave));
    EXPECT_EQ(ReadBytes(path), Encode(text + u"מילה"_s, c.encoding, c.bom)) << "saved edited";
    EXPECT_FALSE(form->Memo1->Modified());
  }
  EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Forms, EnglishUtf8OpensLeftToRight) {
  km_heb::SetDirection(form->Memo1, drRightToLeft);
  Open(Encode(u"It\u2019s \u201Cquoted\u201D text\n"_s, QStringConverter::Utf8, false));
  EXPECT_TRUE(dialogs.shown.isEmpty()) << "curly quotes are no DOS letters here";
  ExpectDrawnFlush(false);
  EXPECT_EQ(Panel0(), u"UTF-8"_s);
}

TEST_F(Forms, MixedLineBreaksSaveUnchangedAsReadAndEditedAsCrLf) {
  const QByteArray file = Encode(u"שלום\nעולם\r\nסוף"_s, QStringConverter::Utf8, false);
  const QString path = Open(file);
  ASSERT_TRUE(Trigger(form->mnu_FileSave));
  EXPECT_EQ(ReadBytes(path), file);
  TypeAtEnd(u"!"_s);
  ASSERT_TRUE(Trigger(form->mnu_FileSave));
  EXPECT_EQ(ReadBytes(path), Encode(u"שלום\r\nעולם\r\nסוף!"_s, QStringConverter::Utf8, false));
}

// UTF-8 Hebrew bytes count as DOS letters when read byte by byte: a file held so is asked no
// DOS question. With LF breaks the file is no DOS file anyway; with CR LF only what keeps it
// from being held rules it out.
TEST_F(Forms, AUnicodeFileWindows1255CannotHoldKeepsTheFileAsItIs) {
  const QByteArray hebrew = Encode(u"שלום עולם, מה שלומכם היום"_s, QStringConverter::Utf8, false);
  const QString at = QString::number(hebrew.size());
  struct Case {
    const char* what;
    QByteArray file;
    QString named;  // the line of the message that names what cannot be held
  };
  const Case cases[] = {
      {"an emoji, LF", Encode(u"שלום \U0001F600 עולם\nשורה\n"_s, QStringConverter::Utf8, false),
       u"U+1F600 \U0001F600"_s},
      {"an emoji, CR LF",
       Encode(u"שלום \U0001F600 עולם\r\nשורה\r\n"_s, QStringConverter::Utf8, false),
       u"U+1F600 \U0001F600"_s},
      {"a stray FF, CR LF", hebrew + "\xFF\r\n" + hebrew + "\r\n", u"בית 0xFF במיקום "_s + at},
      {"an overlong C0 AF, CR LF", hebrew + "\xC0\xAF\r\n" + hebrew + "\r\n",
       u"בית 0xC0 במיקום "_s + at},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.shown.clear();
    km_heb::SetDirection(form->Memo1, drLeftToRight);
    const QString path = Open(c.file, u"held.txt"_s);

    EXPECT_TRUE(dialogs.Of(ShownDialog::Kind::Modal).isEmpty()) << "no DOS question";
    const auto messages = dialogs.Of(ShownDialog::Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.startsWith(path + u'\r')) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(u'\r' + c.named + u'\r'))
        << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(u".Windows-1255 בקובץ יש תו שאין לו מקום בקוד"_s));
    EXPECT_EQ(messages[0].caption, u"held.txt"_s);
    EXPECT_EQ(Panel0(), QString());
    EXPECT_EQ(form->Memo1->Text(), QByteArray(c.file).replace("\r\n", "\n").replace("\n", "\r\n"))
        << "byte by byte";

    ASSERT_TRUE(Trigger(form->mnu_FileSave));
    EXPECT_EQ(ReadBytes(path), c.file) << "saved unchanged";
    TypeAtEnd(u"ok"_s);
    ASSERT_TRUE(Trigger(form->mnu_FileSave));
    EXPECT_EQ(ReadBytes(path), c.file + "ok") << "only what was typed is new";
  }
}

// Files whose CR and LF bytes stand apart ("0D 00 0A 00") come back as they were, edited or not:
// UTF-16 with a character Windows-1255 lacks, and UTF-16 with a mark and an odd byte at its end.
TEST_F(Forms, Utf16HeldByteByByteComesBackAsRead) {
  const QByteArray emoji = Encode(u"\U0001F600 a\r\nb\r\n"_s, QStringConverter::Utf16LE, true);
  const QByteArray odd =
      Encode(u"a\nb\rc\r\n"_s, QStringConverter::Utf16BE, true) + QByteArray(1, 0);
  for (const QByteArray& file : {emoji, odd}) {
    SCOPED_TRACE(file.toHex(' ').toStdString());
    dialogs.shown.clear();
    const QString path = Open(file, u"held16.txt"_s);
    EXPECT_TRUE(dialogs.Of(ShownDialog::Kind::Modal).isEmpty()) << "no DOS question";
    EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Message).size(), 1);
    ASSERT_TRUE(Trigger(form->mnu_FileSave));
    EXPECT_EQ(ReadBytes(path).toHex(' ').toStdString(), file.toHex(' ').toStdString());
    TypeAtEnd(u"ok"_s);
    ASSERT_TRUE(Trigger(form->mnu_FileSave));
    EXPECT_EQ(ReadBytes(path).toHex(' ').toStdString(), (file + "ok").toHex(' ').toStdString())
        << "only what was typed is new";
  }
}

// UTF-16 without a mark, known by its zero bytes, and a file that is only a mark keep their form.
TEST_F(Forms, UnmarkedUtf16AndALoneMarkKeepTheirForm) {
  struct Case {
    const char* what;
    QByteArray file;
    QString panel;
    QByteArray edited;  // with "ok" typed at its end
  };
  const Case cases[] = {
      {"UTF-16 LE without a mark", Encode(u"one\ntwo\n"_s, QStringConverter::Utf16LE, false),
       u"UTF-16 LE"_s, Encode(u"one\ntwo\nok"_s, QStringConverter::Utf16LE, false)},
      {"UTF-16 BE without a mark", Encode(u"one\r\n"_s, QStringConverter::Utf16BE, false),
       u"UTF-16 BE"_s, Encode(u"one\r\nok"_s, QStringConverter::Utf16BE, false)},
      {"a UTF-8 mark alone", "\xEF\xBB\xBF", u"UTF-8 BOM"_s, "\xEF\xBB\xBFok"},
      {"a UTF-16 mark alone", "\xFF\xFE", u"UTF-16 LE"_s, QByteArray("\xFF\xFEo\0k\0", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Open(c.file);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(Panel0(), c.panel);
    ASSERT_TRUE(Trigger(form->mnu_FileSave));
    EXPECT_EQ(ReadBytes(path).toHex(' ').toStdString(), c.file.toHex(' ').toStdString())
        << "saved unchanged";
    TypeAtEnd(u"ok"_s);
    ASSERT_TRUE(Trigger(form->mnu_FileSave));
    EXPECT_EQ(ReadBytes(path).toHex(' ').toStdString(), c.edited.toHex(' ').toStdString())
        << "saved edited";
  }
}

TEST_F(Forms, NewDocumentsAndOtherFilesAreWindows1255Again) {
  const QString utf8 = Open(Encode(u"שלום\n"_s, QStringConverter::Utf8, false));
  ASSERT_EQ(Panel0(), u"UTF-8"_s);
  // Save As keeps the form.
  const QString copy = Path(u"copy.txt"_s);
  dialogs.fileAnswers = {copy};
  ASSERT_TRUE(Trigger(form->mnu_SaveAs));
  EXPECT_EQ(ReadBytes(copy), ReadBytes(utf8));
  EXPECT_EQ(Panel0(), u"UTF-8"_s);

  ASSERT_TRUE(Trigger(form->mnu_FileNew));
  EXPECT_EQ(Panel0(), QString());
  Type(u"שלום"_s);
  const QString fresh = Path(u"new.txt"_s);
  dialogs.fileAnswers = {fresh};
  ASSERT_TRUE(Trigger(form->mnu_FileSave));
  EXPECT_EQ(ReadBytes(fresh), QByteArray("\xF9\xEC\xE5\xED"));

  Open(Encode(u"שלום\n"_s, QStringConverter::Utf8, false));
  const QString plain = Open("\xF9\xEC\xE5\xED\n", u"plain.txt"_s);
  EXPECT_EQ(Panel0(), QString());
  ASSERT_TRUE(Trigger(form->mnu_FileSave));
  EXPECT_EQ(ReadBytes(plain), QByteArray("\xF9\xEC\xE5\xED\r\n"));

  // The DOS import, even of a UTF-8 file, reads bytes.
  Open(Encode(u"שלום\n"_s, QStringConverter::Utf8, false));
  const QString imported = Path(u"imported.txt"_s);
  WriteBytes(imported, Encode(u"שלום\n"_s, QStringConverter::Utf8, false));
  dialogs.fileAnswers = {imported};
  dialogs.modalAnswers = {TAskASCIIForm::mrAbort};
  ASSERT_TRUE(Trigger(form->mnu_LoadAscii));
  EXPECT_EQ(Panel0(), QString());
  ASSERT_TRUE(Trigger(form->mnu_FileSave));
  EXPECT_EQ(ReadBytes(imported), QByteArray("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\r\n"));
}

// A file's size no longer refuses it by itself (a UTF-8 file may hold fewer characters than
// bytes), but a Windows-1255 file over the capacity is still too large.
TEST_F(Forms, AWindows1255FileOverTheCapacityIsTooLarge) {
  const QString path = Open("kept");
  const QString big = Path(u"big.txt"_s);
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Sparse, the editor's capacity of NUL bytes costs no disk; one letter more.
    ASSERT_TRUE(f.resize(platform::Memo::kCapacity));
    ASSERT_TRUE(f.seek(platform::Memo::kCapacity));
    f.write("a");
  }
  dialogs.messageBoxAnswers = {platform::MsgResult::No};
  form->OpenDocument(big);
  ASSERT_EQ(dialogs.Of(ShownDialog::Kind::MessageBox).size(), 1);
  EXPECT_TRUE(dialogs.Of(ShownDialog::Kind::MessageBox)[0].text.startsWith(u"הקובץ גדול מדי"_s));
  EXPECT_EQ(form->Memo1->Text(), QByteArray("kept"));
  EXPECT_EQ(form->FFileName().ToQString(), path);
}

// A DOS Hebrew line longer than 255 bytes is converted whole: here 100 words of two letters,
// which right to left read as the mirror image of the line.
TEST_F(Forms, ALongDosLineIsConvertedWhole) {
  const QByteArray line = QByteArray("\x81\x80 ").repeated(100);
  dialogs.modalAnswers = {TAskASCIIForm::mrOk};
  Open(line + "\r\nabc");
  EXPECT_EQ(form->Memo1->Text(), QByteArray(" \xE0\xE1").repeated(100) + "\r\nabc\r\n");
  EXPECT_FALSE(form->Memo1->Modified());
}

// While a DOS Hebrew file waits for its conversion the editor holds only the lines it shows and
// the last ones; the editor, its scroll bars included, looks as with the whole raw text.
class GrabbingDialogs : public testing_support::ScriptedDialogs {
 public:
  platform::Memo* editor = nullptr;
  QImage shot;
  int ExecuteModal(QDialog& dialog) override {
    QApplication::processEvents();
    shot = editor->grab().toImage();
    return ScriptedDialogs::ExecuteModal(dialog);
  }
};

TEST(DosPreview, TheEditorBesideTheQuestionLooksAsWithTheWholeText) {
  QTemporaryDir dir;
  QByteArray file;
  for (int i = 0; i < 3000; ++i)
    file += QByteArray("\x80\x81 line ") + QByteArray::number(i) + QByteArray(i % 7, '-') +
            (i == 2990 ? QByteArray(400, '=') : QByteArray()) + (i % 3 ? "\r\n" : "\n");
  const QString path = dir.filePath(u"dos.txt"_s);
  WriteBytes(path, file);

  auto shown = [](Tmainform& form) {
    form.resize(640, 480);
    form.show();
    CreateSecondaryWindows(&form);
    form.Memo1->SetCaretShown(false);  // no blinking caret in the pictures
    QApplication::processEvents();
  };
  QImage whole;
  {
    testing_support::ScriptedDialogs dialogs;
    Tmainform form;
    shown(form);
    form.Memo1->SetText(file);
    QApplication::processEvents();
    whole = form.Memo1->grab().toImage();
  }
  GrabbingDialogs dialogs;
  Tmainform form;
  shown(form);
  dialogs.editor = form.Memo1;
  dialogs.modalAnswers = {TAskASCIIForm::mrAbort};
  form.OpenDocument(path);
  ASSERT_FALSE(dialogs.shot.isNull()) << "no question";
  EXPECT_TRUE(dialogs.shot == whole) << "the editor differs from the whole text's";
  EXPECT_EQ(form.Memo1->Text(), QByteArray(file).replace("\r\n", "\n").replace("\n", "\r\n"))
      << "no conversion: the whole raw text";
}

}  // namespace
