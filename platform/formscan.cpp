#include "platform/formscan.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/onthreads.h"

namespace formscan {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The index of the first byte at or after `i` beyond ASCII, eight bytes at a time.
std::size_t SkipAscii(const unsigned char* p, std::size_t i, std::size_t n) {
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & kHighBits) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// The bytes of [p, p + n) that `flags(word)` marks, eight at a time: `flags` gives 1 in the low
// bit of each byte of the word it marks, 0 elsewhere, and never marks a zero byte. The marks are
// summed bytewise, the lanes added up before any can pass 255.
template <typename Flags>
std::size_t CountMarked(const unsigned char* p, std::size_t n, Flags flags) {
  std::size_t count = 0, i = 0;
  while (n - i >= 8) {
    std::uint64_t sums = 0;
    for (const std::size_t stop = i + std::min<std::size_t>((n - i) / 8, 255) * 8; i < stop;
         i += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      sums += flags(word);
    }
    const std::uint64_t pairs = (sums & 0x00FF00FF00FF00FFu) + ((sums >> 8) & 0x00FF00FF00FF00FFu);
    count += static_cast<std::size_t>((pairs * 0x0001000100010001u) >> 48);
  }
  // The last bytes, in a word of their own padded with zero bytes.
  if (i < n) {
    std::uint64_t word = 0;
    std::memcpy(&word, p + i, n - i);
    count += static_cast<std::size_t>((flags(word) * 0x0101010101010101u) >> 56);
  }
  return count;
}

// The bytes of [p, p + n) beyond ASCII.
std::size_t CountBeyondAscii(const unsigned char* p, std::size_t n) {
  return CountMarked(p, n, [](std::uint64_t word) { return (word & kHighBits) >> 7; });
}

}  // namespace

std::size_t Utf8SequenceAt(const unsigned char* p, std::size_t left, char32_t& c) {
  const unsigned char lead = p[0];
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (left < length || p[1] < low || p[1] > high) return 0;
  c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (k > 1 && (p[k] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[k] & 0x3F);
  }
  return length;
}

namespace {

// The survey of [p, p + n), starting where a character starts. `shared` and `total` (the bytes
// beyond ASCII of the whole, when known) are for the parts of one file surveyed side by side:
// each part adds its stray bytes to `shared` now and then, and every part stops once the stray
// bytes counted by all of them are too many. Alone, a survey counts the bytes beyond ASCII
// once it meets its first stray byte.
Utf8Survey SurveyPart(const unsigned char* p, std::size_t n, std::atomic<std::size_t>* shared,
                      std::size_t total) {
  Utf8Survey survey;
  std::size_t unshared = 0;  // stray bytes not yet added to `shared`
  for (std::size_t i = SkipAscii(p, 0, n); i < n; i = SkipAscii(p, i, n)) {
    char32_t c;
    if (const std::size_t length = Utf8SequenceAt(p + i, n - i, c)) {
      survey.nonAscii += length;
      survey.hebrew |= p[i] == 0xD7 && p[i + 1] >= 0x90 && p[i + 1] <= 0xAA;
      i += length;
      continue;
    }
    // From the first stray byte on, every byte beyond ASCII is known to be counted in the end.
    if (!shared && survey.stray == 0) total = survey.nonAscii + CountBeyondAscii(p + i, n - i);
    ++survey.nonAscii;
    if (survey.stray++ == 0) survey.firstStray = i;
    ++i;
    // Even were every byte left beyond ASCII valid, too many are stray.
    if (!shared) {
      if (20 * survey.stray > total) break;
    } else if (++unshared == 256) {
      if (20 * (shared->fetch_add(unshared) + unshared) > total) break;
      unshared = 0;
    }
  }
  if (shared) shared->fetch_add(unshared);
  return survey;
}

constexpr std::size_t kMaxParts = onthreads::kMostParts;
constexpr std::size_t kLeastPart = std::size_t{4} << 20;

}  // namespace

// A large file is surveyed in parts on several threads, each starting at a byte that is no
// continuation byte (a sequence of the file never spans two parts), its bytes beyond ASCII counted
// first. The first stray byte is the first part's that has one: a part stops only after one.
Utf8Survey SurveyUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const std::size_t wanted = onthreads::PartsFor(n, kLeastPart);
  std::array<std::size_t, kMaxParts + 1> at{};
  std::size_t count = 1;
  for (; count < wanted; ++count) {
    std::size_t start = std::max(at[count - 1] + 1, n / wanted * count);
    while (start < n && (p[start] & 0xC0) == 0x80) ++start;
    if (start >= n) break;
    at[count] = start;
  }
  at[count] = n;
  if (count == 1) return SurveyPart(p, n, nullptr, 0);

  std::array<std::size_t, kMaxParts> beyond{};
  std::array<Utf8Survey, kMaxParts> parts;
  std::atomic<std::size_t> shared{0};
  std::size_t total = 0;
  onthreads::Run(
      count, [&](std::size_t k) { beyond[k] = CountBeyondAscii(p + at[k], at[k + 1] - at[k]); });
  for (std::size_t k = 0; k < count; ++k) total += beyond[k];
  onthreads::Run(count, [&](std::size_t k) {
    parts[k] = SurveyPart(p + at[k], at[k + 1] - at[k], &shared, total);
  });

  Utf8Survey survey;
  for (std::size_t k = 0; k < count; ++k) {
    survey.nonAscii += parts[k].nonAscii;
    survey.hebrew |= parts[k].hebrew;
    if (parts[k].stray > 0 && survey.stray == 0) survey.firstStray = at[k] + parts[k].firstStray;
    survey.stray += parts[k].stray;
  }
  return survey;
}

std::size_t Utf8Characters(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t continuing = CountMarked(p, bytes.size(), [](std::uint64_t word) {
    return (word & ~(word << 1)) >> 7 & 0x0101010101010101u;  // 10xxxxxx
  });
  return bytes.size() - continuing;
}

std::size_t AsciiLength(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  // Long runs 32 bytes at a time; SkipAscii finds the byte in the block that ends one.
  for (; i + 32 <= n; i += 32) {
    std::uint64_t w[4];
    std::memcpy(w, p + i, 32);
    if ((w[0] | w[1] | w[2] | w[3]) & kHighBits) break;
  }
  return SkipAscii(p, i, n);
}

Utf16 Utf16ByZeros(std::string_view bytes) {
  if (bytes.empty() || bytes.size() % 2) return Utf16::None;
  const std::size_t n = std::min<std::size_t>(bytes.size(), 4096);
  std::size_t zeros[2] = {0, 0};  // at even and at odd positions
  for (std::size_t i = 0; i < n; ++i) zeros[i % 2] += bytes[i] == '\0';
  const std::size_t units = n / 2;  // positions of each kind
  if (zeros[0] == 0 && 4 * zeros[1] >= 3 * units) return Utf16::LittleEndian;
  if (zeros[1] == 0 && 4 * zeros[0] >= 3 * units) return Utf16::BigEndian;
  return Utf16::None;
}

}  // namespace formscan
