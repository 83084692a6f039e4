// Direction, DOS Hebrew import and export, and the language detection on open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>

#include "hebrew/km_ascii.h"
#include "hebrew/km_heb.h"
#include "tests/gui/fixture.h"
#include "util/km_util.h"

namespace {

using namespace gui_test;
using gui_test::PrintTo;
using testing_support::ShownDialog;

// What the editor draws of the probe line "{E0}MMMMMMM." (a Hebrew letter first, so that a line
// drawn in the direction of its first letter shows): the edge its ink keeps to, and the end of
// the line where the full stop, last in reading order, is drawn.
struct Drawn {
  // True when the gap right of the ink is smaller than the gap left of it; equal gaps count as
  // flush left.
  bool flushRight;
  bool readsRightToLeft;
  // Lets EXPECT_EQ compare a Drawn with the optional that DrawProbe returns; an empty optional
  // equals no Drawn, so a probe that drew nothing fails the check.
  bool operator==(const Drawn&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Drawn;
// without it a failure would print raw bytes.
void PrintTo(const Drawn& d, std::ostream* os) {
  *os << (d.flushRight ? "flush right" : "flush left") << ", "
      << (d.readsRightToLeft ? "read right to left" : "read left to right");
}

// In a settled direction alignment and reading order agree. Tests of the state in between, where
// only the reading order has switched, build their Drawn by hand.
Drawn Expected(TTextDirection d) { return {d == drRightToLeft, d == drRightToLeft}; }

// Draws the probe in the editor and puts its text, modified flag and selection back.
std::optional<Drawn> DrawProbe(platform::Memo* memo) {
  const QByteArray text = memo->Text();
  const bool modified = memo->Modified();
  const int start = memo->SelStart(), length = memo->SelLength();
  // A visible caret would count as ink and could shift the measured edges or end heights, so it is
  // hidden for the grab and then put back as it was.
  const bool caret = memo->CaretShown();
  memo->SetCaretShown(false);
  // The M's are tall and the full stop is low, which is what lets the two ends of the line be told
  // apart by height alone.
  memo->SetText(B("{E0}MMMMMMM."));
  const QImage image = memo->GrabTextArea().toImage();
  memo->SetCaretShown(caret);
  // The text goes back before the flag and the selection, because both describe the text that is
  // in the editor when they are set.
  memo->SetText(text);
  memo->SetModified(modified);
  memo->SetSelection(start, length);

  // The middle of the bottom row is taken as bare background, which holds as long as the one probe
  // line stays clear of it.
  const int background = qGray(image.pixel(image.width() / 2, image.height() - 1));
  // Compares grey levels, so it works for dark on light and light on dark. On a background of 255
  // a pixel of 174 is ink (difference 81) and one of 175 is not, which leaves out faint smoothing
  // at the glyph edges.
  auto ink = [&](int x, int y) { return std::abs(qGray(image.pixel(x, y)) - background) > 80; };
  // The height of the ink in the two outermost ink columns at one end of the line.
  auto endHeight = [&](int from, int step) {
    // Starting values outside the image let the first ink pixel found replace both.
    int top = image.height(), bottom = -1;
    // Visits exactly two columns, from and its neighbour inwards: step is 1 at the left end and -1
    // at the right end.
    for (int x = from; x != from + 2 * step; x += step)
      for (int y = 0; y < image.height(); ++y)
        if (ink(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    return bottom - top + 1;
  };
  // Without any ink these starting values remain, and right - left is negative.
  int left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (ink(x, y)) left = std::min(left, x), right = std::max(right, x);
  // Has to come before endHeight, which would otherwise start at column image.width() or -1,
  // outside the image, when no ink was found.
  if (right - left < 20) return std::nullopt;  // nothing drawn
  // With a width of 400 and ink from 5 to 100, the right gap is 299 and the left gap 5: flush
  // left. If the left end is then 2 pixels high and the right end 12, the full stop is on the left
  // and the line reads right to left.
  return Drawn{image.width() - 1 - right < left, endHeight(left, 1) < endHeight(right, -1)};
}

// A conversion dialog's answer and what the editor then holds.
struct ConversionCase {
  // The modal result that the scripted dialog returns in place of a person's click.
  int answer;
  const char* text;  // the converted first line in byte notation; nullptr: the file unconverted
  // Expected of both alignment and reading order once the file is loaded.
  TTextDirection direction;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << "answer " << c.answer; }

// Adds to the main window fixture a check of the direction by what is drawn, a way to open given
// bytes as a file, and key events that carry a native key code.
class Hebrew : public MainForm {
 protected:
  // What a person sees of the direction: the alignment and reading order drawn.
  void ExpectDirection(TTextDirection d) { EXPECT_EQ(DrawProbe(form->Memo1), Expected(d)); }
  // Any dialog the open brings up takes its answer from the script, so tests queue the answers
  // before calling this. The returned path serves for comparing titles and file names.
  QString Open(const QByteArray& bytes, const QString& name = QStringLiteral("doc.txt")) {
    const QString path = Path(name);
    WriteBytes(path, bytes);
    form->OpenDocument(path);
    return path;
  }
  // Qt::Key_Shift and Qt::Key_Control are the same for the left and right keys; only native,
  // passed as the event's scan code, tells them apart. In mods go the modifiers already held
  // before the event, so a press leaves out its own key and a release includes it.
  void SendKey(QEvent::Type type, int key, quint32 native, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent e(type, key, mods, native, 0, 0);
    QApplication::sendEvent(form->Memo1, &e);
  }
};

TEST_F(Hebrew, ANewEditorDrawsLeftToRight) { ExpectDirection(drLeftToRight); }

TEST_F(Hebrew, SetDirectionSetsAlignmentAndReadingOrder) {
  form->Memo1->SetText("text");
  // Covers a change each way and, with drLeftToRight twice in a row, setting the direction that is
  // already set.
  for (const TTextDirection d : {drRightToLeft, drLeftToRight, drLeftToRight, drRightToLeft}) {
    km_heb::SetDirection(form->Memo1, d);
    ExpectDirection(d);
  }
  EXPECT_EQ(form->Memo1->Text(), QByteArray("text"));
}

// X11 key codes of the evdev keymap, as Qt reports them.
constexpr quint32 kLeftCtrl = 37, kRightCtrl = 105, kLeftShift = 50, kRightShift = 62;

struct CtrlShiftCase {
  const char* what;
  quint32 ctrl, shift;
  // Changes only the order of the presses; in the first pair Shift is released before Ctrl either
  // way.
  bool shiftFirst;
  bool readsRightToLeft;  // after the pair, which starts from left to right
};

using CtrlShift = Rows<CtrlShiftCase, Hebrew>;

TEST_P(CtrlShift, TheShiftKeysSideSetsTheReadingOrderWithEitherCtrl) {
  const CtrlShiftCase& c = GetParam();
  // A known start: the alignment stays left from here on, so both probes below expect flushRight
  // to be false.
  km_heb::SetDirection(form->Memo1, drLeftToRight);
  const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
  if (c.shiftFirst) {
    SendKey(QEvent::KeyPress, Qt::Key_Shift, c.shift);
    SendKey(QEvent::KeyPress, Qt::Key_Control, c.ctrl, Qt::ShiftModifier);
  } else {
    SendKey(QEvent::KeyPress, Qt::Key_Control, c.ctrl);
    SendKey(QEvent::KeyPress, Qt::Key_Shift, c.shift, Qt::ControlModifier);
  }
  SendKey(QEvent::KeyRelease, Qt::Key_Shift, c.shift, both);
  SendKey(QEvent::KeyRelease, Qt::Key_Control, c.ctrl, Qt::ControlModifier);
  EXPECT_EQ(DrawProbe(form->Memo1), (Drawn{false, c.readsRightToLeft}))
      << "the reading order switches, the alignment lags behind";

  // Back with the other Shift key.
  const quint32 other = c.shift == kRightShift ? kLeftShift : kRightShift;
  // This pair releases Ctrl first, the reverse of the pair above, so both orders of release are
  // covered.
  SendKey(QEvent::KeyPress, Qt::Key_Control, c.ctrl);
  SendKey(QEvent::KeyPress, Qt::Key_Shift, other, Qt::ControlModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Control, c.ctrl, both);
  SendKey(QEvent::KeyRelease, Qt::Key_Shift, other, Qt::ShiftModifier);
  // Each row thus tries both Shift keys. RightCtrlLeftShift stays left to right after its first
  // pair, which alone would also pass if nothing happened, and must turn right to left here.
  EXPECT_EQ(DrawProbe(form->Memo1), (Drawn{false, other == kRightShift}));
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CtrlShift,
    ::testing::Values(CtrlShiftCase{"RightCtrlRightShift", kRightCtrl, kRightShift, false, true},
                      CtrlShiftCase{"LeftCtrlRightShift", kLeftCtrl, kRightShift, false, true},
                      CtrlShiftCase{"RightShiftThenLeftCtrl", kLeftCtrl, kRightShift, true, true},
                      CtrlShiftCase{"RightCtrlLeftShift", kRightCtrl, kLeftShift, false, false},
                      CtrlShiftCase{"LeftCtrlLeftShift", kLeftCtrl, kLeftShift, false, false}),
    RowName());

TEST_F(Hebrew, CtrlShiftOfAPersonWaitsForAResizeToAlignAndIgnoresAPairWithAnotherKey) {
  km_heb::SetDirection(form->Memo1, drLeftToRight);
  SendKey(QEvent::KeyPress, Qt::Key_Control, kLeftCtrl);
  SendKey(QEvent::KeyPress, Qt::Key_Shift, kRightShift, Qt::ControlModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Shift, kRightShift, Qt::ControlModifier | Qt::ShiftModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Control, kLeftCtrl, Qt::ControlModifier);
  EXPECT_EQ(DrawProbe(form->Memo1), (Drawn{false, true}));

  // The next resize sets the alignment from the reading order.
  form->resize(form->width() + 10, form->height());
  // Lets the form pass the resize on to the editor before the probe is drawn.
  QApplication::processEvents();
  ExpectDirection(drRightToLeft);

  // A pair with another key in between is not a switch.
  SendKey(QEvent::KeyPress, Qt::Key_Control, kLeftCtrl);
  // Left Shift, because the editor now reads right to left: if the pair were taken for a switch,
  // the reading order would change and the last check would fail.
  SendKey(QEvent::KeyPress, Qt::Key_Shift, kLeftShift, Qt::ControlModifier);
  SendKey(QEvent::KeyPress, Qt::Key_Left, 113, Qt::ControlModifier | Qt::ShiftModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Shift, kLeftShift, Qt::ControlModifier | Qt::ShiftModifier);
  SendKey(QEvent::KeyRelease, Qt::Key_Control, kLeftCtrl, Qt::ControlModifier);
  ExpectDirection(drRightToLeft);
}

TEST_F(Hebrew, DirectionCommandsPutTheCaretAtTheStartOfItsLine) {
  form->Memo1->SetText("abc\r\ndef");
  // The Hebrew command comes twice to cover giving it when the direction is already set; the
  // English one then switches back.
  for (QAction* command : {form->mnu_EditHeb, form->mnu_EditHeb, form->mnu_EditEng}) {
    // Offsets count CR and LF separately: "abc\r\n" takes 0 to 4, so the second line starts at 5,
    // and 7 lies between "e" and "f".
    form->Memo1->SetSelection(7, 0);
    ASSERT_TRUE(Trigger(command));
    EXPECT_EQ(form->Memo1->SelStart(), 5);
    EXPECT_EQ(form->Memo1->Text(), QByteArray("abc\r\ndef"));
  }
  ExpectDirection(drLeftToRight);
  ASSERT_TRUE(Trigger(form->mnu_EditHeb));
  // A change of height alone is enough for the alignment to follow the reading order.
  form->resize(form->width(), form->height() + 20);
  QApplication::processEvents();
  ExpectDirection(drRightToLeft);
}

// Every line, the last included, ends in CR LF: Lines(2, "a") is "a\r\na\r\n".
QByteArray Lines(int count, const char* line) { return (B(line) + "\r\n").repeated(count); }

// 60 Windows Hebrew letters: more than the Latin letters of 50 lines of "a".
const QByteArray kHebrewLine = B("{E0}").repeated(60) + "\r\n";

struct DetectionCase {
  const char* what;
  QByteArray text;
  TTextDirection expected;
};

using Detection = Rows<DetectionCase, Hebrew>;

// Opens each sample from both directions, so a direction merely left over from before cannot pass
// for a detected one.
TEST_P(Detection, DecidesTheDirection) {
  const DetectionCase& c = GetParam();
  for (const TTextDirection start : {drRightToLeft, drLeftToRight}) {
    SCOPED_TRACE(start == drRightToLeft ? "from right to left" : "from left to right");
    km_heb::SetDirection(form->Memo1, start);
    Open(c.text);
    ExpectDirection(c.expected);
    // Setting the detected direction must not mark a freshly opened document as changed.
    EXPECT_FALSE(form->Memo1->Modified());
  }
  // Holds for EqualDosAndWindowsLetters too: one DOS letter against one Windows letter is not
  // enough to offer a conversion.
  EXPECT_TRUE(dialogs.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Samples, Detection,
    ::testing::Values(
        DetectionCase{"Empty", "", drRightToLeft},
        DetectionCase{"DigitsAndPunctuation", "123, 456!\r\n", drRightToLeft},
        DetectionCase{"FiveLatin", "abcde", drLeftToRight},
        DetectionCase{"TwoLatinTwoHebrew", B("ab{E0}{E1}"), drRightToLeft},
        DetectionCase{"TwoLatinOneHebrew", B("ab{E0}"), drLeftToRight},
        DetectionCase{"EqualDosAndWindowsLetters", B("{80}{E0}abc"), drLeftToRight},
        // The sample is the first 50 lines: line 51 never counts, line 50 always does.
        DetectionCase{"HebrewFromLine51On", Lines(50, "a") + kHebrewLine + kHebrewLine,
                      drLeftToRight},
        DetectionCase{"Line50DecidesLine51DoesNot",
                      Lines(49, "a") + kHebrewLine + QByteArray(100, 'a') + "\r\n", drRightToLeft}),
    RowName());

TEST_F(Hebrew, DetectionSamplesTheDisplayedLinesWhileWrapping) {
  // One long English line that wraps into more than 50 displayed lines, then Hebrew lines.
  QByteArray text = QByteArray("a ").repeated(3000) + "\r\n";
  // Each of these lines holds 100 Hebrew letters. Unwrapped, the first 50 lines are the English
  // one with 3000 letters and 49 of these with 4900, so Hebrew wins; wrapped, the English line
  // alone fills the sample.
  for (int i = 0; i < 200; ++i)
    text += B("{E0}{E1}{E2}{E3}{E4}{E5}{E6}{E7}{E8}{E9}").repeated(10) + "\r\n";
  form->mnu_AutoWidthClick();  // off: the long line would switch word wrap on
  Open(text);
  ExpectDirection(drRightToLeft);  // whole lines: the Hebrew lines count
  form->Memo1->SetWordWrap(true);
  // The direction is decided on opening, so the file is opened again after the wrap is switched
  // on.
  Open(text);
  ExpectDirection(drLeftToRight);
}

// Has no line end of its own, so tests can see whether loading adds one. Its 300 Latin letters far
// outnumber the three DOS letters beside it.
const QByteArray kLongLine = QByteArray("x").repeated(300);

using DosOnOpen = Rows<ConversionCase, Hebrew>;

TEST_P(DosOnOpen, IsConvertedAsChosen) {
  const ConversionCase& c = GetParam();
  const QByteArray file = B("␣␣␣.{82}{81}{80}\r\n") + kLongLine;
  form->mnu_AutoWidthClick();  // off: the long line would switch word wrap on
  km_heb::SetDirection(form->Memo1, drLeftToRight);
  // Queued before the open, because the dialog comes up while OpenDocument runs.
  dialogs.modalAnswers = {c.answer};
  const QString path = Open(file, QStringLiteral("dos file.txt"));
  ASSERT_EQ(dialogs.shown.size(), 1);
  EXPECT_EQ(dialogs.shown[0].kind, ShownDialog::Kind::Modal);
  EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("dos file.txt")) << "the bare file name";
  // Conversion ends the last line with CR LF, which the file lacks; an unconverted file is held
  // byte for byte.
  const QByteArray expected = c.text ? B(c.text) + kLongLine + "\r\n" : file;
  EXPECT_EQ(form->Memo1->Text(), expected);
  // Converting on open leaves the document unmodified, unlike an import through the menu.
  EXPECT_FALSE(form->Memo1->Modified());
  EXPECT_EQ(form->windowTitle(), path);
  ExpectDirection(c.direction);
}

// mrOk converts the letters, {80} to {E0} and so on, and reverses each line, so the leading blanks
// end up last; mrYes converts them in place. The answer sets the direction: after mrOk it is right
// to left although Latin letters prevail.
INSTANTIATE_TEST_SUITE_P(
    Answers, DosOnOpen,
    ::testing::Values(ConversionCase{TAskASCIIForm::mrOk, "{E0}{E1}{E2}.␣␣␣\r\n", drRightToLeft},
                      ConversionCase{TAskASCIIForm::mrYes, "␣␣␣.{E0}{E1}{E2}\r\n", drLeftToRight},
                      // Unconverted; the direction as it was before the open.
                      ConversionCase{TAskASCIIForm::mrAbort, nullptr, drLeftToRight},
                      ConversionCase{TAskASCIIForm::mrCancel, nullptr, drLeftToRight}));

TEST_F(Hebrew, ATypographicQuoteCountsAsADosLetter) {
  dialogs.modalAnswers = {TAskASCIIForm::mrAbort};
  // Byte 93 lies among the DOS Hebrew letters. With no Windows Hebrew letter to balance it, a
  // single one brings up the dialog, however many Latin letters there are.
  Open(QByteArray("Many Latin letters and one quote \x93 here"));
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Modal).size(), 1);
}

using Import = Rows<ConversionCase, Hebrew>;

TEST_P(Import, ConvertsTheChosenFile) {
  const ConversionCase& c = GetParam();
  const QString path = Path(QStringLiteral("visual.h"));
  // The lines end in a bare LF here; the editor must hold CR LF whether or not the text is
  // converted.
  WriteBytes(path, B("␣␣␣.{82}{81}{80}\n") + kLongLine);
  km_heb::SetDirection(form->Memo1, drLeftToRight);
  // The file dialog and the conversion dialog take their answers from separate queues, and both
  // must be filled before the command runs.
  dialogs.fileAnswers = {path};
  dialogs.modalAnswers = {c.answer};
  ASSERT_TRUE(Trigger(form->mnu_LoadAscii));
  ASSERT_EQ(dialogs.Of(ShownDialog::Kind::Modal).size(), 1);
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Modal)[0].text, path) << "the full path";
  EXPECT_EQ(dialogs.Of(ShownDialog::Kind::File)[0].text, QStringLiteral("טען קובץ ASCII"));
  const QByteArray expected =
      c.text ? B(c.text) + kLongLine + "\r\n" : B("␣␣␣.{82}{81}{80}\r\n") + kLongLine + "\r\n";
  EXPECT_EQ(form->Memo1->Text(), expected);
  // The import counts as a change even when the conversion is declined.
  EXPECT_TRUE(form->Memo1->Modified());
  EXPECT_EQ(form->FFileName().ToQString(), path);
  EXPECT_EQ(form->Memo1->SelStart(), 0);
  ExpectDirection(c.direction);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Import,
    ::testing::Values(ConversionCase{TAskASCIIForm::mrOk, "{E0}{E1}{E2}.␣␣␣\r\n", drRightToLeft},
                      ConversionCase{TAskASCIIForm::mrYes, "␣␣␣.{E0}{E1}{E2}\r\n", drLeftToRight},
                      ConversionCase{TAskASCIIForm::mrAbort, nullptr, drLeftToRight}));

TEST_F(Hebrew, AFailedImportReportsItsOwnErrorAndLeavesTheDocument) {
  const QString current = Open("current text");
  km_heb::SetDirection(form->Memo1, drLeftToRight);
  dialogs.fileAnswers = {Path(QStringLiteral("gone.h"))};
  dialogs.modalAnswers = {TAskASCIIForm::mrOk};
  ASSERT_TRUE(Trigger(form->mnu_LoadAscii));
  const auto errors = dialogs.Of(ShownDialog::Kind::Error);
  ASSERT_EQ(errors.size(), 1);
  // Opening the same missing file here yields the system's own message, so the expected text does
  // not depend on the language or platform.
  QFile missing(Path(QStringLiteral("gone.h")));
  ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
  EXPECT_EQ(errors[0].text, missing.errorString());
  EXPECT_EQ(form->Memo1->Text(), QByteArray("current text"));
  EXPECT_EQ(form->FFileName().ToQString(), current);
  ExpectDirection(drLeftToRight);
}

// An import whose lines, ended by CR LF, pass the editor's capacity is refused before the
// document goes, converted or not.
TEST_F(Hebrew, AnImportTooLargeForTheEditorLeavesTheDocument) {
  const QString current = Open("current text");
  const QString dos = Path(QStringLiteral("big.asc"));
  // On disk this is 200 times 5 bytes, 1000 in all and below the capacity of 1100. Only with CR
  // LF, at 6 bytes a line, does it pass the limit, so a check of the file's size alone would let
  // it through.
  WriteBytes(dos, QByteArray("\x80\x81\x82\x83\n").repeated(200));  // 1200 bytes held
  form->Memo1->SetCapacity(1100);
  for (const int answer : {TAskASCIIForm::mrOk, TAskASCIIForm::mrAbort}) {
    SCOPED_TRACE(answer);
    // Errors are counted per round; without this the second round would find two.
    dialogs.shown.clear();
    dialogs.fileAnswers = {dos};
    dialogs.modalAnswers = {answer};
    ASSERT_TRUE(Trigger(form->mnu_LoadAscii));
    EXPECT_EQ(dialogs.Of(ShownDialog::Kind::Error).size(), 1);
    EXPECT_EQ(form->Memo1->Text(), QByteArray("current text"));
    EXPECT_EQ(form->FFileName().ToQString(), current);
    EXPECT_FALSE(form->Memo1->Modified());
  }
}

struct ExportCase {
  const char* what;
  QByteArray document;
  QByteArray file;
};

using Export = Rows<ExportCase, Hebrew>;

TEST_P(Export, WritesVisualLinesRightAlignedTo78Columns) {
  const ExportCase& c = GetParam();
  const QString out = Path(QStringLiteral("out.asc"));
  form->Memo1->SetText(c.document);
  form->SetFileName(QStringLiteral("name.txt"));
  // Name and flag are set up front so that the checks below show the export changing neither: it
  // writes a copy and does not become the document's file.
  form->Memo1->SetModified(false);
  km_heb::SetDirection(form->Memo1, drRightToLeft);
  form->Memo1->SetSelection(1, 0);
  dialogs.fileAnswers = {out};
  ASSERT_TRUE(Trigger(form->mnu_SaveAscii));
  EXPECT_EQ(ReadBytes(out), c.file);
  EXPECT_EQ(form->Memo1->Text(), c.document);
  EXPECT_EQ(form->FFileName().ToQString(), QStringLiteral("name.txt"));
  EXPECT_FALSE(form->Memo1->Modified());
  ExpectDirection(drRightToLeft);
}

// Shorter lines are filled with blanks on the left up to 78, longer ones are neither cut nor
// broken: 300 bytes stay 300. In HebrewAndLatin the Hebrew is reversed while "abc" keeps its order
// and moves to the other end, and 72 blanks plus 6 characters make 78. An empty document gives an
// empty file, not a blank line.
INSTANTIATE_TEST_SUITE_P(
    Documents, Export,
    ::testing::Values(ExportCase{"EmptyDocument", "", ""},
                      ExportCase{"EmptyLine", "\r\nx",
                                 QByteArray(78, ' ') + "\r\n" + QByteArray(77, ' ') + "x\r\n"},
                      ExportCase{"Line77", QByteArray(77, 'a'), " " + QByteArray(77, 'a') + "\r\n"},
                      ExportCase{"Line78", QByteArray(78, 'b'), QByteArray(78, 'b') + "\r\n"},
                      ExportCase{"LongerThan255Whole", B("{E0}") + QByteArray(299, ' '),
                                 QByteArray(299, ' ') + B("{80}") + "\r\n"},
                      ExportCase{"HebrewAndLatin", B("abc␣{E0}{E1}"),
                                 QByteArray(72, ' ') + B("{81}{80}␣abc\r\n")}),
    RowName());

TEST_F(Hebrew, ReverseTwiceRestoresHebrewLines) {
  const QByteArray text = B("{E0}{E1}{E2}␣{E3}{E4}{E5}.\r\n({E6})\r\n");
  form->Memo1->SetText(text);
  form->Memo1->SetModified(false);
  km_heb::SetDirection(form->Memo1, drLeftToRight);
  ASSERT_TRUE(Trigger(form->mnu_HebReverse));
  // Brackets are mirrored as the line is reversed, so "({E6})" comes out unchanged instead of with
  // its brackets facing outwards.
  EXPECT_EQ(form->Memo1->Text(), B(".{E5}{E4}{E3}␣{E2}{E1}{E0}\r\n({E6})\r\n"));
  EXPECT_TRUE(form->Memo1->Modified());
  ASSERT_TRUE(Trigger(form->mnu_HebReverse));
  EXPECT_EQ(form->Memo1->Text(), text);
  ExpectDirection(drLeftToRight);
}

TEST_F(Hebrew, WithWordWrapEachDisplayedPartIsALine) {
  form->Memo1->SetWordWrap(true);
  form->Memo1->SetText(QByteArray("word ").repeated(200));
  // Counted before the command, while the 1000 characters are still a single line broken only for
  // display.
  const qsizetype displayed = form->Memo1->Lines().size();
  ASSERT_GT(displayed, 1);
  ASSERT_TRUE(Trigger(form->mnu_HebReverse));
  // With wrapping off only real line ends separate lines, so an equal count shows that each
  // displayed part was given its own.
  form->Memo1->SetWordWrap(false);
  EXPECT_EQ(form->Memo1->Lines().size(), displayed);
}

TEST(AskConversion, ResultMapping) {
  // Has to exist before AskConversion runs, since it answers the modal dialog that would otherwise
  // wait for a person.
  testing_support::ScriptedDialogs dialogs;
  TAskASCIIForm form;
  struct Case {
    int result;
    TConversion conversion;
  };
  // Written as plain numbers, not as the form's constants, so the mapping is tied to the values
  // themselves.
  const Case cases[] = {
      {1, cvRightToLeft}, {6, cvLeftToRight}, {3, cvNone}, {2, cvNone}, {0, cvNone}};
  for (const Case& c : cases) {
    dialogs.modalAnswers = {c.result};
    EXPECT_EQ(km_ascii::AskConversion(&form, QStringLiteral("caption")), c.conversion) << c.result;
  }
  EXPECT_EQ(form.windowTitle(), QStringLiteral("caption"));
}

TEST(AskConversion, TheCaptionShowsAFileNameAsItIs) {
  testing_support::ScriptedDialogs dialogs;
  TAskASCIIForm form;
  // Creates the native window; before that windowHandle() would be null.
  form.winId();  // the title the window system shows
  dialogs.modalAnswers = {TAskASCIIForm::mrAbort};
  km_ascii::AskConversion(&form, QStringLiteral("notes[*] [*][*].txt"));
  // Qt treats "[*]" in a window title as the mark for a modified document and a doubled one as a
  // literal. windowTitle() returns the string as it was set, so only the native window's title
  // shows whether the name survived.
  EXPECT_EQ(form.windowHandle()->title(), QStringLiteral("notes[*] [*][*].txt"));
}

// Works the real form without scripted dialogs: it is shown with show(), which does not block, so
// each action can be sent from here.
TEST(AskConversion, KeysAndButtonsOfTheDialog) {
  TAskASCIIForm form;
  struct Case {
    const char* what;
    std::function<void()> act;
    int result;
  };
  // All rows use the same form in turn. Escape and the close box must give different results,
  // mrAbort and mrCancel.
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
    // A value no row expects, so a result left by the previous row cannot pass for this one's.
    form.setResult(-1);
    form.show();
    QApplication::processEvents();
    // The first button must have the focus at every showing, not just the first; the Enter row
    // depends on it.
    EXPECT_EQ(form.focusWidget(), form.BitBtn1) << c.what;
    c.act();
    EXPECT_EQ(form.result(), c.result) << c.what;
    EXPECT_FALSE(form.isVisible()) << c.what;
  }
  // Compares the label from its second character on, so the first one is left open.
  EXPECT_EQ(form.BitBtn1->text().mid(1), QStringLiteral("   סדר קריאה מימין לשמאל"));
}

}  // namespace
