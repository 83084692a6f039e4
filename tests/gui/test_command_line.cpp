// The command line carried out on the window, seen as a person sees it: where the text is drawn,
// on how many lines, the toolbar and the look of its buttons.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <QToolBar>
#include <QToolButton>

#include "app/km_param.h"
#include "tests/gui/fixture.h"

namespace {

using namespace gui_test;
using gui_test::PrintTo;

// What the window shows.
struct Seen {
  Flush text;         // the edge the document is drawn against
  bool severalLines;  // the document is drawn on more than one line
  bool toolbar;       // the toolbar is shown
  bool raised;        // its command buttons are drawn raised
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  PrintTo(s.text, os);
  *os << (s.severalLines ? ", several lines" : ", one line or none")
      << (s.toolbar ? ", toolbar shown" : ", toolbar hidden")
      << (s.raised ? ", raised buttons" : ", flat buttons");
}

// Capitals only: nothing reaches below the line, so each drawn line is a band of its own.
const char kLong[] =
    "MANY WORDS ON ONE LINE WIDER THAN THE WINDOW. MANY WORDS ON ONE LINE WIDER "
    "THAN THE WINDOW. MANY WORDS ON ONE LINE WIDER THAN THE WINDOW.";

struct CommandLineCase {
  const char* what;
  std::vector<std::string> options;
  const char* file;  // in byte notation, put after the options; nullptr: none
  bool wrapInSettings;
  Seen seen;
};

class CommandLine : public Rows<CommandLineCase> {};

TEST_P(CommandLine, TheWindowShowsWhatTheArgumentsAsk) {
  const CommandLineCase& c = GetParam();
  // The settings file gives the wrap; the window keeps its width for the long line.
  const QString ini = Path(QStringLiteral("kulmo.INI"));
  WriteBytes(ini, QByteArray("[KULMO]\r\nAutoWidth=0\r\nWrapLines=") +
                      (c.wrapInSettings ? "1" : "0") + "\r\n");
  Seam().FIniName() = ini;
  form->LoadSettings();
  QApplication::processEvents();
  const QImage flatButton = form->tb_Cut->grab().toImage();

  std::vector<std::string> args = c.options;
  if (c.file) {
    const QString name = Path(QStringLiteral("doc.txt"));
    WriteBytes(name, B(c.file));
    args.push_back(name.toStdString());
  }
  km_param::ApplyCommandLine(args);
  QApplication::processEvents();

  const QImage drawn = DrawnText(form->Memo1);
  const Seen seen{FlushOf(drawn), InkOf(drawn).bands > 1, form->ToolBar1->isVisible(),
                  form->tb_Cut->grab().toImage() != flatButton};
  EXPECT_EQ(seen, c.seen);
  EXPECT_TRUE(dialogs.shown.isEmpty()) << "no question, no message";
}

// שלום עולם
const char kHebrew[] = "{F9}{EC}{E5}{ED}␣{F2}{E5}{EC}{ED}";

const CommandLineCase kCases[] = {
    {"E_with_a_Hebrew_file", {"/E"}, kHebrew, false, {Flush::Left, false, true, false}},
    {"H_with_an_English_file", {"/h"}, "Hello world", false, {Flush::Right, false, true, false}},
    {"W_with_wrap_on_in_the_settings", {"/W"}, kLong, true, {Flush::None, false, true, false}},
    {"W_with_wrap_off_in_the_settings", {"/w"}, kLong, false, {Flush::None, true, true, false}},
    {"T_minus_hides_the_toolbar", {"/T-"}, "Hello", false, {Flush::Left, false, false, false}},
    {"TB_raises_the_buttons", {"/tb"}, "Hello", false, {Flush::Left, false, true, true}},
};

INSTANTIATE_TEST_SUITE_P(Options, CommandLine, ::testing::ValuesIn(kCases), RowName());

}  // namespace
