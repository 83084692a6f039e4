/*
 * Searches bytes for a pattern and works out what replacing all its matches does. FindInBuffer
 * sets up a SearchState and tries candidate positions in one direction, with SkipToWordStart
 * choosing them for whole words. Replacements yields the ranges of a Replace all one by one, using
 * its own byte filter for plain searches and FindInBuffer for whole words. ReplaceAllInBuffer and
 * CountReplaceAll both consume that sequence, so their ranges and counts agree. Case is handled by
 * 256-entry tables: the pattern is folded once, the text byte by byte as it is compared.
 */
#include "find/km_find.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>

#include "hebrew/km_cnvrt.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace km_find {

using platform::frDown;
using platform::frMatchCase;
using platform::frWholeWord;

namespace {

using Table = std::array<unsigned char, 256>;

constexpr Table MakeFold(bool upper) {
  Table t{};
  for (int c = 0; c < 256; ++c)
    t[c] = static_cast<unsigned char>(upper && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return t;
}

// The case fold of the document's code page changes only 'a'..'z'.
constexpr Table kIdentity = MakeFold(false);
// 'k' (0x6B) maps to 'K' (0x4B); digits, signs and bytes from 0x80 up map to themselves.
constexpr Table kUpper = MakeFold(true);

// The byte at `i`; the end of the text reads as the terminating 0 of a C string.
unsigned char ByteAt(std::string_view text, std::ptrdiff_t i) {
  // Only the upper end is tested, so `i` must not be negative.
  return i < static_cast<std::ptrdiff_t>(text.size()) ? static_cast<unsigned char>(text[i]) : 0;
}

bool IsBreak(std::string_view text, std::ptrdiff_t i) {
  return km_cnvrt::WordBreakSet.Contains(ByteAt(text, i));
}

// `folded` (already through `fold`) at `at`, the text going through `fold`. The caller makes
// sure that the whole pattern lies inside the text.
bool MatchesAt(const unsigned char* text, const std::string& folded, const Table& fold) {
  for (std::size_t i = 0; i < folded.size(); ++i)
    if (fold[text[i]] != static_cast<unsigned char>(folded[i])) return false;
  return true;
}

}  // namespace

bool SkipToWordStart(std::string_view text, SearchState& s) {
  // Position and count change together. Downward their sum stays at the last candidate; upward
  // FindInBuffer starts them equal, so the position cannot fall below 0.
  auto move = [&s] {
    s.position += s.step;
    --s.remaining;
  };
  if (s.step > 0) {
    while (s.remaining > 0 && !IsBreak(text, s.position)) move();  // leave the word
    while (s.remaining > 0 && IsBreak(text, s.position)) move();   // cross the gap
    return true;
  }
  // Without this exit the correction below would move the position from 0 to 1 and the count with
  // it, and FindInBuffer would step back to 0 and come here again without end.
  if (s.remaining == 0 && IsBreak(text, s.position)) return false;
  while (s.remaining > 0 && IsBreak(text, s.position)) move();   // the gap, backwards
  while (s.remaining > 0 && !IsBreak(text, s.position)) move();  // the word, backwards
  // The backward walk stops on the break before the word, one byte too far. In "ab cd" from
  // position 4 it stops at 2 and is put back to 3, the 'c'. A word that begins the text stops the
  // walk at 0 and needs no correction.
  if (IsBreak(text, s.position)) {
    ++s.position;
    ++s.remaining;
  }
  return true;
}

std::ptrdiff_t FindInBuffer(std::string_view text, std::ptrdiff_t selStart,
                            std::ptrdiff_t selLength, std::string_view pattern,
                            TFindOptions options) {
  const auto length = static_cast<std::ptrdiff_t>(text.size());
  const auto patternLength = static_cast<std::ptrdiff_t>(pattern.size());
  if (length <= 0) return kNotFound;
  SearchState s;
  if (options & frDown) {
    s.step = 1;
    s.position = selStart + selLength;
    // With 10 bytes of text, a selection ending at 4 and a pattern of 3, this is 3: the candidates
    // are 4 to 7, and a match at 7 ends exactly at the end of the text.
    s.remaining = length - s.position - patternLength;
    if (s.remaining < 0) return kNotFound;
  } else {
    // A selection cannot start beyond the text: so no candidate reaches past its end.
    s.step = -1;
    s.position = std::min(selStart, length) - patternLength;
    s.remaining = s.position;
  }
  // Upward the position is negative when the text before the selection is shorter than the
  // pattern.
  if (s.position < 0 || s.position > length) return kNotFound;

  const Table& fold = (options & frMatchCase) ? kIdentity : kUpper;
  std::string folded(pattern);
  for (char& c : folded) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());

  // An empty pattern has no first byte to test, so it takes the general loop below.
  if (!(options & frWholeWord) && patternLength > 0) {
    // Every candidate in turn, the first byte tested before the rest.
    const auto first = static_cast<unsigned char>(folded[0]);
    if (s.step > 0) {
      // `last` plus the pattern's length is the text's length, which keeps MatchesAt inside the
      // text.
      for (std::ptrdiff_t p = s.position, last = s.position + s.remaining; p <= last; ++p)
        if (fold[bytes[p]] == first && MatchesAt(bytes + p, folded, fold)) return p;
    } else {
      for (std::ptrdiff_t p = s.position; p >= 0; --p)
        if (fold[bytes[p]] == first && MatchesAt(bytes + p, folded, fold)) return p;
    }
    return kNotFound;
  }

  const bool wholeWord = options & frWholeWord;
  for (;;) {
    if (wholeWord && !SkipToWordStart(text, s)) return kNotFound;
    if (MatchesAt(bytes + s.position, folded, fold) &&
        (!wholeWord || s.remaining == 0 || IsBreak(text, s.position + patternLength)))
      return s.position;
    // Stepping off a word start that did not match lets the next skip go on to another word
    // instead of finding this one again.
    s.position += s.step;
    if (--s.remaining < 0) return kNotFound;
  }
}

bool SameText(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many bytes from `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return kUpper[static_cast<unsigned char>(x)] == kUpper[static_cast<unsigned char>(y)];
         });
}

Replacements::Replacements(std::string_view text, std::ptrdiff_t selStart, std::ptrdiff_t selLength,
                           std::string_view pattern, TFindOptions options)
    : text_(text), pattern_(pattern), options_(options | frDown) {  // always downward
  const auto length = static_cast<std::ptrdiff_t>(text.size());
  // Clamped because substr throws for a start beyond the text; the length is then limited to what
  // follows the start.
  selStart = std::clamp<std::ptrdiff_t>(selStart, 0, length);
  selLength = std::clamp<std::ptrdiff_t>(selLength, 0, length - selStart);
  // SameText knows no options, so a selected "CAT" counts as the pattern "cat" even with
  // frMatchCase.
  if (SameText(text.substr(selStart, selLength), pattern)) selection_ = selStart;
  from_ = pattern.empty() ? length + 1 : selStart + selLength;
  const Table& fold = (options & frMatchCase) ? kIdentity : kUpper;
  // The tables are static, so the pointer stays valid for the life of the object.
  fold_ = &fold;
  folded_.assign(pattern);
  for (char& c : folded_) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
  if (pattern.empty()) return;
  // The fold changes only 'a'..'z': where it applies, a letter (folded to 'A'..'Z') is tested
  // with its case bit set, which no other byte matches.
  const bool anyCase = !(options & frMatchCase);
  auto bits = [anyCase](char c) -> unsigned char {
    return anyCase && c >= 'A' && c <= 'Z' ? 0x20 : 0;
  };
  firstBits_ = bits(folded_.front());
  lastBits_ = bits(folded_.back());
  // For a pattern starting with 'k' the folded byte 0x4B becomes 0x6B; in the text both 'K' (0x4B)
  // and 'k' (0x6B) give 0x6B once the bit is set. With no bit to set, the byte is compared as it
  // is.
  first_ = static_cast<unsigned char>(folded_.front()) | firstBits_;
  last_ = static_cast<unsigned char>(folded_.back()) | lastBits_;
}

std::ptrdiff_t Replacements::Candidate(std::ptrdiff_t p) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
  const auto lastOffset = static_cast<std::ptrdiff_t>(pattern_.size()) - 1;
  // The last position at which the whole pattern still fits: 96 for 100 bytes of text and a
  // pattern of 4.
  const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(text_.size()) - lastOffset - 1;
#if defined(__SSE2__)
  // Sixteen positions at a time, their first and their last bytes tested together.
  const __m128i first = _mm_set1_epi8(static_cast<char>(first_));
  const __m128i firstBits = _mm_set1_epi8(static_cast<char>(firstBits_));
  const __m128i lastByte = _mm_set1_epi8(static_cast<char>(last_));
  const __m128i lastBits = _mm_set1_epi8(static_cast<char>(lastBits_));
  // The bound keeps the second load inside the text too. With the last position 96 and an offset
  // of 3, `p` goes up to 81 and that load reads bytes 84 to 99. The plain loop below takes the
  // positions left over.
  for (; p + 15 <= last; p += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p));
    const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p + lastOffset));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstBits), first),
                                       _mm_cmpeq_epi8(_mm_or_si128(z, lastBits), lastByte));
    // Bit n of the mask stands for position p + n, so the lowest set bit is the earliest
    // candidate: a mask of 8 gives p + 3.
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(both)))
      return p + std::countr_zero(mask);
  }
#endif
  for (; p <= last; ++p)
    if ((bytes[p] | firstBits_) == first_ && (bytes[p + lastOffset] | lastBits_) == last_) return p;
  return last + 1;
}

std::ptrdiff_t Replacements::Next() {
  // The selection is given once and then cleared; the constructor has already put from_ at its
  // end.
  if (selection_ != kNotFound) return std::exchange(selection_, kNotFound);
  const auto length = static_cast<std::ptrdiff_t>(text_.size());
  const auto patternLength = static_cast<std::ptrdiff_t>(pattern_.size());
  // Also ends every call after a failed search, which leaves from_ at length + 1, and keeps the
  // substr below from throwing.
  if (from_ > length - patternLength) return kNotFound;
  if (!(options_ & frWholeWord)) {
    // FindInBuffer's downward scan, from one byte that may start a match to the next.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
    for (std::ptrdiff_t p = Candidate(from_), last = length - patternLength; p <= last;
         p = Candidate(p + 1)) {
      if (MatchesAt(bytes + p, folded_, *fold_)) {
        // Going on after the match keeps the ranges apart: "aa" in "aaa" is found at 0 only, since
        // from_ becomes 2 and the last possible start is 1.
        from_ = p + patternLength;
        return p;
      }
    }
    from_ = length + 1;
    return kNotFound;
  }
  // The rest of the text is searched as a text of its own, so `k` counts from from_. With from_
  // 10, k 4 and a pattern of 3, from_ becomes 17 and the range starts at 14.
  const std::ptrdiff_t k = FindInBuffer(text_.substr(from_), 0, 0, pattern_, options_);
  if (k == kNotFound) {
    from_ = length + 1;
    return kNotFound;
  }
  from_ += k + patternLength;
  return from_ - patternLength;
}

namespace {

// Calls `replace(at, length)` for each of the Replacements.
template <typename Replace>
void ForEachReplacement(std::string_view text, std::ptrdiff_t selStart, std::ptrdiff_t selLength,
                        std::string_view pattern, TFindOptions options, Replace replace) {
  Replacements replacements(text, selStart, selLength, pattern, options);
  const auto patternLength = static_cast<std::ptrdiff_t>(pattern.size());
  for (std::ptrdiff_t at; (at = replacements.Next()) != kNotFound;) replace(at, patternLength);
}

}  // namespace

ReplaceAllResult ReplaceAllInBuffer(std::string_view text, std::ptrdiff_t selStart,
                                    std::ptrdiff_t selLength, std::string_view pattern,
                                    std::string_view replacement, TFindOptions options) {
  ReplaceAllResult r;
  std::ptrdiff_t copied = 0;  // the original text is accounted for up to here
  ForEachReplacement(text, selStart, selLength, pattern, options,
                     [&](std::ptrdiff_t at, std::ptrdiff_t count) {
                       // Text before the first range is left out, as it lies outside [begin, end).
                       // Replacing "-" by "+" in "a-b-c" gives begin 1, end 4 and the text "+b+".
                       if (r.count++ == 0)
                         r.begin = at;
                       else
                         r.text.append(text.substr(copied, at - copied));
                       r.text.append(replacement);
                       copied = at + count;
                     });
  r.end = r.count ? copied : 0;
  return r;
}

ReplaceAllCount CountReplaceAll(std::string_view text, std::ptrdiff_t selStart,
                                std::ptrdiff_t selLength, std::string_view pattern,
                                std::size_t replacementLength, TFindOptions options) {
  ReplaceAllCount c;
  std::ptrdiff_t removed = 0;
  ForEachReplacement(text, selStart, selLength, pattern, options,
                     [&](std::ptrdiff_t at, std::ptrdiff_t count) {
                       if (c.count++ == 0) c.begin = at;
                       c.end = at + count;
                       removed += count;
                     });
  // What stays of the text, and the replacements, counted so that no product wraps.
  constexpr auto kMax = std::numeric_limits<std::ptrdiff_t>::max();
  // The ranges do not overlap, so `removed` is at most the text's size and this is never negative.
  const std::ptrdiff_t kept = static_cast<std::ptrdiff_t>(text.size()) - removed;
  const auto room = static_cast<std::size_t>(kMax - kept);
  // Dividing the room avoids a product that could wrap. With 3 bytes kept and 2 replacements of 4
  // bytes the length is 11; a result that does not fit is reported as kMax.
  const bool fits = replacementLength == 0 || c.count <= room / replacementLength;
  c.length = fits ? kept + static_cast<std::ptrdiff_t>(c.count * replacementLength) : kMax;
  return c;
}

}  // namespace km_find
