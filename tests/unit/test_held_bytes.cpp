/*
 * Checks the held form of a text, in which line breaks are CR LF, against a hand-written table
 * and, for random bytes, against decoding the input and encoding it again. HeldSize sizes the
 * buffer, HeldBytes fills it, and DecodeHeld must return the same characters that decoding the
 * input gave. With lfBreaksOnly set, only LF is a break and a CR passes through as a character.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/codepage.h"

namespace {

// What the editor's bytes must be: the document read and written back.
std::string ReadAndWritten(const std::string& in, bool lfBreaksOnly) {
  // The buffer allows one character per input byte; the count the decoder returns then cuts it to
  // what was written.
  std::u16string chars(in.size(), u'\0');
  chars.resize(lfBreaksOnly ? codepage::DecodeLfText(in, chars.data())
                            : codepage::DecodeText(in, chars.data()));
  return codepage::EncodeText(chars);
}

std::string Held(const std::string& in, bool lfBreaksOnly) {
  // The size has to be known first, since HeldBytes writes through a bare pointer.
  std::string out(codepage::HeldSize(in, lfBreaksOnly), '\0');
  out.resize(codepage::HeldBytes(in, lfBreaksOnly, out.data()));
  return out;
}

TEST(HeldBytes, LineBreaksBecomeCrLf) {
  struct Case {
    std::string in;
    bool lfBreaksOnly;
    std::string held;
  };
  const Case cases[] = {
      {"", false, ""},
      {"a\r\nb", false, "a\r\nb"},
      {"a\nb\rc\n\rd", false, "a\r\nb\r\nc\r\n\r\nd"},
      {"\r", false, "\r\n"},
      {"\n", false, "\r\n"},
      {"\r\r\n\n", false, "\r\n\r\n\r\n"},
      {"a\r\nb", true, "a\r\r\nb"},  // the CR is a character
      {"\r\r", true, "\r\r"},
      {"\n\n", true, "\r\n\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Held(c.in, c.lfBreaksOnly), c.held) << c.in << " lf " << c.lfBreaksOnly;
    EXPECT_EQ(codepage::HeldSize(c.in, c.lfBreaksOnly), c.held.size()) << c.in;
  }
}

TEST(HeldBytes, MatchReadingAndWritingForAnyBytesAndReadBack) {
  std::mt19937 random(1255);
  // Mostly line-break bytes, so that every pairing of CR and LF comes up, and every other value.
  std::uniform_int_distribution<int> kind(0, 3), byte(0, 255);
  for (int round = 0; round < 2000; ++round) {
    std::string in(static_cast<size_t>(byte(random) % 40), '\0');
    for (char& b : in) {
      const int k = kind(random);
      b = static_cast<char>(k == 0 ? '\r' : k == 1 ? '\n' : byte(random));
    }
    for (const bool lf : {false, true}) {
      const std::string expected = ReadAndWritten(in, lf);
      ASSERT_EQ(Held(in, lf), expected) << "round " << round << " lf " << lf;
      ASSERT_EQ(codepage::HeldSize(in, lf), expected.size());
      // Equal sizes must mean unchanged bytes, so HeldSize alone tells whether a text is already
      // in held form.
      ASSERT_EQ(codepage::HeldSize(in, lf) == in.size(), expected == in);
      // And back to the characters the document holds.
      std::u16string chars(in.size(), u'\0'), back(expected.size(), u'\0');
      chars.resize(lf ? codepage::DecodeLfText(in, chars.data())
                      : codepage::DecodeText(in, chars.data()));
      back.resize(codepage::DecodeHeld(expected, back.data()));
      ASSERT_TRUE(back == chars) << "round " << round << " lf " << lf;
    }
  }
}

}  // namespace
