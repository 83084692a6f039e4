#include "util/km_util_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KmUtilText, WordRunLength) {
  struct Case {
    std::string text;
    std::size_t run;
  };
  const Case cases[] = {
      {"", 0},
      {"abc def", 3},
      {" def", 1},
      {"   \r\n\r\n  x", 9},  // gaps run over line breaks
      {"c", 1},
      {"A1z9 ", 4},
      {"\xE0\xFA\xE5 x", 3},  // Hebrew letters are word characters
      {"\xDF\xFB.", 3},       // the bytes around them are not
      {"ab\r\ncd", 2},
      {"\r\nab", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(km_util::WordRunLength(c.text), c.run) << c.text;
}

TEST(KmUtilText, WithoutTimeZone) {
  struct Case {
    const char* format;
    const char* expected;
  };
  const Case cases[] = {
      {"HH:mm:ss t", "HH:mm:ss"},
      {"h:mm:ss AP t", "h:mm:ss AP"},
      {"t HH:mm:ss", "HH:mm:ss"},
      {"HH:mm:ss tttt", "HH:mm:ss"},
      {"HH:mm:ss", "HH:mm:ss"},
      {"HH 'at' mm 't' ss t", "HH 'at' mm 't' ss"},  // quoted letters are literal text
      {"H:mm:ss (t)", "H:mm:ss ()"},
  };
  for (const Case& c : cases) EXPECT_EQ(km_util::WithoutTimeZone(c.format), c.expected);
}

// Widths of a face that kerns "AV" together by 3 and draws 'm' 12 wide, every other byte 7.
struct KerningFace {
  std::array<int, 256> advance{};
  int measured = 0;
  KerningFace() {
    advance.fill(7);
    advance['m'] = 12;
  }
  int Exact(std::string_view line) {
    ++measured;
    double w = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      w += advance[static_cast<unsigned char>(line[i])];
      if (i > 0 && line[i - 1] == 'A' && line[i] == 'V') w -= 3;
    }
    return static_cast<int>(w);
  }
  // Lines end at CR and at LF.
  int Widest(const std::string& text, int atLeast) {
    const std::string_view view(text);
    return km_util::WidestLineOf(
        view, [](char c) { return c == '\r' || c == '\n'; },
        [this](char c) { return advance[static_cast<unsigned char>(c)] * km_util::kSubpixels; },
        atLeast,
        [&](std::size_t start, std::size_t length) { return Exact(view.substr(start, length)); });
  }
};

TEST(KmUtilText, WidestLineIsTheWidestExactMeasure) {
  struct Case {
    std::string text;
    int atLeast, widest;
  };
  const Case cases[] = {
      {"", 10, 10},
      {"abc", 10, 21},
      {"abc\r\nabcd\r\nab", 0, 28},
      {"AVAVAV\r\nxxxxx", 0, 35},  // the longer bound kerns below the other line
      {"mm\nabc\rxy", 0, 24},      // lone LF and CR end lines too
      {"abcd\r\n", 100, 100},      // nothing beats the client width
      {"\r\n\r\n", 0, 0},
  };
  for (const Case& c : cases) {
    KerningFace face;
    EXPECT_EQ(face.Widest(c.text, c.atLeast), c.widest) << c.text;
  }
}

TEST(KmUtilText, WidestLineMeasuresOnlyLinesThatCanWin) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "same width line\r\n";
  text += "the one longest line of them all\r\n";
  KerningFace face;
  EXPECT_EQ(face.Widest(text, 50), 31 * 7 + 12);
  EXPECT_EQ(face.measured, 1);

  KerningFace narrow;
  EXPECT_EQ(narrow.Widest(text, 1000), 1000);
  EXPECT_EQ(narrow.measured, 0);
}

}  // namespace
