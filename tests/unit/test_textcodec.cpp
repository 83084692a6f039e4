// The document forms of the text codec: which files are UTF-8 or UTF-16, what the editor then
// holds, and the way back to the file.
#include <gtest/gtest.h>

#include <QStringEncoder>

#include "platform/textcodec.h"

namespace {

using namespace Qt::StringLiterals;
using platform::DocumentForm;
using Encoding = DocumentForm::Encoding;
using Breaks = DocumentForm::Breaks;

// Qt's encoder, not the codec under test, makes the files and the expected bytes, so a mistake in
// the codec cannot cancel itself out.
QByteArray Encode(const QString& text, QStringConverter::Encoding encoding, bool bom) {
  QStringEncoder encoder(encoding,
                         bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
  // The call returns a proxy that does its work when it becomes a QByteArray, which happens while
  // the encoder is still alive.
  return encoder(text);
}
QByteArray Utf8(const QString& text, bool bom = false) {
  return Encode(text, QStringConverter::Utf8, bom);
}

// What the editor makes of a text and gives back: line breaks become CR LF.
QByteArray InEditor(const QByteArray& text) {
  // The result has one byte for each character, in the editor's Windows-1255 form. A lone CR
  // becomes CR LF as well, which the mixed text of the round trips depends on.
  return platform::EncodeText(platform::DecodeText(text));
}

// A file ends up in one of two ways. Either it is wholly of a Unicode form and each character fits
// the editor's set, and then the text is converted to one byte a character; or the bytes are held
// as they are under the Windows-1255 form, with unheld or stray giving the reason where there is
// one to tell.
TEST(TextCodec, Recognition) {
  const QString shalom = QStringLiteral("שלום");
  // The same word in Windows-1255: four bytes, where UTF-8 takes eight.
  const QByteArray shalom1255("\xF9\xEC\xE5\xED");
  struct Case {
    const char* what;
    // Contents with a NUL carry their length, because a plain literal would end at the NUL. Some
    // literals are split after a hex escape, since a following "a" or "b" would be read as one
    // more hex digit.
    QByteArray file;
    DocumentForm form;
    QByteArray text;  // what the editor is given; the file's bytes when held byte by byte
    // The code point that kept the file from being converted, such as 0x627 for an Arabic letter,
    // or 0 if there is none. A lone surrogate is reported here and not as a stray byte.
    char32_t unheld;
    // In UTF-16 LE a CR LF is 0D 00 0A 00, so the two bytes never meet. Held byte by byte, the LF
    // is then a break by itself, and the CR has to stay an ordinary character to be written back
    // in its place.
    bool lfBreaksOnly = false;  // CR bytes held as characters
    // Counted from 0 at the start of the file, the mark included: in EF BB BF 61 FF it is 4. It
    // stays -1 where the bytes are not taken for damaged Unicode at all, as with D7 A9 D7.
    qsizetype stray = -1;       // the first byte not of the file's Unicode form
  };
  // The default form, whose bytes are written as they are. A file held byte by byte whose breaks
  // are all LF is expected with Breaks::Lf instead, as in the emoji case with LF.
  const DocumentForm w1255;
  // Hebrew UTF-8 with a stray byte; its letters' second bytes are DOS letters.
  const QByteArray hebrew = Utf8(u"שלום עולם, מה שלומכם היום"_s);
  // The offset of the first byte added after the sentence: 20 letters of two bytes, four blanks
  // and a comma make 45, and with a break before the bad bytes it is 46. The case that takes just
  // 10 bytes cuts the fifth letter in half, so only four whole letters stand beside the bad bytes.
  const qsizetype at = hebrew.size();
  // The cases around 64 * 1024 test a character split between blocks: after 65,535 letters "a",
  // the byte D7 is the last of the first block and its A9 opens the second. The pair must still be
  // read as one letter, F9 in the editor. Bad bytes past that point must count too, so a decision
  // made on the first block has to be open to change.
  const Case cases[] = {
      {"empty file", "", w1255, "", 0},
      {"ASCII only", "plain\r\ntext\n", w1255, "plain\r\ntext\n", 0},
      {"UTF-8 Hebrew, LF",
       Utf8(shalom + u"\nab\n"_s),
       {Encoding::Utf8, false, Breaks::Lf},
       shalom1255 + "\nab\n",
       0},
      {"UTF-8 Hebrew with BOM, CR LF",
       Utf8(shalom + u"\r\n"_s, true),
       {Encoding::Utf8, true, Breaks::CrLf},
       shalom1255 + "\r\n",
       0},
      {"UTF-8, points, a shekel sign, a dash, no break",
       Utf8(QStringLiteral("שָׁ ₪ – €")),
       {Encoding::Utf8, false, Breaks::CrLf},
       "\xF9\xC8\xD1 \xA4 \x96 \x80",
       0},
      {"UTF-8 with NUL, LF and CR LF",
       Utf8(QString::fromUtf16(u"\u05D0\0b\nc\r\n", 7)),
       {Encoding::Utf8, false, Breaks::Mixed},
       QByteArray("\xE0\0b\nc\r\n", 7),
       0},
      {"UTF-8 with a lone CR",
       Utf8(u"\u05D0\rb"_s),
       {Encoding::Utf8, false, Breaks::Mixed},
       "\xE0\rb",
       0},
      {"UTF-8 with an emoji", Utf8(shalom + u" \U0001F600 ש"_s), w1255,
       Utf8(shalom + u" \U0001F600 ש"_s), 0x1F600},
      {"UTF-8 with an emoji, LF",
       Utf8(u"\U0001F600\na\n"_s),
       {Encoding::Windows1255, false, Breaks::Lf},
       Utf8(u"\U0001F600\na\n"_s),
       0x1F600},
      {"UTF-16 with an emoji: its CR and LF bytes stand apart",
       Encode(u"\U0001F600\r\n"_s, QStringConverter::Utf16LE, true),
       {Encoding::Windows1255, false, Breaks::Lf},
       Encode(u"\U0001F600\r\n"_s, QStringConverter::Utf16LE, true),
       0x1F600,
       true},
      {"UTF-8 with Arabic", Utf8(u"a\u0627"_s), w1255, Utf8(u"a\u0627"_s), 0x627},
      {"UTF-8 with a presentation form", Utf8(u"\uFB2A"_s), w1255, Utf8(u"\uFB2A"_s), 0xFB2A},
      {"UTF-8 with the editor's own code point for NUL", Utf8(u"\uF700"_s), w1255,
       Utf8(u"\uF700"_s), 0xF700},
      {"UTF-8 with a second BOM", Utf8(u"\uFEFFa"_s, true), w1255, Utf8(u"\uFEFFa"_s, true),
       0xFEFF},
      {"Windows-1255 Hebrew (not UTF-8)", shalom1255 + "\r\n", w1255, shalom1255 + "\r\n", 0},
      {"DOS Hebrew bytes", "\x80\x81\x82 abc", w1255, "\x80\x81\x82 abc", 0},
      {"overlong UTF-8", "a\xC0\x80", w1255, "a\xC0\x80", 0},
      {"UTF-8 cut in a character past the first block",
       QByteArray(64 * 1024 - 1, 'a') + "\xD7\xA9\xD7\xA9" + QByteArray(10, 'b') + "\xD7", w1255,
       QByteArray(64 * 1024 - 1, 'a') + "\xD7\xA9\xD7\xA9" + QByteArray(10, 'b') + "\xD7", 0},
      {"Windows-1255 Hebrew past the first block", QByteArray(70000, 'a') + "\xE0", w1255,
       QByteArray(70000, 'a') + "\xE0", 0},
      {"UTF-8 Hebrew across the end of the first block",
       QByteArray(64 * 1024 - 1, 'a') + "\xD7\xA9\xD7\xA9" + QByteArray(10, 'b'),
       {Encoding::Utf8, false, Breaks::CrLf},
       QByteArray(64 * 1024 - 1, 'a') + "\xF9\xF9" + QByteArray(10, 'b'),
       0},
      {"UTF-8 cut in a character", "\xD7\xA9\xD7", w1255, "\xD7\xA9\xD7", 0},
      {"a lone UTF-8 BOM", "\xEF\xBB\xBF", {Encoding::Utf8, true, Breaks::CrLf}, "", 0},
      {"UTF-16 LE",
       QByteArray("\xFF\xFE\xD0\x05\r\0\n\0", 8),
       {Encoding::Utf16LE, true, Breaks::CrLf},
       "\xE0\r\n",
       0},
      {"UTF-16 BE",
       QByteArray("\xFE\xFF\x05\xD0\0\n\0a", 8),
       {Encoding::Utf16BE, true, Breaks::Lf},
       "\xE0\na",
       0},
      {"a lone UTF-16 BOM", "\xFF\xFE", {Encoding::Utf16LE, true, Breaks::CrLf}, "", 0},
      {"UTF-16 LE with an odd byte",
       QByteArray("\xFF\xFE"
                  "a\0b",
                  5),
       w1255,
       QByteArray("\xFF\xFE"
                  "a\0b",
                  5),
       0, false, 4},
      {"UTF-16 with an odd byte: its CR and LF bytes stand apart",
       QByteArray("\xFE\xFF\0\r\0\n\0", 7),
       {Encoding::Windows1255, false, Breaks::Lf},
       QByteArray("\xFE\xFF\0\r\0\n\0", 7),
       0,
       true,
       6},
      {"UTF-16 LE without a mark",
       QByteArray("a\0b\0\r\0\n\0", 8),
       {Encoding::Utf16LE, false, Breaks::CrLf},
       "ab\r\n",
       0},
      {"UTF-16 BE without a mark",
       QByteArray("\0a\x05\xD0\0\n\0b", 8),
       {Encoding::Utf16BE, false, Breaks::Lf},
       "a\xE0\nb",
       0},
      {"NUL bytes on both sides", QByteArray("a\0\0\0", 4), w1255, QByteArray("a\0\0\0", 4), 0},
      {"UTF-8 Hebrew with a stray FF", hebrew + "\xFF\r\n", w1255, hebrew + "\xFF\r\n", 0, false,
       at},
      {"UTF-8 Hebrew with C0 AF, LF",
       hebrew + "\n\xC0\xAF\n",
       {Encoding::Windows1255, false, Breaks::Lf},
       hebrew + "\n\xC0\xAF\n",
       0,
       false,
       at + 1},
      {"UTF-8 Hebrew with a stray byte past the first block",
       QByteArray(70000, 'a') + hebrew + "\xFF", w1255, QByteArray(70000, 'a') + hebrew + "\xFF", 0,
       false, 70000 + at},
      {"UTF-8 Hebrew, too many stray bytes", hebrew.left(10) + "\xFF", w1255,
       hebrew.left(10) + "\xFF", 0},
      {"UTF-8 with a BOM and a stray byte",
       "\xEF\xBB\xBF"
       "a\xFF",
       w1255,
       "\xEF\xBB\xBF"
       "a\xFF",
       0, false, 4},
      {"UTF-16 LE with a lone surrogate",
       QByteArray("\xFF\xFE\0\xD8"
                  "a\0",
                  6),
       w1255,
       QByteArray("\xFF\xFE\0\xD8"
                  "a\0",
                  6),
       0xD800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::RecognisedDocument doc = platform::RecogniseDocument(c.file);
    // Enumerations are compared as numbers so that a failure prints them.
    EXPECT_EQ(int(doc.form.encoding), int(c.form.encoding));
    EXPECT_EQ(doc.form.bom, c.form.bom);
    EXPECT_EQ(int(doc.form.breaks), int(c.form.breaks));
    // Hex text makes a difference in control bytes or Hebrew letters readable in the failure
    // message.
    EXPECT_EQ(doc.text.toHex(' ').toStdString(), c.text.toHex(' ').toStdString());
    EXPECT_EQ(uint(doc.unheld), uint(c.unheld));
    EXPECT_EQ(doc.lfBreaksOnly, c.lfBreaksOnly);
    EXPECT_EQ(doc.stray, c.stray);
  }
}

TEST(TextCodec, FormNames) {
  // Qt treats a null and an empty string as equal, so this asks only for an empty name.
  EXPECT_EQ(platform::FormName({}), QString());
  EXPECT_EQ(platform::FormName({Encoding::Utf8, false}), QStringLiteral("UTF-8"));
  EXPECT_EQ(platform::FormName({Encoding::Utf8, true}), QStringLiteral("UTF-8 BOM"));
  // The mark is named for UTF-8 only; here it is present and yet left out of the name.
  EXPECT_EQ(platform::FormName({Encoding::Utf16LE, true}), QStringLiteral("UTF-16 LE"));
  EXPECT_EQ(platform::FormName({Encoding::Utf16BE, true}), QStringLiteral("UTF-16 BE"));
}

// Each form through the editor and back: unchanged text gives the file's bytes where its breaks
// were all LF or all CR LF, and CR LF throughout where they were mixed; an added line takes the
// file's breaks.
TEST(TextCodec, RoundTrips) {
  struct Form {
    const char* name;
    QStringConverter::Encoding encoding;
    bool bom;
  };
  const Form forms[] = {{"UTF-8", QStringConverter::Utf8, false},
                        {"UTF-8 BOM", QStringConverter::Utf8, true},
                        {"UTF-16 LE", QStringConverter::Utf16LE, true},
                        {"UTF-16 BE", QStringConverter::Utf16BE, true}};
  struct Text {
    const char* what;
    QString text;
    QString saved;   // unchanged
    QString edited;  // with the line "x" added at the end
  };
  // Between them the texts end with a break and without one, and the mixed text has all three
  // kinds: CR LF, LF and a lone CR. Its saved form therefore differs from the file even though
  // nothing was typed.
  const Text texts[] = {
      {"LF", u"שלום\nworld\n"_s, u"שלום\nworld\n"_s, u"שלום\nworld\nx"_s},
      {"CR LF", u"שלום\r\nworld"_s, u"שלום\r\nworld"_s, u"שלום\r\nworld\r\nx"_s},
      {"mixed", u"שלום\r\nworld\nend\r"_s, u"שלום\r\nworld\r\nend\r\n"_s,
       u"שלום\r\nworld\r\nend\r\nx"_s},
  };
  for (const Form& f : forms) {
    for (const Text& t : texts) {
      SCOPED_TRACE(std::string(f.name) + ", " + t.what);
      const QByteArray file = Encode(t.text, f.encoding, f.bom);
      const platform::RecognisedDocument doc = platform::RecogniseDocument(file);
      // A file held byte by byte could also come back unchanged, so a form that was not recognised
      // must be caught before the bytes are compared.
      ASSERT_NE(int(doc.form.encoding), int(Encoding::Windows1255));
      const QByteArray editor = InEditor(doc.text);
      EXPECT_EQ(platform::EncodeDocument(editor, doc.form).toHex(' ').toStdString(),
                Encode(t.saved, f.encoding, f.bom).toHex(' ').toStdString());
      // The "x" has to stand on a line of its own: "world" without a final break gets one first,
      // while a text that ends in CR LF takes the "x" directly.
      const bool endsWithBreak = editor.endsWith("\r\n");
      const QByteArray edited = editor + (endsWithBreak ? "x" : "\r\nx");
      // For the LF text the editor holds "world", CR LF, "x", and the file must get a bare LF
      // there, as in its other lines.
      EXPECT_EQ(platform::EncodeDocument(edited, doc.form).toHex(' ').toStdString(),
                Encode(t.edited, f.encoding, f.bom).toHex(' ').toStdString());
    }
  }
  // UTF-16 without a mark is written again without one.
  for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
    // Plain ASCII has a zero in one byte of each pair, second in LE and first in BE, which is what
    // can tell the order when there is no mark.
    const QByteArray file = Encode(u"line one\nline two\n"_s, encoding, false);
    const platform::RecognisedDocument doc = platform::RecogniseDocument(file);
    EXPECT_EQ(platform::EncodeDocument(InEditor(doc.text), doc.form), file);
    EXPECT_EQ(platform::EncodeDocument(InEditor(doc.text) + "x", doc.form),
              Encode(u"line one\nline two\nx"_s, encoding, false));
  }
  // A file that is only its mark keeps it, typed in or not.
  for (const QByteArray& mark :
       {QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"), QByteArray("\xFE\xFF")}) {
    SCOPED_TRACE(mark.toHex(' ').toStdString());
    const platform::RecognisedDocument doc = platform::RecogniseDocument(mark);
    // The text is empty here, so the mark can come back only from the form; EncodeDocument must
    // write it even when there is nothing else to write.
    EXPECT_EQ(platform::EncodeDocument(InEditor(doc.text), doc.form).toHex(' '), mark.toHex(' '));
    EXPECT_TRUE(platform::EncodeDocument("a", doc.form).startsWith(mark));
  }
  // The editor's own form writes its bytes as they are; a file held byte by byte keeps LF.
  EXPECT_EQ(platform::EncodeDocument("\xE0\r\n", {}), QByteArray("\xE0\r\n"));
  // F0 9F is the start of a character cut short and must pass through untouched, while both CR LF
  // pairs turn back into LF. Without that, opening and saving such a file would add a CR to each
  // of its lines.
  EXPECT_EQ(
      platform::EncodeDocument("\xF0\x9F\r\na\r\n", {Encoding::Windows1255, false, Breaks::Lf}),
      QByteArray("\xF0\x9F\na\n"));
}

}  // namespace
