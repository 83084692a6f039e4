// The line-break rule: the lines of a text and how each ended.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lines.h"

namespace {

using lines::Break;
using lines::Rule;

// Each line as its text and a mark for its break: "|" CR LF, "<" CR, "/" LF, nothing at the end.
template <typename Char>
std::string Shown(std::basic_string_view<Char> text, Rule rule) {
  std::string out;
  for (const auto& line : lines::BasicSplit<Char>(text, rule)) {
    out += '[';
    for (const Char c : line.text) out += c == Char('\r') ? 'r' : static_cast<char>(c);
    out += ']';
    out += line.ending == Break::CrLf ? "|"
           : line.ending == Break::Cr ? "<"
           : line.ending == Break::Lf ? "/"
                                      : "";
  }
  return out;
}

TEST(Lines, SplitTable) {
  struct Case {
    std::string_view text;
    Rule rule;
    std::string lines;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"", Rule::Any, ""},
      {"a", Rule::Any, "[a]"},
      {"a\r\n", Rule::Any, "[a]|"},  // a final break ends the last line
      {"a\r\nb", Rule::Any, "[a]|[b]"},
      {"a\rb", Rule::Any, "[a]<[b]"},
      {"a\nb\n", Rule::Any, "[a]/[b]/"},
      {"\r\n\r\n", Rule::Any, "[]|[]|"},
      {"\n\r", Rule::Any, "[]/[]<"},
      {"\r", Rule::Any, "[]<"},
      {"a\r\r\nb", Rule::Any, "[a]<[]|[b]"},
      {"a\n\r\nb", Rule::Any, "[a]/[]|[b]"},
      {"a\r\n\n\r", Rule::Any, "[a]|[]/[]<"},
      {"x\0y\r\n"sv, Rule::Any, std::string("[x\0y]|", 6)},
      // Breaks at and across the eight-byte steps of the search.
      {"12345678\r\n", Rule::Any, "[12345678]|"},
      {"1234567\r\n9", Rule::Any, "[1234567]|[9]"},
      {"0123456789abcdef\n0123456789abcdef\r", Rule::Any, "[0123456789abcdef]/[0123456789abcdef]<"},
      {"", Rule::LfOnly, ""},
      {"a\r\nb", Rule::LfOnly, "[ar]/[b]"},
      {"a\rb", Rule::LfOnly, "[arb]"},
      {"\r", Rule::LfOnly, "[r]"},
      {"\n\n", Rule::LfOnly, "[]/[]/"},
      {"a\r\r\n\rb\n", Rule::LfOnly, "[arr]/[rb]/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Shown(c.text, c.rule), c.lines) << "rule " << int(c.rule) << " text " << c.text;
  // Characters as well as bytes.
  EXPECT_EQ(Shown(std::u16string_view(u"a\r\nb\rc\nd"), Rule::Any), "[a]|[b]<[c]/[d]");
  EXPECT_EQ(Shown(std::u16string_view(u"a\r\nb"), Rule::LfOnly), "[ar]/[b]");
}

// On texts dense with breaks of every kind: the lines and their breaks give the text back, no
// line holds a break, a lone CR is not followed by LF, and Next() is where the next line begins.
TEST(Lines, LinesAndBreaksGiveTheTextBack) {
  std::mt19937 rng(1255);
  static constexpr char kPicks[] = {'\r', '\n', 'a', 'b', '\xE0'};
  for (int round = 0; round < 2000; ++round) {
    std::string text(rng() % 40, ' ');
    for (char& c : text) c = kPicks[rng() % sizeof kPicks];
    for (const Rule rule : {Rule::Any, Rule::LfOnly}) {
      SCOPED_TRACE(testing::Message()
                   << "rule " << int(rule) << " text " << testing::PrintToString(text));
      std::string back;
      std::size_t next = 0;
      for (const lines::Line& line : lines::Split(text, rule)) {
        ASSERT_EQ(static_cast<std::size_t>(line.text.data() - text.data()), next);
        EXPECT_EQ(line.text.find('\n'), std::string_view::npos);
        if (rule == Rule::Any) {
          EXPECT_EQ(line.text.find('\r'), std::string_view::npos);
        }
        back += line.text;
        switch (line.ending) {
          case Break::CrLf:
            back += "\r\n";
            break;
          case Break::Cr:
            back += '\r';
            EXPECT_EQ(rule, Rule::Any);
            EXPECT_NE(text[line.Next(text)], '\n') << "a CR before LF is CR LF";
            break;
          case Break::Lf:
            back += '\n';
            break;
          case Break::None:
            EXPECT_EQ(line.Next(text), text.size()) << "only the last line runs to the end";
            break;
        }
        next = line.Next(text);
      }
      EXPECT_EQ(back, text);
    }
  }
}

}  // namespace
