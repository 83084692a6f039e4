/*
 * Checks the text editor, the file and message dialogs and the line list against exact bytes and
 * strings. Text goes in through calls, sent key events or the clipboard and is read back as single
 * bytes, with a line break held as CR LF and counted as two in every offset. Many tests run a
 * table of cases through one loop, and some reuse a single object, so a setter must replace
 * whatever the case before it left. The dialog tests run real modal windows, which block the
 * caller, so a timer started beforehand plays the person. The widgets need a QApplication to exist
 * before a test runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/linelist.h"
#include "platform/memo.h"

namespace {

using platform::Memo;

// Gives 254 bytes, NUL among them, so a text path that stops at a zero byte or drops one without a
// character fails the comparison.
QByteArray AllBytesButLineBreaks() {
  QByteArray bytes;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
  return bytes;
}

TEST(Memo, EveryByteValueSurvivesTheEditor) {
  Memo memo;
  const QByteArray line = AllBytesButLineBreaks();
  // The final break adds no third line: 2 × 254 + 2 × 2 = 512 bytes, yet Lines() gives two
  // entries.
  const QByteArray text = line + "\r\n" + line + "\r\n";
  memo.SetText(text);
  EXPECT_EQ(memo.Text(), text);
  EXPECT_EQ(memo.TextLength(), text.size());
  EXPECT_EQ(memo.Lines(), (QList<QByteArray>{line, line}));
}

TEST(Memo, LoneBreaksBecomeCrLf) {
  Memo memo;
  // LF before CR is two breaks, not one pair, so "c" is followed by an empty line.
  memo.SetText("a\nb\rc\n\rd");
  EXPECT_EQ(memo.Text(), QByteArray("a\r\nb\r\nc\r\n\r\nd"));
}

TEST(Memo, SelectionOffsetsCountALineBreakAsTwo) {
  Memo memo;
  memo.SetText("abc\r\ndef\r\nghi");
  struct Case {
    int start, length;
    QByteArray selected;
    int gotStart, gotLength;
  };
  // The bytes lie as abc 0-2, CR LF 3-4, def 5-7, CR LF 8-9, ghi 10-12, with the end at 13. For
  // {4, 2} the length is counted from the clamped start: 3 + 2 = 5, so the "d" stays out. Starts
  // and lengths past the end are cut to 13.
  const Case cases[] = {
      {5, 3, "def", 5, 3},
      {2, 4, "c\r\nd", 2, 4},
      {4, 2, "\r\n", 3, 2},  // inside CR LF: the start clamps to the line's end
      {10, 100, "ghi", 10, 3},
      {100, 5, "", 13, 0},
      {0, INT_MAX, "abc\r\ndef\r\nghi", 0, 13},
  };
  for (const Case& c : cases) {
    memo.SetSelection(c.start, c.length);
    EXPECT_EQ(memo.SelText(), c.selected) << c.start << "," << c.length;
    EXPECT_EQ(memo.SelStart(), c.gotStart) << c.start << "," << c.length;
    EXPECT_EQ(memo.SelLength(), c.gotLength) << c.start << "," << c.length;
  }
  memo.SetSelection(6, 0);
  EXPECT_EQ(memo.SelLength(), 0);
  // Extends from the caret just set: six bytes from 6 are e, f, CR, LF, g, h.
  memo.SetSelection(memo.SelStart(), 6);
  EXPECT_EQ(memo.SelText(), QByteArray("ef\r\ngh"));
}

TEST(Memo, LineListLikeTheEditControl) {
  Memo memo;
  struct Case {
    QByteArray text;
    QList<QByteArray> lines;
  };
  // A break ends a line rather than opening another: "abc" with or without a final break is one
  // line, a break alone is one empty line, and an empty text has none.
  const Case cases[] = {
      {"", {}},       {"abc", {"abc"}},       {"abc\r\n", {"abc"}}, {"abc\r\n\r\n", {"abc", ""}},
      {"\r\n", {""}}, {"a\r\nb", {"a", "b"}},
  };
  for (const Case& c : cases) {
    memo.SetText(c.text);
    EXPECT_EQ(memo.Lines(), c.lines) << c.text.toStdString();
  }
  // The argument caps how many lines come back, counted from the first.
  memo.SetText("1\r\n2\r\n3\r\n");
  EXPECT_EQ(memo.Lines(2), (QList<QByteArray>{"1", "2"}));
}

// Lines of the text, by number and by offset: whole whatever the wrap, with CR LF counted as two
// bytes and a CR that is a character kept inside its line.
TEST(Memo, LinesOfTheTextByNumberAndByOffset) {
  struct Case {
    QByteArray text;
    bool lfBreaksOnly;
    QList<QByteArray> lines;
  };
  const Case cases[] = {
      {"", false, {""}},
      {"ab\r\n\r\ncd", false, {"ab", "", "cd"}},
      {"ab\r\n", false, {"ab", ""}},
      {"a\rb\n", true, {"a\rb", ""}},
  };
  Memo memo;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    memo.SetText(c.text, c.lfBreaksOnly);
    // Running sum of lengths and breaks, the offset where line i must begin: 0, 4 and 6 for "ab",
    // "" and "cd".
    int start = 0;
    for (int i = 0; i < c.lines.size(); ++i) {
      const int breakLength = i + 1 < c.lines.size() ? 2 : 0;
      const Memo::LineSpan span = memo.LineBounds(i);
      EXPECT_EQ(span.start, start) << i;
      EXPECT_EQ(span.length, c.lines[i].size()) << i;
      EXPECT_EQ(span.breakLength, breakLength) << i;
      EXPECT_EQ(memo.LineBytes(i), c.lines[i]) << i;
      // Between the CR and the LF too.
      for (int at = start; at < start + span.length + breakLength; ++at)
        EXPECT_EQ(memo.LineOfOffset(at), i) << at;
      start += span.length + breakLength;
    }
    // An offset past the end belongs to the last line, while a line number one past the last gives
    // an empty span at the text's end.
    EXPECT_EQ(memo.LineOfOffset(start + 5), c.lines.size() - 1) << "past the end";
    const Memo::LineSpan after = memo.LineBounds(int(c.lines.size()));
    EXPECT_EQ(after.start, start);
    EXPECT_EQ(after.length + after.breakLength, 0);
  }

  memo.resize(200, 100);
  memo.show();
  memo.SetWordWrap(true);
  const QByteArray line = QByteArray("word ").repeated(60);
  memo.SetText(line + "\r\nend");
  ASSERT_GT(memo.Lines().size(), 2) << "the first line is wrapped";
  EXPECT_EQ(memo.LineBounds(0).length, line.size());
  EXPECT_EQ(memo.LineOfOffset(int(line.size())), 0);
  EXPECT_EQ(memo.LineBytes(1), "end");
}

TEST(Memo, UndoHistory) {
  Memo memo;
  memo.SetText("abc");
  EXPECT_FALSE(memo.CanUndo()) << "SetText leaves nothing to undo";
  memo.SetSelection(3, 0);
  memo.ReplaceSelection("d", true);
  EXPECT_TRUE(memo.CanUndo());
  // Goes in after the "d" because a replacement leaves the caret behind what it inserted.
  memo.ReplaceSelection("e", false);
  EXPECT_FALSE(memo.CanUndo()) << "a replacement without undo clears the history";
  EXPECT_EQ(memo.Text(), QByteArray("abcde"));
  memo.ReplaceSelection("f", true);
  // Takes back only the "f", as the history began afresh after the "e".
  memo.Undo();
  EXPECT_EQ(memo.Text(), QByteArray("abcde"));
}

TEST(Memo, TextThatTheCodePageCannotHoldEntersAsQuestionMarks) {
  Memo memo;
  memo.show();
  // No key code fits, so the characters arrive only as the event's text. Alef has a byte, E0; the
  // Cyrillic letter has none.
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                  QStringLiteral("\u0416\u05D0"));
  QApplication::sendEvent(&memo, &typed);
  EXPECT_EQ(memo.Text(), QByteArray("?\xE0"));

  memo.Clear();
  // U+F70D stands for a CR byte only in files whose CR bytes are characters.
  QApplication::clipboard()->setText(QStringLiteral("x\u00E9\r\ny\rz\U0001F600\uF70D"));
  // The emoji is two UTF-16 units but enters as one question mark; the second one after "z" is
  // U+F70D. The lone CR becomes a full break.
  memo.PasteFromClipboard();
  EXPECT_EQ(memo.Text(), QByteArray("x?\r\ny\r\nz??"));
}

// Qt's own text editors insert a line separator character for this key, which would not read back
// as CR LF.
TEST(Memo, ShiftEnterIsAnOrdinaryLineBreak) {
  Memo memo;
  memo.show();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
  QApplication::sendEvent(&memo, &enter);
  EXPECT_EQ(memo.Text(), QByteArray("\r\n"));
  EXPECT_EQ(memo.Lines().size(), 1);
}

// Many ranges replaced in one call: the replacement held as typed text is (a lone CR or LF
// becomes a break, CR LF), the capacity counted on what is held, and a refusal that changes
// neither the text nor the selection.
TEST(Memo, ReplaceEachHoldsTheReplacementWithinTheCapacity) {
  struct Case {
    const char* name;
    qsizetype capacity;
    QByteArray bytes;
    QByteArray expected;  // "xaaaa": refused
  };
  // Three single bytes are replaced after "xa", so a lone LF needs 2 + 3 × 2 = 8 bytes. Counted as
  // given, it would come to 5 and wrongly pass a capacity of 7.
  const Case cases[] = {
      {"a lone LF, two bytes held, past the capacity", 7, "\n", "xaaaa"},
      {"a lone LF at the capacity", 8, "\n", "xa\r\n\r\n\r\n"},
      {"a lone CR at the capacity", 8, "\r", "xa\r\n\r\n\r\n"},
      {"nothing", 8, "", "xa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Memo memo;
    memo.SetText("xaaaa");
    memo.SetSelection(0, 2);
    memo.SetCapacity(c.capacity);
    int next = 2;
    // Hands out the offsets 2, 3 and 4, then -1 to say there are no more.
    auto starts = [&next] { return next <= 4 ? next++ : -1; };
    if (c.expected == "xaaaa") {
      EXPECT_THROW(memo.ReplaceEach(2, 5, 1, c.bytes, starts), platform::CapacityError);
      EXPECT_EQ(memo.SelStart(), 0);
      EXPECT_EQ(memo.SelLength(), 2);
    } else {
      memo.ReplaceEach(2, 5, 1, c.bytes, starts);
      // After a replacement the caret stands behind the last one, here the end of the text, with
      // nothing selected.
      EXPECT_EQ(memo.SelStart(), c.expected.size());
      EXPECT_EQ(memo.SelLength(), 0);
    }
    EXPECT_EQ(memo.Text(), c.expected);
  }
}

TEST(Memo, RefusesTextAboveItsCapacity) {
  Memo memo;
  memo.SetText("keep");
  QByteArray huge;
  // One byte over is enough; the contents don't matter, only the size. The text held before must
  // outlive the refusal.
  huge.resize(Memo::kCapacity + 1);
  EXPECT_THROW(memo.SetText(huge), platform::CapacityError);
  EXPECT_EQ(memo.Text(), QByteArray("keep"));
}

}  // namespace

namespace {

TEST(FileDialogFilters, AllFilesListsDotlessNamesAndPatternsIgnoreCase) {
  // Input is label and pattern in turn. In Qt "*.*" matches only names with a dot, so it becomes
  // "*"; other patterns are listed in both cases.
  EXPECT_EQ(platform::NameFilters(QStringLiteral("*.*|*.*|*.TXT|*.TXT")),
            (QStringList{QStringLiteral("*.* (*)"), QStringLiteral("*.TXT (*.TXT *.txt)")}));
  EXPECT_EQ(platform::NameFilters(QStringLiteral("*.*|*.*|*.H*|*.H*|*.TXT|*.TXT")).size(), 3);
  EXPECT_TRUE(platform::NameFilters(QString()).isEmpty());
}

// The real save dialog, driven as a person does: a name typed in a missing folder and Save, the
// message read and closed, then a name in the dialog's folder and Save.
TEST(FileDialogs, ASaveDialogRefusesANameInAMissingFolderAndStaysOpen) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  platform::FileDialog dialog;
  dialog.kind = platform::FileDialog::Kind::Save;
  dialog.folderMustExist = true;
  // The starting name also sets the dialog's folder, against which the typed relative names are
  // resolved.
  dialog.fileName = dir.filePath(QStringLiteral("start.txt"));
  QStringList typed = {QStringLiteral("no such folder/doc.txt"), QStringLiteral("doc.txt")};
  QStringList messages;
  int fileDialogs = 0;
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages << box->text();
      box->accept();
    } else if (auto* fd = qobject_cast<QFileDialog*>(modal); fd && !typed.isEmpty()) {
      ++fileDialogs;
      auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      // Without the name field nothing could be typed, and closing the dialog keeps the test from
      // hanging.
      if (!name) return fd->reject();
      // The name leaves the list before Return is sent, so it is typed once, and an empty list
      // leaves the dialog alone.
      name->setText(typed.takeFirst());
      QTest::keyClick(name, Qt::Key_Return);
    }
  });
  person.start(20);
  EXPECT_TRUE(platform::QtDialogs().ExecuteFile(nullptr, dialog));
  // One count for each name typed: the refused one and the accepted one.
  EXPECT_EQ(fileDialogs, 2);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(dir.filePath(QStringLiteral("no such folder"))))
      << messages[0].toStdString();
  EXPECT_EQ(dialog.fileName, dir.filePath(QStringLiteral("doc.txt")));
}

// The real boxes: every line of a message (CR, CR LF or LF between them, an empty last line after
// a final break) starts with the mark of the box's reading order.
TEST(MessageBoxes, EveryLineStartsWithTheReadingOrderMark) {
  const QChar rlm(0x200F), lrm(0x200E);
  struct Case {
    QString text;
    QString questionShown;
  };
  // An empty message still has one line and so one mark. In the last case LF then CR LF makes an
  // empty middle line, which gets its own.
  const Case cases[] = {
      {QString(), QString(rlm)},
      {QStringLiteral("a"), rlm + QStringLiteral("a")},
      {QStringLiteral("a\rb"), rlm + QStringLiteral("a\n") + rlm + u'b'},
      {QStringLiteral("a\r\nb\r"), rlm + QStringLiteral("a\n") + rlm + QStringLiteral("b\n") + rlm},
      {QStringLiteral("a\n\r\nb"), rlm + QStringLiteral("a\n") + rlm + u'\n' + rlm + u'b'},
  };
  QStringList shown;
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown << box->text();
      box->accept();
    }
  });
  person.start(10);
  platform::QtDialogs dialogs;
  for (const Case& c : cases) {
    shown.clear();
    dialogs.MessageBox(nullptr, c.text, QStringLiteral("t"), platform::MsgIcon::None,
                       platform::MsgButtons::Ok);
    // Comparing with a list of one also checks that exactly one box was shown.
    EXPECT_EQ(shown, QStringList{c.questionShown}) << c.text.toStdString();
  }
  shown.clear();
  // This call marks its lines left to right, where MessageBox above used the right-to-left mark.
  dialogs.ShowMessage(nullptr, QStringLiteral("a\rb"));
  EXPECT_EQ(shown, (QStringList{lrm + QStringLiteral("a\n") + lrm + u'b'}));
}

TEST(FileDialogs, RefusalRules) {
  QTemporaryDir dir;
  const QString there = dir.filePath(QStringLiteral("there.txt"));
  // Opening for writing creates the empty file, and the temporary QFile closes it at once.
  QFile(there).open(QIODevice::WriteOnly);
  const QString missingFile = dir.filePath(QStringLiteral("new.txt"));
  const QString missingFolder = dir.filePath(QStringLiteral("gone/new.txt"));
  struct Case {
    bool folderMustExist, fileMustExist;
    QString path;
    bool refused;
  };
  // Neither rule set means a missing folder passes; a path is tested only against the rules
  // switched on.
  const Case cases[] = {
      {true, false, missingFile, false},    {true, false, missingFolder, true},
      {false, false, missingFolder, false}, {false, true, there, false},
      {false, true, missingFile, true},     {true, true, missingFolder, true},
  };
  for (const Case& c : cases) {
    platform::FileDialog dialog;
    dialog.folderMustExist = c.folderMustExist;
    dialog.fileMustExist = c.fileMustExist;
    // A refusal is a non-empty message; an empty one lets the path through.
    EXPECT_EQ(!platform::FileDialogRefusal(dialog, c.path).isEmpty(), c.refused)
        << c.path.toStdString() << " folder " << c.folderMustExist << " file " << c.fileMustExist;
  }
}

}  // namespace

namespace {

TEST(LineList, SplitsLikeALineListAndJoinsWithCrLf) {
  struct Case {
    QByteArray text;
    QList<QByteArray> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\nb\rc\r\n", {"a", "b", "c"}},
      {"\n\r", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
  };
  for (const Case& c : cases) {
    platform::LineList list;
    list.SetText(c.text);
    QByteArray joined;
    // Text() ends every line with CR LF, the last too, so "a" comes back as "a\r\n" and only an
    // empty list gives an empty text.
    for (const QByteArray& l : c.lines) joined += l + "\r\n";
    EXPECT_EQ(list.Text(), joined) << c.text.toStdString();
  }
  platform::LineList list;
  list.Add("x");
  // Assign drops the "x" added before, and Add then goes on after the assigned lines.
  list.Assign({"1", "", "3"});
  list.Add("4");
  EXPECT_EQ(list.Text(), QByteArray("1\r\n\r\n3\r\n4\r\n"));
}

TEST(Memo, CopyLinesToALineListKeepsEveryLine) {
  Memo memo;
  // One list serves all the cases, so copying must replace its lines, not append to them.
  platform::LineList list;
  const std::pair<QByteArray, QByteArray> cases[] = {
      {"", ""}, {"a\r\nb", "a\r\nb\r\n"}, {"a\r\n\r\n", "a\r\n\r\n"}};
  for (const auto& [text, lines] : cases) {
    memo.SetText(text);
    memo.CopyLinesTo(list);
    EXPECT_EQ(list.Text(), lines) << text.toStdString();
  }
}

}  // namespace
