#include <gtest/gtest.h>

#include <set>
#include <string>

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

}  // namespace
