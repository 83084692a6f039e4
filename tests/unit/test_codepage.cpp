#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"

namespace {

TEST(CodePage, EveryByteHasItsOwnCharacterAndComesBack) {
  std::set<char16_t> seen;
  for (int b = 0; b < 256; ++b) {
    const char16_t c = codepage::ToUnicode(static_cast<unsigned char>(b));
    EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " shares its character";
    EXPECT_EQ(codepage::FromUnicode(c), b) << "byte " << b;
  }
}

TEST(CodePage, KnownCharacters) {
  struct Case {
    unsigned char byte;
    char16_t character;
  };
  const Case cases[] = {
      {'A', u'A'},       {0xE0, u'\u05D0'}, {0xFA, u'\u05EA'}, {0x80, u'\u20AC'}, {0x93, u'\u201C'},
      {0x96, u'\u2013'}, {0xA0, u'\u00A0'}, {0xA4, u'\u20AA'}, {0xAA, u'\u00D7'}, {0xBA, u'\u00F7'},
      {0xC0, u'\u05B0'}, {0xD4, u'\u05F0'}, {0xFD, u'\u200E'}, {0xFE, u'\u200F'},
  };
  for (const Case& c : cases) EXPECT_EQ(codepage::ToUnicode(c.byte), c.character) << int(c.byte);
}

TEST(CodePage, UndefinedBytesAndNulUsePrivateCodePoints) {
  for (const unsigned char b :
       {0x00, 0x81, 0x8A, 0x8C, 0x90, 0x9A, 0x9C, 0x9F, 0xD9, 0xDF, 0xFB, 0xFC, 0xFF})
    EXPECT_EQ(codepage::ToUnicode(b), char16_t(codepage::kPrivateBase + b)) << int(b);
}

TEST(CodePage, CharactersWithoutAByteBecomeQuestionMarks) {
  EXPECT_EQ(codepage::FromUnicode(u'\u0410'), -1);  // Cyrillic A
  EXPECT_EQ(codepage::FromUnicode(u'\u00E9'), -1);  // e acute is not in Windows-1255
  EXPECT_EQ(codepage::EncodeText(u"a\u0410\u05D0"), std::string("a?\xE0"));
}

TEST(DocumentFormat, LineBreaksBecomeUniformOnReading) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  const Case cases[] = {
      {"", u""},
      {"a\r\nb", u"a\nb"},
      {"a\nb\n", u"a\nb\n"},
      {"a\rb", u"a\nb"},
      {"a\n\rb", u"a\n\nb"},  // LF CR is two line breaks
      {"a\r\r\nb", u"a\n\nb"},
      {"\r", u"\n"},
      {"x\r\n\r\n", u"x\n\n"},
      {std::string("a\0b", 3), std::u16string(u"a") + char16_t(codepage::kPrivateBase) + u"b"},
  };
  for (const Case& c : cases) EXPECT_EQ(codepage::DecodeText(c.in), c.out) << c.in;
}

TEST(DocumentFormat, WritingGivesCrLfAndTheBytesAsHeld) {
  EXPECT_EQ(codepage::EncodeText(u"a\nb"), "a\r\nb");
  EXPECT_EQ(codepage::EncodeText(u"a\u2029b\u2029"), "a\r\nb\r\n");
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') all += static_cast<char>(b);
  EXPECT_EQ(codepage::EncodeText(codepage::DecodeText(all)), all);
}

// HeldUtf8 over `stretches` in `parts` parts, each sized and then written into exactly the room
// it asked for, the last part first: a part writing past its room spoils the next one, or the
// guard bytes after the last.
std::string ThroughHeldUtf8(const std::vector<std::string_view>& stretches, size_t parts) {
  const codepage::HeldUtf8 utf8(stretches, parts);
  std::vector<size_t> starts = {0};
  for (size_t part = 0; part < utf8.Parts(); ++part)
    starts.push_back(starts.back() + utf8.Size(part));
  const std::string guard = "GUARD";
  std::string out(starts.back(), '\0');
  out += guard;
  for (size_t part = utf8.Parts(); part-- > 0;) {
    const size_t size = starts[part + 1] - starts[part];
    if (utf8.Write(part, out.data() + starts[part], size) != out.data() + starts[part] + size)
      return "part " + std::to_string(part) + " missized";
  }
  if (!out.ends_with(guard)) return "written past the end";
  out.resize(starts.back());
  return out;
}

TEST(DocumentFormat, HeldBytesGiveTheUtf8OfTheirCharactersWhereverTheyAreCut) {
  const std::string heldCr = "\xEF\x9C\x8D";  // U+F70D, a CR held as a character
  struct Case {
    std::string held, utf8;
  };
  const Case cases[] = {
      {"", ""},
      {"a\r\nb", "a\nb"},
      {"\r\n\r\n", "\n\n"},
      {"\r", heldCr},  // a CR alone at the end
      {"a\rb\r\r\nc\r", "a" + heldCr + "b" + heldCr + "\nc" + heldCr},
      // Hebrew letters (two bytes each), the sheqel sign and a quotation mark (three)
      {"\xF9\xEC\xE5\xED\r\n\xA4\x93",
       "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n\xE2\x82\xAA\xE2\x80\x9C"},
      // NUL and undefined bytes: private code points
      {std::string("\0\x81\xFF", 3), "\xEF\x9C\x80\xEF\x9E\x81\xEF\x9F\xBF"},
  };
  for (const Case& c : cases) {
    const std::string_view v(c.held);
    // Whole, cut in two at every place (between a CR and its LF too), and byte by byte.
    std::vector<std::vector<std::string_view>> cuts = {{v}};
    for (size_t cut = 0; cut <= v.size(); ++cut) cuts.push_back({v.substr(0, cut), v.substr(cut)});
    cuts.emplace_back();
    for (size_t i = 0; i < v.size(); ++i) cuts.back().push_back(v.substr(i, 1));
    for (const auto& stretches : cuts)
      for (const size_t parts : {1, 2, 3, 7})
        ASSERT_EQ(ThroughHeldUtf8(stretches, parts), c.utf8)
            << c.held << " in " << stretches.size() << " stretches, " << parts << " parts";
  }
}

}  // namespace
