#pragma once
// The line-break rule of the documents: a text's lines, found without allocating. Standard
// library only.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace lines {

// What ends a line.
enum class Rule : unsigned char {
  Any,     // CR LF, a lone CR or a lone LF: the documents' own rule
  LfOnly,  // LF alone; a CR is a character of its line
};

// How a line ended: None for a last line that runs to the end of the text.
enum class Break : unsigned char { None, CrLf, Cr, Lf };

template <typename Char>
struct BasicLine {
  std::basic_string_view<Char> text;  // without its line break
  Break ending = Break::None;

  // The characters of the break: 2 for CR LF, 0 for none.
  std::size_t BreakLength() const {
    return ending == Break::None ? 0 : ending == Break::CrLf ? 2 : 1;
  }
  // Where the next line begins, counted from `whole`, the text this line is of.
  std::size_t Next(std::basic_string_view<Char> whole) const {
    return static_cast<std::size_t>(text.data() - whole.data()) + text.size() + BreakLength();
  }
};

// The first character of [p, end) that is `a` or `b`, or end.
template <typename Char>
const Char* FindEither(const Char* p, const Char* end, Char a, Char b) {
  if constexpr (sizeof(Char) == 1) {
    // Eight bytes at a time: a byte equal to `a` or `b` is a zero byte of the word xor-ed with it.
    // The lowest flag marks the first such byte; flags above it may be false.
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    const std::uint64_t wa = kOnes * static_cast<unsigned char>(a);
    const std::uint64_t wb = kOnes * static_cast<unsigned char>(b);
    for (; end - p >= 8; p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      const std::uint64_t xa = w ^ wa, xb = w ^ wb;
      const std::uint64_t flags = ((xa - kOnes) & ~xa & kHighs) | ((xb - kOnes) & ~xb & kHighs);
      if (flags == 0) continue;
      if constexpr (std::endian::native == std::endian::little)
        return p + std::countr_zero(flags) / 8;
      else
        break;  // the bytewise loop finds it
    }
  }
  for (; p != end; ++p)
    if (*p == a || *p == b) return p;
  return end;
}

// The first character of [p, end) that is neither CR nor LF, or end.
template <typename Char>
const Char* PastBreaks(const Char* p, const Char* end) {
  if constexpr (sizeof(Char) == 1 && std::endian::native == std::endian::little) {
    // Eight bytes at a time: a byte is a break where the word xor-ed with CRs or with LFs has a
    // zero byte. The high bit of each byte of NonZero(v) says whether v's byte is not zero.
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    constexpr std::uint64_t kLows = ~kHighs;
    const auto nonZero = [](std::uint64_t v) { return (((v & kLows) + kLows) | v) & kHighs; };
    for (; end - p >= 8; p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      const std::uint64_t other = nonZero(w ^ (kOnes * '\r')) & nonZero(w ^ (kOnes * '\n'));
      if (other != 0) return p + std::countr_zero(other) / 8;
    }
  }
  while (p != end && (*p == Char('\r') || *p == Char('\n'))) ++p;
  return p;
}

// The lines of a text in order, as a range:
//   for (const lines::Line& line : lines::Split(text)) ...
// A final line break ends the last line (no empty line follows it), so an empty text has no
// lines and "a\r\n" has one. One pass over the text, bytes eight at a time.
template <typename Char>
class BasicSplit {
 public:
  using View = std::basic_string_view<Char>;
  using Line = BasicLine<Char>;

  class Iterator {
   public:
    using value_type = Line;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    const Line& operator*() const { return line_; }
    const Line* operator->() const { return &line_; }
    Iterator& operator++() {
      Advance();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      Advance();
      return before;
    }
    bool operator==(std::default_sentinel_t) const { return done_; }

   private:
    friend BasicSplit;
    Iterator(View text, Rule rule)
        : next_(text.data()), end_(text.data() + text.size()), rule_(rule) {
      Advance();
    }

    void Advance() {
      if (next_ == end_) {
        done_ = true;
        return;
      }
      const Char* const start = next_;
      const Char* at;
      Break ending;
      if (rule_ == Rule::Any) {
        at = FindEither(start, end_, Char('\r'), Char('\n'));
        ending = at == end_                              ? Break::None
                 : *at == Char('\n')                     ? Break::Lf
                 : at + 1 != end_ && at[1] == Char('\n') ? Break::CrLf
                                                         : Break::Cr;
      } else {
        at =
            std::char_traits<Char>::find(start, static_cast<std::size_t>(end_ - start), Char('\n'));
        if (!at) at = end_;
        ending = at == end_ ? Break::None : Break::Lf;
      }
      line_.text = View(start, static_cast<std::size_t>(at - start));
      line_.ending = ending;
      next_ = at + line_.BreakLength();
    }

    const Char* next_ = nullptr;  // where the line after line_ begins
    const Char* end_ = nullptr;
    Rule rule_ = Rule::Any;
    Line line_;
    bool done_ = false;
  };

  constexpr explicit BasicSplit(View text, Rule rule = Rule::Any) : text_(text), rule_(rule) {}
  Iterator begin() const { return Iterator(text_, rule_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  View text_;
  Rule rule_;
};

using Line = BasicLine<char>;
using Split = BasicSplit<char>;

}  // namespace lines
