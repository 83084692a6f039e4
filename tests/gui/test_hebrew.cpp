// Direction, DOS Hebrew import and export, and the language detection on open.
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

#include "hebrew/km_ascii.h"
#include "hebrew/km_heb.h"
#include "tests/gui/fixture.h"
#include "util/km_util.h"

namespace {

using namespace gui_test;
using testing_support::ShownDialog;

// Bytes from the notation of the conversion tables: {E0} is one byte, ␣ a space.
QByteArray B(const char* notation) {
  QByteArray out;
  const QByteArray in(notation);
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == '{') {
      out += static_cast<char>(in.mid(i + 1, 2).toInt(nullptr, 16));
      i += 3;
    } else if (in.mid(i, 3) == "\xE2\x90\xA3") {  // ␣
      out += ' ';
      i += 2;
    } else {
      out += in[i];
    }
  }
  return out;
}

// A conversion dialog's answer and what the editor then holds.
struct ConversionCase {
  int answer;
  QByteArray text;
  TTextDirection direction;
};

class Hebrew : public MainForm {
 protected:
  TTextDirection Direction() const { return km_heb::CurrentDirection(form->Memo1); }
  void ExpectDirection(TTextDirection d) {
    EXPECT_EQ(Direction(), d);
    EXPECT_EQ(form->Memo1->RightAligned(), d == drRightToLeft);
  }
  QString Open(const QByteArray& bytes, const QString& name = QStringLiteral("doc.txt")) {
    const QString path = Path(name);
    WriteBytes(path, bytes);
    form->OpenDocument(path);
    return path;
  }
  void SendKey(QEvent::Type type, int key, quint32 native, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent e(type, key, mods, native, 0, 0);
    QApplication::sendEvent(form->Memo1, &e);
  }
};

TEST_F(Hebrew, SetDirectionSetsAlignmentAndReadingOrder) {
  for (const TTextDirection d : {drRightToLeft, drLeftToRight, drLeftToRight, drRightToLeft}) {
    km_heb::SetDirection(form->Memo1, d);
    ExpectDirection(d);
  }
}

TEST_F(Hebrew, CtrlShiftPairsOfAPersonSwitchOnlyTheReadingOrder) {
  constexpr quint32 kLeftCtrl = 37, kRightCtrl = 105, kLeftShift = 50, kRightShift = 62;
  km_heb::SetDirection(form->Memo1, drLeftToRight);

  SendKey(QEvent::KeyPress, Qt::Key_Control, kRightCtrl);
  SendKey(QEvent::KeyPress, Qt::Key_Shift, kRightShift, Qt::ControlModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Shift, kRightShift, Qt::ControlModifier | Qt::ShiftModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Control, kRightCtrl, Qt::ControlModifier);
  EXPECT_TRUE(km_util::IsRightToLeft(form->Memo1));
  EXPECT_FALSE(form->Memo1->RightAligned()) << "the alignment lags behind";

  // The next resize sets the alignment from the reading order.
  form->resize(form->width() + 10, form->height());
  QApplication::processEvents();
  ExpectDirection(drRightToLeft);

  // A pair with another key in between is not a switch.
  SendKey(QEvent::KeyPress, Qt::Key_Control, kLeftCtrl);
  SendKey(QEvent::KeyPress, Qt::Key_Shift, kLeftShift, Qt::ControlModifier);
  SendKey(QEvent::KeyPress, Qt::Key_Left, 113, Qt::ControlModifier | Qt::ShiftModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Shift, kLeftShift, Qt::ControlModifier | Qt::ShiftModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Control, kLeftCtrl, Qt::ControlModifier);
  EXPECT_TRUE(km_util::IsRightToLeft(form->Memo1));

  // Mixed sides are not a pair either; the left-hand pair is.
  SendKey(QEvent::KeyPress, Qt::Key_Control, kRightCtrl);
  SendKey(QEvent::KeyPress, Qt::Key_Shift, kLeftShift, Qt::ControlModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Shift, kLeftShift, Qt::ControlModifier | Qt::ShiftModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Control, kRightCtrl, Qt::ControlModifier);
  EXPECT_TRUE(km_util::IsRightToLeft(form->Memo1));
  SendKey(QEvent::KeyPress, Qt::Key_Shift, kLeftShift);
  SendKey(QEvent::KeyPress, Qt::Key_Control, kLeftCtrl, Qt::ShiftModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Control, kLeftCtrl, Qt::ControlModifier | Qt::ShiftModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Shift, kLeftShift, Qt::ShiftModifier);
  EXPECT_FALSE(km_util::IsRightToLeft(form->Memo1));
}

TEST_F(Hebrew, DirectionCommandsPutTheCaretAtTheStartOfItsLine) {
  form->Memo1->SetText("abc\r\ndef");
  for (void (Tmainform::*command)() :
       {&Tmainform::mnu_EditHebClick, &Tmainform::mnu_EditHebClick, &Tmainform::mnu_EditEngClick}) {
    form->Memo1->SetSelection(7, 0);
    (form.get()->*command)();
    EXPECT_EQ(form->Memo1->SelStart(), 5);
    EXPECT_EQ(form->Memo1->Text(), QByteArray("abc\r\ndef"));
  }
  ExpectDirection(drLeftToRight);
  form->mnu_EditHebClick();
  form->resize(form->width(), form->height() + 20);
  QApplication::processEvents();
  ExpectDirection(drRightToLeft);
}

TEST_F(Hebrew, DetectionDecidesTheDirection) {
  struct Case {
    const char* what;
    QByteArray text;
    TTextDirection expected;
  };
  QByteArray fiftyEnglish;
  for (int i = 0; i < 50; ++i) fiftyEnglish += "English line\r\n";
  const Case cases[] = {
      {"empty", "", drRightToLeft},
      {"digits and punctuation", "123, 456!\r\n", drRightToLeft},
      {"5 Latin", "abcde", drLeftToRight},
      {"2 Latin, 2 Hebrew", B("ab{E0}{E1}"), drRightToLeft},
      {"2 Latin, 1 Hebrew", B("ab{E0}"), drLeftToRight},
      {"equal DOS and Windows letters", B("{80}{E0}abc"), drLeftToRight},
      {"Hebrew from line 51 on",
       fiftyEnglish + B("{E0}{E1}{E2}{E3}{E4}{E5}{E6}{E7}{E8}{E9}{EA}{EB}{EC}{ED}{EE}{EF}"),
       drLeftToRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const TTextDirection start : {drRightToLeft, drLeftToRight}) {
      km_heb::SetDirection(form->Memo1, start);
      Open(c.text);
      ExpectDirection(c.expected);
      EXPECT_FALSE(form->Memo1->Modified());
    }
  }
  EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Hebrew, DetectionSamplesTheDisplayedLinesWhileWrapping) {
  // One long English line that wraps into more than 50 displayed lines, then Hebrew lines.
  QByteArray text = QByteArray("a ").repeated(3000) + "\r\n";
  for (int i = 0; i < 200; ++i)
    text += B("{E0}{E1}{E2}{E3}{E4}{E5}{E6}{E7}{E8}{E9}").repeated(10) + "\r\n";
  form->mnu_AutoWidthClick();  // off: the long line would switch word wrap on
  Open(text);
  ExpectDirection(drRightToLeft);  // whole lines: the Hebrew lines count
  form->Memo1->SetWordWrap(true);
  Open(text);
  ExpectDirection(drLeftToRight);
}

TEST_F(Hebrew, DosHebrewOnOpenIsConvertedAsChosen) {
  QByteArray longLine = QByteArray("x").repeated(300);
  const QByteArray file = B("␣␣␣.{82}{81}{80}\r\n") + longLine;
  form->mnu_AutoWidthClick();  // off: the long line would switch word wrap on
  const ConversionCase cases[] = {
      {TAskASCIIForm::mrOk, B("{E0}{E1}{E2}.␣␣␣\r\n") + longLine.left(255) + "\r\n", drRightToLeft},
      {TAskASCIIForm::mrYes, B("␣␣␣.{E0}{E1}{E2}\r\n") + longLine.left(255) + "\r\n",
       drLeftToRight},
      {TAskASCIIForm::mrAbort, file, drLeftToRight},  // as it was before the open
      {TAskASCIIForm::mrCancel, file, drLeftToRight},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.answer);
    km_heb::SetDirection(form->Memo1, drLeftToRight);
    dialogs.shown.clear();
    dialogs.modalAnswers = {c.answer};
    const QString path = Open(file, QStringLiteral("dos file.txt"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ShownDialog::Kind::Modal);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("dos file.txt")) << "the bare file name";
    EXPECT_EQ(form->Memo1->Text(), c.text);
    ExpectDirection(c.direction);
    EXPECT_FALSE(form->Memo1->Modified());
    EXPECT_EQ(form->windowTitle(), path);
  }
}

TEST_F(Hebrew, ATypographicQuoteCountsAsADosLetter) {
  dialogs.modalAnswers = {TAskASCIIForm::mrAbort};
  Open(QByteArray("Many Latin letters and one quote \x93 here"));
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Modal).size(), 1);
}

TEST_F(Hebrew, ImportConvertsTheChosenFile) {
  const QString path = Path(QStringLiteral("visual.h"));
  const QByteArray longLine = QByteArray("y").repeated(300);
  WriteBytes(path, B("␣␣␣.{82}{81}{80}\n") + longLine);
  const ConversionCase cases[] = {
      {TAskASCIIForm::mrOk, B("{E0}{E1}{E2}.␣␣␣\r\n") + longLine.left(255) + "\r\n", drRightToLeft},
      {TAskASCIIForm::mrYes, B("␣␣␣.{E0}{E1}{E2}\r\n") + longLine.left(255) + "\r\n",
       drLeftToRight},
      {TAskASCIIForm::mrAbort, B("␣␣␣.{82}{81}{80}\r\n") + longLine + "\r\n", drLeftToRight},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.answer);
    km_heb::SetDirection(form->Memo1, drLeftToRight);
    dialogs.shown.clear();
    dialogs.fileAnswers = {path};
    dialogs.modalAnswers = {c.answer};
    form->mnu_LoadAsciiClick();
    ASSERT_EQ(dialogs.Of(ShownDialog::Kind::Modal).size(), 1);
    EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Modal)[0].text, path) << "the full path";
    EXPECT_EQ(dialogs.Of(ShownDialog::Kind::File)[0].text, QStringLiteral("טען קובץ ASCII"));
    EXPECT_EQ(form->Memo1->Text(), c.text);
    ExpectDirection(c.direction);
    EXPECT_TRUE(form->Memo1->Modified());
    EXPECT_EQ(form->FFileName, path);
    EXPECT_EQ(form->Memo1->SelStart(), 0);
  }
}

TEST_F(Hebrew, AFailedImportReportsItsOwnErrorAndLeavesTheDocument) {
  const QString current = Open("current text");
  km_heb::SetDirection(form->Memo1, drLeftToRight);
  dialogs.fileAnswers = {Path(QStringLiteral("gone.h"))};
  dialogs.modalAnswers = {TAskASCIIForm::mrOk};
  form->mnu_LoadAscii->trigger();  // the menu runs it through the dispatcher
  const auto errors = dialogs.Of(ShownDialog::Kind::Error);
  ASSERT_EQ(errors.size(), 1);
  QFile missing(Path(QStringLiteral("gone.h")));
  ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
  EXPECT_EQ(errors[0].text, missing.errorString());
  EXPECT_EQ(form->Memo1->Text(), QByteArray("current text"));
  EXPECT_EQ(form->FFileName, current);
  ExpectDirection(drLeftToRight);
}

TEST_F(Hebrew, ExportWritesVisualLinesRightAlignedTo78Columns) {
  struct Case {
    const char* what;
    QByteArray document;
    QByteArray file;
  };
  const QByteArray l77 = QByteArray("a").repeated(77), l78 = QByteArray("b").repeated(78);
  const QByteArray l300 = B("{E0}") + QByteArray(" ").repeated(299);
  QByteArray first255reversed = QByteArray(" ").repeated(254) + B("{80}");
  const Case cases[] = {
      {"empty document", "", ""},
      {"empty line", "\r\nx", QByteArray(78, ' ') + "\r\n" + QByteArray(77, ' ') + "x\r\n"},
      {"77 characters", l77, " " + l77 + "\r\n"},
      {"78 characters", l78, l78 + "\r\n"},
      {"more than 255", l300, first255reversed + "\r\n"},
      {"Hebrew and Latin", B("abc␣{E0}{E1}"), QByteArray(72, ' ') + B("{81}{80}␣abc\r\n")},
  };
  const QString out = Path(QStringLiteral("out.asc"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->Memo1->SetText(c.document);
    form->SetFileName(QStringLiteral("name.txt"));
    form->Memo1->SetModified(false);
    km_heb::SetDirection(form->Memo1, drRightToLeft);
    form->Memo1->SetSelection(1, 0);
    dialogs.fileAnswers = {out};
    form->mnu_SaveAsciiClick();
    EXPECT_EQ(ReadBytes(out), c.file);
    EXPECT_EQ(form->Memo1->Text(), c.document);
    EXPECT_EQ(form->FFileName, QStringLiteral("name.txt"));
    EXPECT_FALSE(form->Memo1->Modified());
    ExpectDirection(drRightToLeft);
  }
}

TEST_F(Hebrew, ReverseTwiceRestoresHebrewLines) {
  const QByteArray text = B("{E0}{E1}{E2}␣{E3}{E4}{E5}.\r\n({E6})\r\n");
  form->Memo1->SetText(text);
  form->Memo1->SetModified(false);
  km_heb::SetDirection(form->Memo1, drLeftToRight);
  form->mnu_HebReverseClick();
  EXPECT_EQ(form->Memo1->Text(), B(".{E5}{E4}{E3}␣{E2}{E1}{E0}\r\n({E6})\r\n"));
  EXPECT_TRUE(form->Memo1->Modified());
  form->mnu_HebReverseClick();
  EXPECT_EQ(form->Memo1->Text(), text);
  ExpectDirection(drLeftToRight);
}

TEST_F(Hebrew, WithWordWrapEachDisplayedPartIsALine) {
  form->Memo1->SetWordWrap(true);
  form->Memo1->SetText(QByteArray("word ").repeated(200));
  const int displayed = form->Memo1->LineCount();
  ASSERT_GT(displayed, 1);
  form->mnu_HebReverseClick();
  form->Memo1->SetWordWrap(false);
  EXPECT_EQ(form->Memo1->LineCount(), displayed);
}

TEST(AskConversion, ResultMapping) {
  testing_support::ScriptedDialogs dialogs;
  TAskASCIIForm form;
  struct Case {
    int result;
    TConversion conversion;
  };
  const Case cases[] = {
      {1, cvRightToLeft}, {6, cvLeftToRight}, {3, cvNone}, {2, cvNone}, {0, cvNone}};
  for (const Case& c : cases) {
    dialogs.modalAnswers = {c.result};
    EXPECT_EQ(km_ascii::AskConversion(&form, QStringLiteral("caption")), c.conversion) << c.result;
  }
  EXPECT_EQ(form.windowTitle(), QStringLiteral("caption"));
}

TEST(AskConversion, KeysAndButtonsOfTheDialog) {
  TAskASCIIForm form;
  struct Case {
    const char* what;
    std::function<void()> act;
    int result;
  };
  const Case cases[] = {
      {"Enter on the first button",
       [&] {
         QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
         QApplication::sendEvent(&form, &enter);
       },
       TAskASCIIForm::mrOk},
      {"Escape",
       [&] {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&form, &esc);
       },
       TAskASCIIForm::mrAbort},
      {"second button", [&] { form.BitBtn2->click(); }, TAskASCIIForm::mrYes},
      {"third button", [&] { form.BitBtn3->click(); }, TAskASCIIForm::mrAbort},
      {"close box", [&] { form.close(); }, TAskASCIIForm::mrCancel},
  };
  for (const Case& c : cases) {
    form.setResult(-1);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.focusWidget(), form.BitBtn1) << c.what;
    c.act();
    EXPECT_EQ(form.result(), c.result) << c.what;
    EXPECT_FALSE(form.isVisible()) << c.what;
  }
  EXPECT_EQ(form.BitBtn1->text().mid(1), QStringLiteral("   סדר קריאה מימין לשמאל"));
}

}  // namespace
