// Find, find next, replace and replace all through the menus and the two dialogs, as a person
// uses them: the dialogs' buttons and keys, the editor's bytes and selection afterwards.
#include <gtest/gtest.h>

#include <climits>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "platform/finddialog.h"
#include "tests/gui/fixture.h"

namespace {

using platform::FindDialog;
using platform::ReplaceDialog;

// Drives the main form's find and replace dialogs and its editor, then compares the editor's bytes
// and its selection with worked-out values. A test loads text, gives a dialog its find text by
// setter, by typing or by pre-fill from the selection, starts the action from a menu, a tool
// button or a dialog button, and reads the result back. Typed keys go to whichever widget has the
// focus, so Open must come before Key or TypeText. The dialogs keep their texts and options
// between the steps of a test, so later steps build on earlier ones.
class Find : public gui_test::MainForm {
 protected:
  FindDialog* find() { return form->dlg_Find; }
  ReplaceDialog* replace() { return form->dlg_Replace; }
  platform::Memo* memo() { return form->Memo1; }

  // The text goes in first because the selection's offsets refer to the new text.
  void Load(const QByteArray& text, int selStart = 0, int selLength = 0) {
    memo()->SetText(text);
    memo()->SetSelection(selStart, selLength);
  }
  QByteArray Selected() { return memo()->SelText(); }
  // Start and length count bytes, a line break being two (CR LF); a bare caret has length 0.
  std::pair<int, int> Selection() { return {memo()->SelStart(), memo()->SelLength()}; }

  // Keys to whatever has the focus in the active window, as the keyboard sends them.
  static void Key(QKeyCombination key, const QString& text = QString()) {
    QWidget* target = QApplication::focusWidget();
    // A fatal assertion returns from this helper only, so the calling test goes on with its next
    // step.
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers(), text);
    // The event goes straight to the widget. Qt passes a key that the widget ignores on to its
    // parents, which is how Return and Esc typed in a field reach the dialog.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers(), text);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
  }
  static void TypeText(const QString& text) {
    // One press for each UTF-16 unit. The field takes the character from the event's text, so the
    // key code need not match it.
    for (QChar c : text) Key(Qt::Key_unknown, QString(c));
  }
  void Open(FindDialog* dialog) {
    dialog->Execute();
    // Without an active dialog the focus widget would not be one of its fields, and the keys that
    // follow would go elsewhere.
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), dialog->FindEdit);
  }
  static void Press(QPushButton* button) {
    // Qt ignores click() on a disabled button, so without this check a press that did nothing
    // would surface only as a puzzling mismatch later.
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    button->click();
    QApplication::processEvents();
  }
};

TEST_F(Find, TheDialogsOpenAtTheTopLeftCornerAndKeepTheirTextForTheRun) {
  Load("one two one", 4, 3);
  ASSERT_TRUE(Trigger(form->mnu_Find));
  EXPECT_TRUE(find()->isVisible());
  EXPECT_EQ(find()->pos(), QPoint(0, 0));
  EXPECT_EQ(find()->FindText(), QByteArray("two")) << "the selection pre-fills an empty text";

  Key(Qt::Key_Escape);
  EXPECT_FALSE(find()->isVisible()) << "Esc closes the dialog";
  // Selects "one", so that a second pre-fill, if there were one, would show in the find text.
  memo()->SetSelection(0, 3);
  ASSERT_TRUE(Trigger(form->mnu_Find));
  EXPECT_EQ(find()->FindText(), QByteArray("two")) << "a find text is never replaced";

  ASSERT_TRUE(Trigger(form->mnu_Replace));
  EXPECT_EQ(replace()->pos(), QPoint(0, 0));
  EXPECT_EQ(replace()->FindText(), QByteArray("one")) << "each dialog has its own text";
  EXPECT_EQ(replace()->ReplaceText(), QByteArray("one")) << "the replace text starts as it";
}

TEST_F(Find, PreFillKeepsTheFirst255BytesAndNeverHalfALineBreak) {
  const QByteArray xs(254, 'x');
  // The selection is 254 letters, CR LF and "yz", 258 bytes. A plain cut at 255 would end on the
  // CR, so the pre-fill drops it and keeps 254. The search starts at 258, the space, and finds the
  // second run at 259.
  Load(xs + "\r\nyz " + xs + "\r\n", 0, 258);
  form->tb_Next->click();
  EXPECT_EQ(find()->FindText(), xs);
  EXPECT_EQ(Selection(), std::make_pair(259, 254)) << "and searched from the selection's end";

  // Emptied because pre-fill leaves an existing find text alone.
  find()->SetFindText("");
  Load("ab\r\ncd ab\r\ncd", 0, 6);
  form->tb_Next->click();
  EXPECT_EQ(find()->FindText(), QByteArray("ab\r\ncd")) << "a line break in the selection";
  EXPECT_EQ(Selection(), std::make_pair(7, 6));
}

TEST_F(Find, TypedTextIsHeldAsCodePageBytes) {
  Open(find());
  TypeText(QStringLiteral("aЖא€"));
  EXPECT_EQ(find()->FindText(), QByteArray("a?\xE0\x80")) << "'?' for what the code page lacks";
  // The field shows the text as read back from the bytes, so the replaced letter appears as '?'
  // there too.
  EXPECT_EQ(find()->FindEdit->text(), QStringLiteral("a?א€"));
  // Four bytes are held already; the 300 letters typed after them run into the limit, and the
  // surplus is dropped.
  TypeText(QString(300, u'b'));
  EXPECT_EQ(find()->FindText().size(), FindDialog::kMaxText);
}

TEST_F(Find, EnterSearchesAndTheDirectionAndCaseComeFromTheDialog) {
  Load("Abc abc ABC", 0, 0);
  Open(find());
  TypeText(QStringLiteral("abc"));
  Key(Qt::Key_Return);
  EXPECT_EQ(Selection(), std::make_pair(0, 3)) << "Find next is the default button";
  Key(Qt::Key_Return);
  EXPECT_EQ(Selection(), std::make_pair(4, 3));

  // The selection ends at 7 and only "ABC" at 8 lies beyond it, which no longer matches once case
  // counts.
  find()->MatchCase->setChecked(true);
  Press(find()->FindNextButton);
  EXPECT_EQ(Selection(), std::make_pair(0, 0)) << "no more 'abc' in that case: back to the start";

  find()->MatchCase->setChecked(false);
  find()->Up->setChecked(true);
  memo()->SetSelection(11, 0);
  Press(find()->FindNextButton);
  EXPECT_EQ(Selection(), std::make_pair(8, 3));
  // Two presses: from the match at 8 up to the one at 4, then to the one at 0.
  Press(find()->FindNextButton);
  Press(find()->FindNextButton);
  EXPECT_EQ(Selection(), std::make_pair(0, 3));
  Press(find()->FindNextButton);
  EXPECT_EQ(Selection(), std::make_pair(0, 0)) << "upward past the first: the caret at 0";
  Press(find()->FindNextButton);
  EXPECT_EQ(Selection(), std::make_pair(0, 0)) << "and fails there again";
}

// The two dialogs hold different texts, so the offset reached tells which was used: "cat" stands
// at 0 and 8, "dog" at 4 and 12.
TEST_F(Find, FindNextAlwaysUsesTheFindDialog) {
  Load("cat dog cat dog");
  find()->SetFindText("dog");
  replace()->SetFindText("cat");
  Press(replace()->FindNextButton);
  EXPECT_EQ(Selection(), std::make_pair(0, 3)) << "the replace dialog's Find next, its own text";
  ASSERT_TRUE(Trigger(form->mnu_Next));
  EXPECT_EQ(Selection(), std::make_pair(4, 3));
  ASSERT_TRUE(Trigger(form->mnu_Next));
  // The first of these two steps reaches the "dog" at 12; the second finds no more and puts the
  // caret at 0.
  ASSERT_TRUE(Trigger(form->mnu_Next));
  EXPECT_EQ(Selection(), std::make_pair(0, 0)) << "after the last match: the start of the text";
  ASSERT_TRUE(Trigger(form->mnu_Next));
  EXPECT_EQ(Selection(), std::make_pair(4, 3)) << "then the first match from the top";
}

// Both the find text and the selection are empty, so pre-fill has nothing to offer; the caret
// still moves from 2 to 0, as after any failed find next.
TEST_F(Find, FindNextWithNothingToFindGoesToTheStart) {
  Load("abc", 2, 0);
  form->tb_Next->click();
  EXPECT_EQ(Selection(), std::make_pair(0, 0));
  EXPECT_EQ(memo()->Text(), QByteArray("abc"));
}

TEST_F(Find, ASearchSeesTheTextAsItIsNow) {
  Load("ab ab");
  find()->SetFindText("ab");
  ASSERT_TRUE(Trigger(form->mnu_Next));
  EXPECT_EQ(Selection(), std::make_pair(0, 2));
  memo()->SetSelection(0, 0);
  gui_test::MainForm::Type(QStringLiteral("ab"));  // "abab ab", the caret at 2
  // From the caret at 2 the current text has a match right there. A search in the earlier "ab ab"
  // would have given 3.
  ASSERT_TRUE(Trigger(form->mnu_Next));
  EXPECT_EQ(Selection(), std::make_pair(2, 2));
  memo()->SetText("x ab");
  ASSERT_TRUE(Trigger(form->mnu_Next));
  EXPECT_EQ(Selection(), std::make_pair(2, 2));
}

TEST_F(Find, ReplaceReplacesTheSelectionWhenItIsTheFindTextInAnyCase) {
  Load("one ONE one one", 4, 3);
  replace()->SetFindText("one");
  replace()->SetReplaceText("two");
  // Match case governs the search for the next match, not the test of whether the selection may be
  // replaced.
  replace()->MatchCase->setChecked(true);
  Press(replace()->ReplaceButton);
  EXPECT_EQ(memo()->Text(), QByteArray("one two one one")) << "the selection differs only in case";
  EXPECT_EQ(Selection(), std::make_pair(8, 3)) << "and the next match is selected";
  EXPECT_TRUE(memo()->Modified());

  memo()->SetSelection(9, 0);  // the caret moved: the selection is not the find text
  Press(replace()->ReplaceButton);
  EXPECT_EQ(memo()->Text(), QByteArray("one two one one"));
  EXPECT_EQ(Selection(), std::make_pair(12, 3));

  // The press before only selected the match at 12; this one replaces it, finds nothing further
  // and leaves the caret at 0, as find next does.
  Press(replace()->ReplaceButton);  // the last match below the caret
  EXPECT_EQ(memo()->Text(), QByteArray("one two one two"));
  EXPECT_EQ(Selection(), std::make_pair(0, 0));
}

TEST_F(Find, ReplaceAllFromTheMiddle) {
  struct Case {
    const char* name;
    QByteArray text;
    int selStart, selLength;
    QByteArray findText, replaceText;
    bool wholeWord;
    QByteArray expected;
    // Where the caret ends: just after the last replacement, not at the end of the text, or where
    // it was if nothing matched. In the Hebrew case "z", CR LF and "z" give 4, with two bytes
    // still following. In the 'aa' case the inserted letters are not searched again: one kept "a"
    // plus two pairs make 5.
    int caret;
  };
  const Case cases[] = {
      {"from the caret", "a b a|a b a", 6, 0, "a", "x", false, "a b a|x b x", 11},
      {"the selection too", "a b a|a b a", 4, 1, "A", "x", false, "a b x|x b x", 11},
      {"'a' by 'aa'", "aaa", 1, 0, "a", "aa", false, "aaaaa", 5},
      {"deletes", "a-b-a-b-", 2, 0, "-", "", false, "a-bab", 5},
      {"whole words", "abc abcd abc", 0, 0, "abc", "x", true, "abc abcd x", 10},
      {"Hebrew and lines", "\xE0\xE1\r\n\xE0\xE1 \xE0", 0, 0, "\xE0\xE1", "z", false, "z\r\nz \xE0",
       4},
      {"nothing found: caret kept", "abc", 1, 0, "z", "y", false, "abc", 1},
  };
  for (const Case& c : cases) {
    Load(c.text, c.selStart, c.selLength);
    // Cleared after loading, so that the flag checked below speaks for Replace all alone.
    memo()->SetModified(false);
    replace()->SetFindText(c.findText);
    replace()->SetReplaceText(c.replaceText);
    // Set for each case, since the check box would otherwise keep the previous case's state.
    replace()->WholeWord->setChecked(c.wholeWord);
    Press(replace()->ReplaceAllButton);
    EXPECT_EQ(memo()->Text(), c.expected) << c.name;
    EXPECT_EQ(Selection(), std::make_pair(c.caret, 0)) << c.name;
    EXPECT_EQ(memo()->Modified(), c.expected != c.text) << c.name;
    if (c.expected != c.text) {
      EXPECT_FALSE(memo()->CanUndo()) << c.name << ": not undoable";
    }
  }
}

// Replace all past the editor's capacity: the capacity message, and the text and the selection
// as they were, so that no key typed afterwards replaces the range of matches.
TEST_F(Find, ReplaceAllPastTheCapacityIsRefused) {
  struct Case {
    const char* name;
    qsizetype capacity;
    QByteArray replaceText;
    QByteArray expected;  // the text as it was: refused
  };
  const QByteArray text = "xaaaa";
  // Two bytes stay and three matches are replaced. "RR" gives 2 + 3 * 2 = 8, which just fits. The
  // lone LF also comes to 8 once each break is held as CR LF, over the capacity of 7, though
  // counted as one byte it would seem to fit with 5.
  const Case cases[] = {
      {"255 letters for each", 20, QByteArray(255, 'R'), text},
      {"exactly at the capacity", 8, "RR", "xaRRRRRR"},
      {"a lone break that the editor holds as two bytes", 7, "\n", text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages pile up across the cases; clearing them makes the count below that of this case
    // only.
    dialogs.shown.clear();
    memo()->SetCapacity(c.capacity);
    Load(text, 0, 2);  // "xa" is not the find text: the matches from offset 2
    memo()->SetModified(false);
    replace()->SetFindText("a");
    replace()->SetReplaceText(c.replaceText);
    Press(replace()->ReplaceAllButton);
    EXPECT_EQ(memo()->Text(), c.expected);
    const auto errors = dialogs.Of(testing_support::ShownDialog::Kind::Error);
    if (c.expected == text) {
      ASSERT_EQ(errors.size(), 1);
      EXPECT_EQ(errors[0].text, QStringLiteral("The text is larger than the editor can hold."));
      EXPECT_EQ(Selection(), std::make_pair(0, 2));
      EXPECT_FALSE(memo()->Modified());
    } else {
      EXPECT_TRUE(errors.isEmpty());
      EXPECT_EQ(Selection(), std::make_pair(8, 0));
    }
  }
}

// Replace all changes the matches and nothing between them: in a text read with LF breaks only,
// long enough for many pieces, each CR stays a character and each LF a break.
TEST_F(Find, ReplaceAllKeepsTheTextBetweenTheMatches) {
  QByteArray text, expected;
  for (int i = 0; i < 3000; ++i) {
    text += "ab\rc x7q\n";
    expected += "ab\rc replaced\r\n";
  }
  // The flag makes LF the only break on reading, so the CR inside each line stays an ordinary
  // character; Text() still gives each break as CR LF.
  memo()->SetText(text, true);
  memo()->SetSelection(0, 0);
  replace()->SetFindText("X7Q");
  replace()->SetReplaceText("replaced");
  Press(replace()->ReplaceAllButton);
  EXPECT_EQ(memo()->Text(), expected);
  // An offset past the end gives the last line: 3000 breaks put it at index 3000, counted from 0.
  // Lone CRs taken as breaks would double that.
  EXPECT_EQ(memo()->LineOfOffset(INT_MAX), 3000);
  // The last match stands just before the final CR LF, hence two bytes short of the end.
  EXPECT_EQ(Selection(), std::make_pair(int(expected.size()) - 2, 0));
}

// The three buttons are pressed in turn on one dialog, so an action left over from an earlier
// press would show in the text: Replace all again would give "b b b b" where Replace must give "b
// a a a".
TEST_F(Find, EachPressReportsItsOwnButton) {
  Load("a a a a");
  replace()->SetFindText("a");
  replace()->SetReplaceText("b");
  Press(replace()->ReplaceAllButton);
  ASSERT_EQ(memo()->Text(), QByteArray("b b b b"));
  Load("a a a a", 0, 1);
  Press(replace()->ReplaceButton);
  EXPECT_EQ(memo()->Text(), QByteArray("b a a a")) << "Replace after Replace all replaces one";
  EXPECT_EQ(Selection(), std::make_pair(2, 1));
  Press(replace()->FindNextButton);
  EXPECT_EQ(memo()->Text(), QByteArray("b a a a")) << "Find next replaces nothing";
  EXPECT_EQ(Selection(), std::make_pair(4, 1));
}

TEST_F(Find, TheSearchButtonsWaitForAFindText) {
  Load("abc");
  // The cast gives both list elements the same type, which the braced list needs for its type to
  // be deduced.
  for (FindDialog* dialog : {find(), static_cast<FindDialog*>(replace())}) {
    Open(dialog);
    EXPECT_FALSE(dialog->FindNextButton->isEnabled());
    TypeText(QStringLiteral("b"));
    EXPECT_TRUE(dialog->FindNextButton->isEnabled());
    Key(Qt::Key_Backspace);
    EXPECT_FALSE(dialog->FindNextButton->isEnabled());
    dialog->hide();
  }
  EXPECT_FALSE(replace()->ReplaceButton->isEnabled());
  EXPECT_FALSE(replace()->ReplaceAllButton->isEnabled());
}

TEST_F(Find, KeysInADialogBelongToTheDialog) {
  Load("abc", 1, 0);
  QApplication::clipboard()->setText(QStringLiteral("xyz"));
  Open(replace());
  Key(Qt::CTRL | Qt::Key_V);
  EXPECT_EQ(replace()->FindText(), QByteArray("xyz")) << "Ctrl+V pastes into the field";
  Key(Qt::CTRL | Qt::Key_A);
  Key(Qt::CTRL | Qt::Key_X);
  EXPECT_EQ(replace()->FindText(), QByteArray()) << "Ctrl+A and Ctrl+X work on the field";
  Key(Qt::CTRL | Qt::Key_Z);
  EXPECT_EQ(replace()->FindText(), QByteArray("xyz")) << "and Ctrl+Z";
  Key(Qt::CTRL | Qt::Key_F);
  Key(Qt::Key_F3);
  EXPECT_EQ(memo()->Text(), QByteArray("abc")) << "nothing reached the document";
  // A find next run with the find dialog's empty text would have moved the caret from 1 to 0.
  EXPECT_EQ(Selection(), std::make_pair(1, 0));
  EXPECT_FALSE(find()->isVisible()) << "the main window's Ctrl+F did not run";
}

TEST_F(Find, EveryArrowKeyMovesBetweenTheDirectionButtons) {
  find()->SetFindText("x");
  Open(find());
  // The stops are whole word, match case, then the checked button of the direction group.
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), find()->Down);
  // Up stands first, to the right of Down; Up and Down go as they would in a column.
  const std::pair<Qt::Key, QRadioButton*> steps[] = {
      {Qt::Key_Up, find()->Up},     {Qt::Key_Up, find()->Up},    {Qt::Key_Down, find()->Down},
      {Qt::Key_Down, find()->Down}, {Qt::Key_Right, find()->Up}, {Qt::Key_Left, find()->Down},
  };
  // Each step starts where the one before ended, so the order matters; the repeated Up and Down
  // show that the arrows stop at the ends and do not wrap round.
  for (const auto& [key, to] : steps) {
    Key(key);
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    EXPECT_EQ(QApplication::focusWidget(), to);
    EXPECT_TRUE(to->isChecked());
    EXPECT_EQ(bool(find()->Options() & platform::frDown), to == find()->Down);
  }
}

TEST_F(Find, TabWalksTheDialogsInTheirOrder) {
  // The starting widget is recorded too, so a walk of n steps returns n + 1 entries, and a full
  // round begins and ends with the same widget.
  auto walk = [](int steps) {
    QList<QWidget*> visited{QApplication::focusWidget()};
    for (int i = 0; i < steps; ++i) {
      Key(Qt::Key_Tab);
      visited << QApplication::focusWidget();
    }
    return visited;
  };
  // With an empty find text the search buttons are disabled, and Tab would skip them.
  find()->SetFindText("x");
  Open(find());
  const QList<QWidget*> findOrder{find()->FindEdit, find()->WholeWord,      find()->MatchCase,
                                  find()->Down,     find()->FindNextButton, find()->CancelButton,
                                  find()->FindEdit};
  EXPECT_EQ(walk(6), findOrder) << "Up and Down are one group: Tab stops at the checked one";
  EXPECT_EQ(walk(3).last(), find()->Down);
  Key(Qt::Key_Right);  // Up stands to the right of Down
  EXPECT_EQ(QApplication::focusWidget(), find()->Up) << "an arrow key moves within the group";
  EXPECT_TRUE(find()->Up->isChecked());
  EXPECT_EQ(walk(6).last(), find()->Up) << "and Tab enters it there the next time round";
  find()->hide();

  replace()->SetFindText("x");
  Open(replace());
  const QList<QWidget*> replaceOrder{
      replace()->FindEdit,         replace()->ReplaceEdit,    replace()->WholeWord,
      replace()->MatchCase,        replace()->FindNextButton, replace()->ReplaceButton,
      replace()->ReplaceAllButton, replace()->CancelButton,   replace()->FindEdit};
  EXPECT_EQ(walk(8), replaceOrder);
}

}  // namespace
