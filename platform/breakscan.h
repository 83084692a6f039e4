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

}  // namespace breakscan
