#include "util/km_util_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <random>
#include <span>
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
  // In `parts` parts at once (the advance functions only read), or in one here.
  int Widest(const std::string& text, int atLeast, int enough = std::numeric_limits<int>::max(),
             std::size_t parts = 0) {
    const std::string_view view(text);
    auto alone = [this](char c) {
      return advance[static_cast<unsigned char>(c)] * km_util::kSubpixels;
    };
    const auto measure = [&](std::size_t start, std::size_t length) {
      return Exact(view.substr(start, length));
    };
    if (parts == 0) return km_util::WidestLineOf(view, alone, atLeast, enough, measure);
    std::vector<decltype(alone)> advances(parts, alone);
    return km_util::WidestLineOfInParts(view, std::span(advances), atLeast, enough, measure);
  }
  // Every line measured: lines end at CR and at LF.
  int EveryLineMeasured(const std::string& text, int atLeast) {
    int widest = atLeast;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
      if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
        widest = std::max(widest, Exact(std::string_view(text).substr(start, i - start)));
        start = i + 1;
      }
    return widest;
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
      {"\r\n\r\n", -5, 0},  // an empty line beats a width below nothing
      // Runs of breaks, passed over eight bytes at a time, up to and across a line.
      {std::string(13, '\n') + "mm" + std::string(9, '\r') + "abc", 0, 24},
      {"\r\n\r\n\r\n\r\nabcde\r\n\r\n\r\nx\r\n\r\n\r\n\r\n\r\n", 0, 35},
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

// Past a width that is enough, no other line is measured: the widest bound's line, which kerns
// below the next, stands for both.
TEST(KmUtilText, WidestLineStopsAtAWidthThatIsEnough) {
  const std::string text = "AVAVAVAVAVAVAVAV\r\nxxxxxxxxxxxxxxx\r\n";
  struct Case {
    int enough, widest, measured;
  };
  const Case cases[] = {
      {200, 7 * 15, 2},  // not reached: both measured, the unkerned line is the widest
      {80, 16 * 7 - 8 * 3, 1},
  };
  for (const Case& c : cases) {
    KerningFace face;
    EXPECT_EQ(face.Widest(text, 0, c.enough), c.widest) << c.enough;
    EXPECT_EQ(face.measured, c.measured) << c.enough;
  }
}

// A hundred thousand lines that all beat the width asked for: few are measured, and the widest
// is the one that measuring every line finds. Early on, a line of the widest bound kerns below
// a line of plain letters, which beats it.
TEST(KmUtilText, WidestLineOfManyCandidatesMeasuresFew) {
  std::mt19937 random(1255);
  std::string text;
  for (int i = 0; i < 100000; ++i) {
    if (i == 1000) {
      for (int p = 0; p < 40; ++p) text += "AV";       // bound 560, drawn 440
      text += "\r\n" + std::string(70, 'x') + "\r\n";  // 490
    }
    const int pairs = std::uniform_int_distribution<int>(3, 12)(random);
    for (int p = 0; p < pairs; ++p) text += random() % 3 == 0 ? "AV" : "xx";
    text += "\r\n";
  }
  KerningFace face, every;
  const int widest = face.Widest(text, 10);
  EXPECT_LT(face.measured, 100);
  EXPECT_EQ(widest, every.EveryLineMeasured(text, 10));
  EXPECT_EQ(widest, 490);
  // In parts: two that each find fewer than many but together more, and five after the text
  // doubled, each of which finds many and goes on where it stopped.
  for (const std::size_t parts : {2, 5}) {
    if (parts == 5) text += text;
    KerningFace inParts;
    EXPECT_EQ(inParts.Widest(text, 10, std::numeric_limits<int>::max(), parts), 490) << parts;
    EXPECT_LT(inParts.measured, 100) << parts;
  }
}

// Texts of letters, blanks and every kind of break in runs of any length: the widest line is the
// one that measuring every line finds.
TEST(KmUtilText, WidestLineAgreesWithMeasuringEveryLine) {
  std::mt19937 random(862);
  const std::string pieces[] = {"\r\n", "\r", "\n", "a", "m", "AV", " ", "\r\n\r\n\r\n\r\n"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 60)(random);
    for (int i = 0; i < length; ++i)
      text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
    const int atLeast = std::uniform_int_distribution<int>(-1, 40)(random);
    KerningFace face;
    const int every = face.EveryLineMeasured(text, atLeast);
    EXPECT_EQ(face.Widest(text, atLeast), every)
        << testing::PrintToString(text) << " from " << atLeast;
    // Cut into parts, some empty, some cut inside runs of breaks.
    const std::size_t parts = std::uniform_int_distribution<std::size_t>(1, 9)(random);
    EXPECT_EQ(face.Widest(text, atLeast, std::numeric_limits<int>::max(), parts), every)
        << testing::PrintToString(text) << " from " << atLeast << " in " << parts;
  }
}

}  // namespace
