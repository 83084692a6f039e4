// View commands and the automatic window width.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <vector>

#include "hebrew/km_ascii.h"
#include "hebrew/km_heb.h"
#include "platform/application.h"
#include "platform/textcodec.h"
#include "platform/updown.h"
#include "tests/gui/fixture.h"
#include "util/km_util.h"

namespace {

using namespace gui_test;
using FontPitch = platform::Memo::FontPitch;

// Runs the main form's view commands through actions, arrow buttons and mouse, wheel and key
// events, then reads the outcome from the editor, the size arrows, the check marks and the window
// frame. View holds helpers that put the editor in a known state and read it back. AutoWidth
// derives from it and adds window placement, lines of a chosen pixel width and the opening of a
// file. Answers to dialogs are queued in `dialogs` before the command that shows them, and
// processEvents runs where layout or drawing must settle before it is read.
class View : public MainForm {
 protected:
  platform::Memo* Memo() const { return form->Memo1; }
  int Size() const { return Memo()->font().pointSize(); }
  QString Hint() const { return form->udFontSize->toolTip(); }
  // The number comes first in the string, so HintFor(12) begins with "12 = ", even where an editor
  // reorders the Hebrew on screen.
  static QString HintFor(int size) {
    return QString::number(size) + QStringLiteral(" = גודל גופן");
  }
  // Sets the font directly, so a test can start from a size that the arrows would not step to,
  // such as 96. ChangeFontSize(0) takes no step; it brings the hint into line with the new size.
  void SetSize(int size) {
    QFont f = Memo()->font();
    f.setPointSize(size);
    Memo()->setFont(f);
    form->ChangeFontSize(0);
  }
  // The buttons are told apart only by their order among the children: index 0 is up, index 1 is
  // down. The count is checked first because the indexing depends on it.
  void Arrow(bool up) {
    const QList<QToolButton*> arrows = form->udFontSize->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    arrows[up ? 0 : 1]->click();
    QApplication::processEvents();
  }
  // QFontInfo gives the family that the system really matched, whereas QFont::family() would only
  // repeat the one asked for.
  QString ShownFace() const { return QFontInfo(Memo()->DrawFont()).family(); }
  QImage Drawn() const { return Memo()->GrabTextArea().toImage(); }
};

// The limits are 8 and 72 and are compared with the size before the step of 2, so a step may end
// just past them: 9 goes down to 7 and 71 up to 73, while 8 down and 72 up stay. A size already
// outside can still come back, as 96 down to 94 shows.
TEST_F(View, SizeArrowsStepByTwoWithinTheBoundsTestedBeforeTheStep) {
  struct Case {
    int from;
    bool up;
    int to;
  };
  const Case cases[] = {{7, true, 9},   {7, false, 7},   {8, true, 10},  {8, false, 8},
                        {9, false, 7},  {71, true, 73},  {72, true, 72}, {72, false, 70},
                        {73, true, 73}, {73, false, 71}, {96, true, 96}, {96, false, 94}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.up ? " up" : " down"));
    SetSize(c.from);
    // Checked before the click, so that the later check on the hint shows what the click did and
    // not a hint left by an earlier case.
    ASSERT_EQ(Hint(), HintFor(c.from));
    Arrow(c.up);
    EXPECT_EQ(Size(), c.to);
    EXPECT_EQ(Hint(), HintFor(c.to));
    EXPECT_EQ(form->udFontSize->Position(), std::min(c.to, 100));
  }
}

// A full turn of 120 is one step of 2, and smaller turns add up: three events of 40 take 10 to 12,
// one of 60 changes nothing. An event of 240 is two steps, 10 to 14. The limits hold for each
// step, so two notches down from 10 stop at 8.
TEST_F(View, CtrlWheelOverTheTextStepsTheSizeAsTheArrowsDoAndScrollsNothing) {
  struct Case {
    const char* what;
    int from;
    std::vector<int> deltas;  // each event's turn, 120 a notch, positive away from the person
    int to;
    bool ctrl = true;
  };
  const Case cases[] = {
      {"a notch up", 10, {120}, 12},
      {"a notch down", 10, {-120}, 8},
      {"two notches in one event", 10, {240}, 14},
      {"down past the lower limit", 10, {-120, -120}, 8},
      {"up at the upper limit", 72, {120}, 72},
      {"up from below the upper limit", 71, {120}, 73},
      {"a touchpad's thirds of a notch", 10, {40, 40, 40}, 12},
      {"half a notch", 10, {60}, 10},
      {"without Ctrl the wheel scrolls", 10, {-120}, 10, false},
  };
  // 300 lines overfill the 300-pixel-class view, which gives the scroll position a middle to start
  // from.
  QByteArray text;
  for (int i = 0; i < 300; ++i) text += "line " + QByteArray::number(i) + "\r\n";
  Memo()->SetText(text);
  QApplication::processEvents();
  // The line at the top is found from the character under a point two pixels inside the corner, so
  // it follows what is shown and not a scroll bar value.
  const auto topLine = [this] { return Memo()->LineOfOffset(Memo()->OffsetAt(QPoint(2, 2))); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSize(c.from);
    // Starting halfway leaves room to scroll both ways; at the very top an upward turn could not
    // show that it had scrolled.
    Memo()->ScrollTo(Memo()->ScrollMaximum() / 2);
    QApplication::processEvents();
    const int top = topLine();
    ASSERT_GT(top, 0);
    // The wheel reaches the widget under the pointer, as a real one does.
    QWidget* under = Memo()->childAt(Memo()->rect().center());
    ASSERT_NE(under, nullptr);
    const QPointF at = under->rect().center();
    // Each delta goes out as an event of its own, because the sum over several events is part of
    // what is tested.
    for (const int delta : c.deltas) {
      QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                        c.ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(under, &wheel);
    }
    QApplication::processEvents();
    EXPECT_EQ(Size(), c.to);
    EXPECT_EQ(Hint(), HintFor(c.to));
    EXPECT_EQ(form->udFontSize->Position(), c.to);
    // With Ctrl the same line must stay on top although the line height may have changed. Without
    // it the turn of -120 scrolls towards the end, so the top line's number grows.
    if (c.ctrl)
      EXPECT_EQ(topLine(), top);
    else
      EXPECT_GT(topLine(), top);
  }
  // Saved as a size set by the arrows is.
  const QString ini = Path(QStringLiteral("kulmo.INI"));
  // Set before the save command, which writes to this name; the file is read back from the same
  // path.
  Seam().FIniName() = ini;
  SetSize(20);
  QWidget* under = Memo()->childAt(Memo()->rect().center());
  // One notch takes 20 to 22. The half notch of the earlier case cannot alter that even if it were
  // still held: 60 + 120 = 180, which is short of a second notch.
  QWheelEvent wheel(QPointF(5, 5), under->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(under, &wheel);
  ASSERT_TRUE(Trigger(form->mnu_optSaveNow));
  // The line breaks on both sides pin the whole line, so a longer key or a value such as 220 would
  // not match.
  EXPECT_TRUE(ReadBytes(ini).contains("\r\nFontSize=22\r\n")) << ReadBytes(ini).toStdString();
}

TEST_F(View, TheDirectionSurvivesEveryViewChange) {
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"F7", [&] { Trigger(form->mnu_FontProp); }},
      {"F8", [&] { Trigger(form->mnu_Wrap); }},
      {"size up", [&] { Arrow(true); }},
      {"font dialog",
       [&] {
         // Queued inside the step, since the step runs once for each direction and needs an answer
         // each time.
         dialogs.fontAnswers = {QFont(QStringLiteral("DejaVu Sans"), 14)};
         Trigger(form->mnu_FontDlg);
       }},
  };
  Memo()->SetText("שלום עולם\r\nsecond line");
  for (const TTextDirection d : {drRightToLeft, drLeftToRight}) {
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(s.what) + (d == drRightToLeft ? " RTL" : " LTR"));
      // Set again before each step, so that a step which lost the direction is reported under its
      // own name and does not make the following ones fail too. The font, pitch and wrap are not
      // reset and carry over from step to step.
      km_heb::SetDirection(Memo(), d);
      s.run();
      EXPECT_EQ(km_heb::CurrentDirection(Memo()), d);
      EXPECT_EQ(Memo()->RightAligned(), d == drRightToLeft);
    }
  }
}

TEST_F(View, WordWrapKeepsTheTextAndPutsTheCaretAtItsDisplayedLineStart) {
  const QByteArray text = QByteArray("lorem ipsum dolor sit amet ").repeated(40) + "\r\nend";
  Memo()->SetText(text);
  // Offset 100 lies well inside the first line, which is 27 * 40 = 1080 characters long, and the
  // 20 selected characters show that the command drops the selection.
  Memo()->SetSelection(100, 20);
  EXPECT_TRUE(Trigger(form->mnu_Wrap));
  QApplication::processEvents();
  EXPECT_TRUE(Memo()->WordWrap());
  EXPECT_TRUE(form->mnu_Wrap->isChecked());
  EXPECT_FALSE(Memo()->HorizontalScrollBar());
  EXPECT_EQ(Memo()->Text(), text);
  EXPECT_EQ(Memo()->SelLength(), 0);
  // The start of the displayed line that holds offset 100: the left end of its row.
  const int lineStart = Memo()->OffsetAt(QPoint(0, Memo()->OffsetRect(100).center().y()));
  // Were the caret simply sent to the start of the text, the result would be 0; a later row proves
  // that displayed lines are what counts.
  EXPECT_GT(Memo()->SelStart(), 0) << "a displayed line of the wrapped first line";
  EXPECT_EQ(Memo()->SelStart(), lineStart);

  EXPECT_TRUE(Trigger(form->mnu_Wrap));
  EXPECT_FALSE(Memo()->WordWrap());
  EXPECT_FALSE(form->mnu_Wrap->isChecked());
  EXPECT_TRUE(Memo()->HorizontalScrollBar());
  EXPECT_TRUE(Memo()->VerticalScrollBar());
  EXPECT_EQ(Memo()->SelStart(), 0) << "the start of the whole line";
}

TEST_F(View, PitchChoosesTheFaceOfTheDesignFont) {
  Memo()->SetText("שלום עולם, hello world");
  EXPECT_EQ(ShownFace(), QStringLiteral("Miriam Mono CLM"));
  EXPECT_FALSE(form->mnu_FontProp->isChecked());
  // The default pitch draws the same face as the fixed one, so the image taken here is the
  // reference for both later comparisons: variable must differ from it, and fixed must match it
  // pixel for pixel.
  Memo()->SetPitch(FontPitch::Default);
  QApplication::processEvents();
  const QImage fixed = Drawn();

  EXPECT_TRUE(Trigger(form->mnu_FontProp));  // default pitch: variable
  EXPECT_EQ(Memo()->Pitch(), FontPitch::Variable);
  EXPECT_TRUE(form->mnu_FontProp->isChecked());
  EXPECT_EQ(ShownFace(), QStringLiteral("Miriam CLM"));
  EXPECT_FALSE(QFontInfo(Memo()->DrawFont()).fixedPitch());
  QApplication::processEvents();
  EXPECT_NE(Drawn(), fixed);

  EXPECT_TRUE(Trigger(form->mnu_FontProp));
  EXPECT_EQ(Memo()->Pitch(), FontPitch::Fixed);
  EXPECT_FALSE(form->mnu_FontProp->isChecked());
  EXPECT_EQ(ShownFace(), QStringLiteral("Miriam Mono CLM"));
  QApplication::processEvents();
  EXPECT_EQ(Drawn(), fixed);

  // A face picked by name is shown as picked, whatever the pitch.
  Memo()->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  EXPECT_EQ(ShownFace(), QStringLiteral("DejaVu Sans"));
  // The command still switches the pitch, but only the design font has a face for each pitch, so
  // nothing changes on screen.
  EXPECT_TRUE(Trigger(form->mnu_FontProp));
  EXPECT_EQ(ShownFace(), QStringLiteral("DejaVu Sans"));
}

TEST_F(View, FontDialog) {
  const QFont before = Memo()->font();
  const QColor colour = Memo()->TextColor();
  // An empty optional stands for a cancelled dialog.
  dialogs.fontAnswers = {std::nullopt};
  EXPECT_TRUE(Trigger(form->mnu_FontDlg));
  EXPECT_EQ(Memo()->font(), before) << "cancel changes nothing";
  EXPECT_EQ(Memo()->TextColor(), colour);
  EXPECT_EQ(dialogs.fontShown.family(), QStringLiteral("Miriam Mono CLM")) << "the face as drawn";
  EXPECT_EQ(dialogs.colorShown, colour);

  // The face kept, another size without limits, the effects and a colour.
  QFont big = dialogs.fontShown;
  big.setPointSize(96);
  big.setUnderline(true);
  big.setStrikeOut(true);
  dialogs.fontAnswers = {big};
  dialogs.colorAnswers = {QColor(128, 0, 0)};
  EXPECT_TRUE(Trigger(form->mnu_FontDlg));
  EXPECT_EQ(Size(), 96);
  EXPECT_TRUE(Memo()->font().underline());
  EXPECT_TRUE(Memo()->font().strikeOut());
  EXPECT_EQ(Memo()->TextColor(), QColor(128, 0, 0));
  EXPECT_EQ(Hint(), HintFor(96));
  EXPECT_EQ(Memo()->font().family(), QStringLiteral("System")) << "F7 still switches the face";
  EXPECT_TRUE(Trigger(form->mnu_FontProp));
  EXPECT_EQ(ShownFace(), QStringLiteral("Miriam CLM"));

  dialogs.fontAnswers = {QFont(QStringLiteral("DejaVu Serif"), 12)};
  EXPECT_TRUE(Trigger(form->mnu_FontDlg));
  EXPECT_EQ(ShownFace(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(Hint(), HintFor(12));
  EXPECT_EQ(Memo()->TextColor(), QColor(128, 0, 0)) << "no colour answer: the colour stays";
}

TEST_F(View, ZoomEscAndToolbarLook) {
  EXPECT_TRUE(Trigger(form->mnu_Zoom));
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(Trigger(form->mnu_Zoom));
  EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);

  // Sent straight to the toolbar, at a point near its corner, so that no button takes the double
  // click. Each one flips the look of the buttons.
  auto doubleClick = [&] {
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->ToolBar1, &e);
  };
  ASSERT_TRUE(form->tb_FileOpen->autoRaise());
  doubleClick();
  EXPECT_FALSE(form->tb_FileOpen->autoRaise()) << "raised buttons";
  doubleClick();
  EXPECT_TRUE(form->tb_FileOpen->autoRaise()) << "flat again";

  Memo()->SetText("kept\r\n");
  // The event carries the character that a real Esc key brings along, so the last check can show
  // that it is not typed into the text.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  QApplication::sendEvent(Memo(), &esc);
  EXPECT_TRUE(form->windowState() & Qt::WindowMinimized);
  EXPECT_EQ(Memo()->Text(), "kept\r\n");
}

// ---------------------------------------------------------------------------------------------
// Automatic width

class AutoWidth : public View {
 protected:
  // The form exists only after the base SetUp. The hint is refreshed after the font is set, as in
  // SetSize.
  void SetUp() override {
    View::SetUp();
    // A proportional face, so that a line of any width in pixels can be made.
    Memo()->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    form->ChangeFontSize(0);
  }
  int ScreenWidth() const { return QGuiApplication::primaryScreen()->geometry().width(); }
  int Client() const { return Memo()->ClientWidth(); }
  // Measures the line as one string, so kerning between its characters is included, and rounds to
  // whole pixels.
  int Width(const QByteArray& line) const {
    return QFontMetrics(Memo()->DrawFont()).horizontalAdvance(QString::fromLatin1(line));
  }
  // A line exactly `pixels` wide, drawn as one run.
  QByteArray LineOfWidth(int pixels) const {
    // Tries combinations from coarse to fine: m for the bulk, a and i for the remainder. If m were
    // 10 pixels, a 6 and i 3, a width of 19 would come out as one m and three i. An empty result
    // means that no combination fits, so callers check for it before they use the line.
    for (int wide = 0; wide < 400; ++wide)
      for (int middle = 0; middle < 4; ++middle)
        for (int narrow = 0; narrow < 20; ++narrow) {
          const QByteArray line =
              QByteArray(wide, 'm') + QByteArray(middle, 'a') + QByteArray(narrow, 'i');
          const int w = Width(line);
          if (w == pixels) return line;
          // Further i's would only widen the line, so this leaves the innermost loop and goes on
          // with the next a or m.
          if (w > pixels) break;
        }
    return {};
  }
  // The window's outer left edge and width.
  void Place(int x, int width) {
    // resize() takes the size without the window's border, so the border is subtracted first: with
    // 8 pixels of it, a width of 520 needs resize(512). move() places the outer corner.
    form->resize(width - (Frame().width() - form->width()), 300);
    form->move(x, 40);
    QApplication::processEvents();
  }
  void Open(const QByteArray& text) {
    const QString path = Path(QStringLiteral("doc.txt"));
    WriteBytes(path, text);
    form->OpenDocument(path);
    QApplication::processEvents();
  }
  QRect Frame() const { return form->frameGeometry(); }
};

TEST_F(AutoWidth, TheWindowWidensToTheLongestLine) {
  Place(20, 520);
  // Everything in the frame's width that is not text area: borders, margins and scroll bar. A
  // widened window is the longest line plus this plus 10 spare pixels.
  const int chrome = Frame().width() - Client();
  const QByteArray wide = LineOfWidth(Client() + 200);
  ASSERT_FALSE(wide.isEmpty());
  Open("short\r\n" + wide + "\r\n" + wide.left(wide.size() / 2) + "\r\n");
  // The text area is 520 - chrome, so the line is 720 - chrome wide; adding chrome and the 10
  // spare pixels gives 730.
  EXPECT_EQ(Frame().width(), 520 + 210);
  EXPECT_EQ(Frame().x(), 20);
  EXPECT_EQ(form->height(), 300);
  EXPECT_FALSE(Memo()->WordWrap());

  // Lines that fit leave the window as it is, however wide.
  Open("short\r\nlines\r\n");
  EXPECT_EQ(Frame().width(), 730);
  EXPECT_EQ(Frame().x(), 20);

  // With wrap on, the lines are measured whole; wrap is on again afterwards.
  Trigger(form->mnu_Wrap);
  Place(20, 520);
  Open(wide + "\r\n");
  EXPECT_EQ(Frame().width(), 730);
  EXPECT_TRUE(Memo()->WordWrap());
  EXPECT_TRUE(form->mnu_Wrap->isChecked());

  // Exactly as wide as the screen: screen-wide, and word wrap comes on.
  Trigger(form->mnu_Wrap);
  Place(0, 520);
  // This line, chrome and the 10 spare pixels add up to exactly the screen's width, the smallest
  // case in which wrap must come on.
  const QByteArray exact = LineOfWidth(ScreenWidth() - 10 - chrome);
  ASSERT_FALSE(exact.isEmpty());
  Open(exact);
  EXPECT_EQ(Frame().width(), ScreenWidth());
  EXPECT_TRUE(Memo()->WordWrap());
  EXPECT_TRUE(form->mnu_Wrap->isChecked());
}

TEST_F(AutoWidth, ALineWiderThanTheScreen) {
  const QByteArray huge = QByteArray("m").repeated(400);
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrap on" : "wrap off");
    // Opening the long line switches wrap on, so the second pass already starts in the right
    // state; an unconditional trigger would switch it off again.
    if (Memo()->WordWrap() != wrap) Trigger(form->mnu_Wrap);
    Place(60, 520);
    Open(huge + "\r\n" + QByteArray::number(wrap));  // a text other than the one held before
    EXPECT_EQ(Frame().width(), ScreenWidth());
    EXPECT_EQ(Frame().x(), 0);
    EXPECT_TRUE(Memo()->WordWrap());
    EXPECT_TRUE(form->mnu_Wrap->isChecked());
    EXPECT_EQ(Memo()->Text(), huge + "\r\n" + QByteArray::number(wrap));
    EXPECT_EQ(Memo()->SelStart(), 0);
    EXPECT_FALSE(Memo()->Modified());
  }
}

TEST_F(AutoWidth, AWidenedWindowNearTheRightEdgeMovesLeft) {
  const int screen = ScreenWidth();
  // The right edge starts 20 pixels inside the screen. Widening by 100 + 10 to 630 would carry it
  // 90 pixels beyond, so the left edge has to move from screen - 540 to screen - 630.
  Place(screen - 540, 520);
  Open(LineOfWidth(Client() + 100));
  EXPECT_EQ(Frame().width(), 630);
  EXPECT_EQ(Frame().x() + Frame().width(), screen);
}

// Kerning that pushes two characters apart draws a line wider than its characters alone: that
// line is still the widest, on opening and for AdjustWidth called on its own.
TEST_F(AutoWidth, ALineWidenedByKerningIsFound) {
  const QFontMetricsF exact(Memo()->DrawFont());
  const QByteArray kerned = QByteArray("-J").repeated(70);
  // The sum of the characters measured one by one, kept in fractions so that rounding 140 times
  // does not distort it.
  double alone = 0;
  for (const char c : kerned) alone += exact.horizontalAdvance(QChar(c));
  const int drawn = Width(kerned);
  ASSERT_GT(drawn, alone + 4) << "the face must push '-' and 'J' apart";
  Place(20, 520);
  const int chrome = Frame().width() - Client();
  // Wider than the kerned line's characters alone, narrower than that line drawn.
  const QByteArray rival = LineOfWidth(static_cast<int>(std::ceil(alone)) + 2);
  ASSERT_FALSE(rival.isEmpty());
  ASSERT_LT(Width(rival), drawn);
  ASSERT_GT(Width(rival), Client());
  // Keeps the expected width below the screen's, where the window would be cut to the screen and
  // the two lines could not be told apart.
  ASSERT_LT(drawn + chrome + 10, ScreenWidth());
  // Alone, and far into a text large enough to be measured in parts at once.
  for (const QByteArray& lead : {QByteArray(), QByteArray("ab\r\n").repeated(1 << 20)}) {
    SCOPED_TRACE(lead.size());
    Place(20, 520);
    Open(lead + rival + "\r\n" + kerned + "\r\n");
    EXPECT_EQ(Frame().width(), drawn + chrome + 10);
    // Made narrow again, since a window that is already wide enough is left alone and the next
    // check would pass without AdjustWidth doing anything.
    Place(20, 520);
    form->AdjustWidth();
    EXPECT_EQ(Frame().width(), drawn + chrome + 10) << "AdjustWidth on the editor's text";
  }
}

// A DOS Hebrew file is measured as converted: the lines that the editor shows.
TEST_F(AutoWidth, ADosHebrewFileWidensToItsConvertedLines) {
  const QByteArray dos = B("{80}{81}{82}{83}{84}{85}{86}{87}{88}{89} ").repeated(8);
  const QFontMetrics metrics(Memo()->DrawFont());
  Place(20, 520);
  const int chrome = Frame().width() - Client();
  // The width that the same bytes would have if they were shown without conversion, used below to
  // prove that the two measures differ.
  const int unconverted = metrics.horizontalAdvance(platform::DecodeText(dos));
  ASSERT_GT(unconverted, Client());
  dialogs.modalAnswers = {TAskASCIIForm::mrOk};  // converted, right to left
  Open("short\r\n" + dos + "\r\n");
  ASSERT_EQ(dialogs.Of(testing_support::ShownDialog::Kind::Modal).size(), 1);
  const QString converted = platform::DecodeText(Memo()->LineBytes(1));
  ASSERT_TRUE(converted.contains(u'\u05D0') && !converted.contains(u'\u20AC'));
  const int widest = metrics.horizontalAdvance(converted);
  ASSERT_NE(widest, unconverted) << "the face must tell the two apart";
  ASSERT_LT(widest + chrome + 10, ScreenWidth());
  EXPECT_EQ(Frame().width(), widest + chrome + 10);
  EXPECT_EQ(Frame().x(), 20);
  EXPECT_FALSE(Memo()->WordWrap());
  EXPECT_TRUE(km_util::IsRightToLeft(Memo()));
  EXPECT_FALSE(Memo()->Modified());
}

// A file whose line breaks grow past the editor's capacity as it is placed is refused before
// the window changes.
TEST_F(AutoWidth, ATextTooLargeForTheEditorLeavesTheWindowAsItWas) {
  Memo()->SetText("kept");
  Place(20, 520);
  const QRect placed = Frame();
  const QByteArray wide = LineOfWidth(Client() + 200);
  ASSERT_FALSE(wide.isEmpty());
  const qsizetype breaks = wide.size();  // lone LFs, each held as CR LF
  // With a line of 100 bytes the file has 200, which fits the capacity of 250. Each of the 100
  // lone LFs is held as two bytes, so the text would need 300 and is refused only once its line
  // breaks are counted.
  Memo()->SetCapacity(2 * wide.size() + wide.size() / 2);
  dialogs.messageBoxAnswers = {platform::MsgResult::No};
  Open(wide + QByteArray(breaks, '\n'));
  ASSERT_EQ(dialogs.Of(testing_support::ShownDialog::Kind::MessageBox).size(), 1);
  EXPECT_EQ(Frame(), placed);
  EXPECT_FALSE(Memo()->WordWrap());
  EXPECT_EQ(Memo()->Text(), "kept");
}

TEST_F(AutoWidth, NothingChangesWhenOffOrEmpty) {
  EXPECT_TRUE(form->mnu_AutoWidth->isChecked());
  Place(30, 520);
  const QRect placed = Frame();
  // An empty text has no line to widen for, so the frame must stay even though the option is on.
  Open("");
  EXPECT_EQ(Frame(), placed);

  EXPECT_TRUE(Trigger(form->mnu_AutoWidth));
  EXPECT_FALSE(form->mnu_AutoWidth->isChecked());
  EXPECT_FALSE(Seam().FAutoWidth());
  // Wider than the screen, so with the option on it would change the width, the left edge and the
  // wrap all at once.
  Open(QByteArray("m").repeated(400));
  EXPECT_EQ(Frame(), placed);
  EXPECT_FALSE(Memo()->WordWrap());
}

// The quick measure finds what measuring every line of the editor finds, in both faces of the
// design font and a picked one, with Hebrew, points, tabs (as wide as blanks), kerning pairs and
// every kind of line break: on the file's bytes as it is opened, and on the editor's text when
// AdjustWidth is called on its own.
TEST_F(AutoWidth, TheWidestLineIsTheOneMeasuredWhole) {
  QByteArray text;
  const char* pieces[] = {"AVAVAVAV To Ty",
                          "\xF9\xEC\xE5\xED \xF2\xE5\xEC\xED",
                          "\xE1\xC8\xF8\xC5\xE0\xCC\xF9\xC1\xE9\xC4\xFA",
                          "a\tb\tc\t\td",
                          "iiiiiiiiiiii",
                          "mmmmmmm",
                          "WWW...",
                          "ffi ffl fi"};
  const char* breaks[] = {"\r\n", "\n", "\r", "\n\r"};
  // The three cycles have different lengths, so pieces, repeats and breaks keep changing partners.
  // For i = 12 the line is piece 4, repeated 3 times, and ends with break 12 % 7 % 4 = 1, a lone
  // LF.
  for (int i = 0; i < 200; ++i)
    text += QByteArray(pieces[i % 8]).repeated(1 + i % 5) + breaks[i % 7 % 4];
  for (int face = 0; face < 3; ++face) {
    SCOPED_TRACE(face);
    if (face < 2) {
      Memo()->setFont(platform::DesignEditorFont());
      Memo()->SetPitch(face == 0 ? FontPitch::Fixed : FontPitch::Variable);
    } else {
      Memo()->setFont(QFont(QStringLiteral("DejaVu Serif"), 11));
    }
    Place(0, 520);
    const int client = Client(), chrome = Frame().width() - client;
    Open(text);
    const QFontMetrics metrics(Memo()->DrawFont());
    // Starts at the text area's width, as the window does not shrink for shorter lines.
    int widest = client;
    for (QString line : Memo()->ShownText().split(u'\n'))
      widest = std::max(widest, metrics.horizontalAdvance(line.replace(u'\t', u' ')));
    ASSERT_GT(widest, client);
    // Past the screen's width every long line would give the same frame, and a wrong choice of the
    // widest would go unnoticed.
    ASSERT_LT(widest + chrome + 10, ScreenWidth());
    EXPECT_EQ(Frame().width(), widest + chrome + 10);

    Place(0, 520);
    form->AdjustWidth();
    EXPECT_EQ(Frame().width(), widest + chrome + 10) << "AdjustWidth on the editor's text";
  }
}

}  // namespace
