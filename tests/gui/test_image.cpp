// The editor's byte image (Text(), TextImage()) kept through edits: after every change it must be
// exactly what encoding the whole document gives.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "find/km_find.h"
#include "platform/memo.h"
#include "platform/textcodec.h"

namespace {

using platform::Memo;

// The whole document as displayed encoded afresh, as the editor's text was built before it kept
// an image.
QByteArray Encoded(const Memo& memo) { return platform::EncodeText(memo.ShownText()); }

class Edits {
 public:
  explicit Edits(Memo& memo) : memo_(memo) {}

  // Bytes of every kind: Latin, Hebrew, the private-use bytes (NUL and the undefined ones), CR,
  // LF and CR LF.
  QByteArray Bytes(int maxLength) {
    static const char kUndefined[] = {'\0',   '\x81', '\x8A', '\x8C', '\x90', '\x9F',
                                      '\xCA', '\xD9', '\xDF', '\xFB', '\xFC', '\xFF'};
    QByteArray out;
    const int n = Pick(maxLength);
    for (int i = 0; i < n; ++i) {
      switch (Pick(7)) {
        case 0:
          out += "\r\n";
          break;
        case 1:
          out += Pick(2) ? '\r' : '\n';
          break;
        case 2:
          out += kUndefined[Pick(int(sizeof kUndefined) - 1)];
          break;
        case 3:
        case 4:
          out += static_cast<char>(0xE0 + Pick(26));
          break;  // Hebrew letters
        case 5:
          out += static_cast<char>(0xA0 + Pick(0x5F));
          break;
        default:
          out += static_cast<char>('a' + Pick(25));
          break;
      }
    }
    return out;
  }
  // Text as typed or pasted from elsewhere: the bytes' characters, with a character the code
  // page lacks and the paragraph separator now and then.
  QString Chars(int maxLength) {
    QString text = platform::DecodeText(Bytes(maxLength));
    if (Pick(4) == 0) text += QChar(0x4E00);
    if (Pick(4) == 0) text.insert(Pick(int(text.size())), QChar::ParagraphSeparator);
    if (Pick(3) == 0) text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
  }

  void Step() {
    switch (Pick(17)) {
      case 0:
        Select();
        break;
      case 1:
      case 2:
        TypeChars();
        break;
      case 3:
        Key(Qt::Key_Return, Pick(3) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
        break;
      case 4:
        Key(Pick(2) ? Qt::Key_Backspace : Qt::Key_Delete);
        break;
      case 5:
        Paste();
        break;
      case 6:
        memo_.ReplaceSelection(Bytes(12), Pick(2) == 0);
        break;
      case 7:
        memo_.Undo();
        break;
      case 8:
        memo_.Redo();
        break;
      case 9:
        if (Pick(6) == 0) memo_.SetText(Bytes(200), Pick(3) == 0);
        if (Pick(20) == 0) Paste(70'000);  // more than the room an edit leaves after it
        break;
      case 10:
        memo_.SetWordWrap(!memo_.WordWrap());
        break;
      case 11:
        InputMethod();
        break;
      case 12:
        Pick(2) ? memo_.CutToClipboard() : memo_.ClearSelection();
        break;
      case 13:
        AddLine(Bytes(10).replace('\r', 'r').replace('\n', 'n'));
        break;
      case 14:
        ReplaceAll();
        break;
      case 15:
        Key(Qt::Key_Z, Qt::ControlModifier);
        break;
      default:
        Key(Pick(2) ? Qt::Key_Left : Qt::Key_Down, Qt::ShiftModifier);
        break;
    }
  }
  // The whole text as select all and copy hand it to the clipboard; the caret comes back.
  QString CopyAll() {
    const int start = memo_.SelStart(), length = memo_.SelLength();
    memo_.SelectAll();
    memo_.CopyToClipboard();
    memo_.SetSelection(start, length);
    return QApplication::clipboard()->text();
  }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, std::max(n, 0))(random_); }

 private:
  void Select() {
    const int size = int(memo_.TextLength());
    const int start = Pick(size);
    memo_.SetSelection(start, Pick(3) == 0 ? Pick(size - start) : 0);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers,
                    key == Qt::Key_Return ? QStringLiteral("\r") : QString());
    QApplication::sendEvent(&memo_, &event);
  }
  void TypeChars() {
    for (const QChar c : Chars(4)) {
      if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) continue;
      QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(&memo_, &event);
    }
  }
  void Paste(int atLeast = 0) {
    QString text = Chars(20);
    while (text.size() < atLeast) text += Chars(40);
    QApplication::clipboard()->setText(text);
    memo_.PasteFromClipboard();
  }
  void InputMethod() {
    // A composition shown in the line, then committed over some of the text before the caret.
    QInputMethodEvent preedit(QStringLiteral("\u05E9"), {});
    QApplication::sendEvent(&memo_, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(Chars(3), -Pick(2), Pick(1));
    QApplication::sendEvent(&memo_, &commit);
  }
  // A line added at the end, as a line list adds one: the text ends with a line break afterwards.
  void AddLine(const QByteArray& line) {
    const bool atLineStart = memo_.LineBounds(memo_.LineOfOffset(INT_MAX)).length == 0;
    memo_.SetSelection(INT_MAX, 0);
    memo_.ReplaceSelection(atLineStart ? line + "\r\n" : "\r\n" + line, true);
  }
  void ReplaceAll() {
    const QByteArray text = memo_.Text();
    if (text.size() < 2) return;
    const int at = Pick(int(text.size()) - 2);
    const QByteArray find = text.mid(at, 1 + Pick(1));
    if (find.contains('\r') || find.contains('\n')) return;
    memo_.SetSelection(0, 0);
    km_find::ReplaceAllInEditor(&memo_, find, Bytes(3), platform::frDown);
  }

  Memo& memo_;
  std::mt19937 random_{1255};
};

TEST(Image, StaysTheEncodedDocumentThroughRandomEdits) {
  Memo memo;
  memo.resize(240, 160);
  memo.show();
  Edits edits(memo);
  memo.SetText("\xF9\xEC\xE5\xED\r\nshalom\r\n");
  for (int step = 0; step < 6000; ++step) {
    edits.Step();
    if (edits.Pick(3) != 0) continue;  // edits pile up unread now and then
    const QByteArray expected = Encoded(memo);
    ASSERT_EQ(memo.Text(), expected) << "after step " << step;
    ASSERT_EQ(memo.TextImage(), expected) << "after step " << step;
    ASSERT_EQ(memo.TextLength(), expected.size()) << "after step " << step;
    if (step % 20 == 0) {
      ASSERT_EQ(edits.CopyAll(), memo.ShownText()) << "after step " << step;
    }
    if (memo.TextLength() > 3000) memo.SetText(edits.Bytes(100));
  }
}

TEST(Image, SetTextKeepsTheBytesOrNormalisesTheirBreaks) {
  struct Case {
    QByteArray bytes;
    bool lfBreaksOnly;
    QByteArray text;
  };
  const Case cases[] = {
      {QByteArray("\xE0\0\xFF\r\n", 5), false, QByteArray("\xE0\0\xFF\r\n", 5)},
      {"a\rb\nc\r\n", false, "a\r\nb\r\nc\r\n"},
      {"a\rb\nc\r\n", true, "a\rb\r\nc\r\r\n"},  // a CR is a character there
      {"", false, ""},
  };
  for (const Case& c : cases) {
    Memo memo;
    memo.SetText(c.bytes, c.lfBreaksOnly);
    EXPECT_EQ(memo.Text(), c.text) << c.bytes.toStdString();
    EXPECT_EQ(Encoded(memo), c.text) << c.bytes.toStdString();
  }
}

TEST(Image, OutlivesBytesTheCallerOwned) {
  Memo memo;
  {
    std::string owned = "\xF9\xEC\xE5\xED\r\nabc";
    memo.SetText(QByteArray::fromRawData(owned.data(), qsizetype(owned.size())));
    owned.assign(owned.size(), 'x');
  }
  EXPECT_EQ(memo.Text(), QByteArray("\xF9\xEC\xE5\xED\r\nabc"));
}

TEST(Image, AHeldCopyKeepsItsTextWhenTheEditorChanges) {
  Memo memo;
  memo.SetText("abc\r\ndef");
  const QByteArray before = memo.Text();
  memo.SetSelection(5, 0);
  memo.ReplaceSelection("XY", true);
  EXPECT_EQ(before, QByteArray("abc\r\ndef"));
  EXPECT_EQ(memo.Text(), QByteArray("abc\r\nXYdef"));
  memo.Undo();
  EXPECT_EQ(memo.Text(), before);
}

}  // namespace
