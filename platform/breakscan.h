#pragma once
// Line breaks in held text (every break CR LF, so one LF byte each), counted and found sixteen
// bytes at a time where the processor allows.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace breakscan {

// LF bytes in [p, p + n).
std::int64_t CountBreaks(const char* p, std::size_t n);

// The index of the k-th LF (k >= 1) in [p, p + n); n when there are fewer.
std::size_t NthBreak(const char* p, std::size_t n, std::int64_t k);

// The LF bytes of `bytes`, or -1 when one of them does not follow a CR (`afterCr`: the byte
// before `bytes` is a CR).
std::int64_t HeldBreaks(std::string_view bytes, bool afterCr = false);

// The line-break bytes of any text: CR bytes, LF bytes, and CR LF pairs among them. A break is a
// CR LF pair, a lone CR or a lone LF, so there are cr + lf - crlf of them.
struct Tally {
  std::int64_t cr = 0;
  std::int64_t lf = 0;
  std::int64_t crlf = 0;
  bool operator==(const Tally&) const = default;
};
Tally TallyBreaks(std::string_view bytes);

}  // namespace breakscan
