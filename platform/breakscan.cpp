#include "platform/breakscan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/onthreads.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace breakscan {

namespace {

#if defined(__SSE2__)

inline __m128i Load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline unsigned Mask16(const char* p, char b) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load16(p), _mm_set1_epi8(b))));
}

// The byte counters of `acc` summed.
inline std::int64_t Total(__m128i acc) {
  const __m128i sums = _mm_sad_epu8(acc, _mm_setzero_si128());
  return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
}

// Bits set in a 16-bit mask (the baseline x86-64 has no popcount instruction).
inline int Bits16(unsigned m) {
  m = m - ((m >> 1) & 0x5555);
  m = (m & 0x3333) + ((m >> 2) & 0x3333);
  m = (m + (m >> 4)) & 0x0f0f;
  return static_cast<int>((m + (m >> 8)) & 0x1f);
}

#endif

}  // namespace

std::int64_t CountBreaks(const char* p, std::size_t n) {
  std::int64_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  while (n - i >= 16) {
    // Byte counters of matches (each cmpeq gives -1), summed before any can pass 255.
    __m128i acc = _mm_setzero_si128();
    const std::size_t stop = i + std::min<std::size_t>((n - i) / 16, 255) * 16;
    for (; i < stop; i += 16) acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(Load16(p + i), lf));
    count += Total(acc);
  }
#endif
  for (; i < n; ++i) count += p[i] == '\n';
  return count;
}

std::size_t NthBreak(const char* p, std::size_t n, std::int64_t k) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (std::int64_t c; n - i >= 256; i += 256) {
    if ((c = CountBreaks(p + i, 256)) >= k) break;
    k -= c;
  }
  for (; n - i >= 16; i += 16) {
    unsigned m = Mask16(p + i, '\n');
    const int c = Bits16(m);
    if (c < k) {
      k -= c;
      continue;
    }
    while (--k > 0) m &= m - 1;
    return i + static_cast<std::size_t>(std::countr_zero(m));
  }
#endif
  for (; i < n; ++i)
    if (p[i] == '\n' && --k == 0) return i;
  return n;
}

namespace {

std::int64_t HeldBreaksHere(std::string_view bytes, bool afterCr) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::int64_t count = 0;
  std::size_t i = 0;
  bool missing = false;
#if defined(__SSE2__)
  // An LF's CR is the byte before: the CR marks moved up one byte, the block before's last one
  // carried in.
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  unsigned carry = afterCr ? 1 : 0, lost = 0;
  while (n - i >= 16) {
    __m128i acc = _mm_setzero_si128();
    const std::size_t stop = i + std::min<std::size_t>((n - i) / 16, 255) * 16;
    for (; i < stop; i += 16) {
      const __m128i block = Load16(p + i);
      const __m128i isLf = _mm_cmpeq_epi8(block, lf);
      const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(isLf));
      const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
      lost |= lfs & ~((crs << 1) | carry);
      carry = crs >> 15;
      acc = _mm_sub_epi8(acc, isLf);
    }
    count += Total(acc);
  }
  missing = lost != 0;
#endif
  for (; i < n; ++i) {
    if (p[i] == '\n') {
      ++count;
      if (!(i == 0 ? afterCr : p[i - 1] == '\r')) missing = true;
    }
  }
  return missing ? -1 : count;
}

Tally TallyHere(std::string_view bytes) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  Tally tally;
  std::size_t i = 0;
#if defined(__SSE2__)
  // A pair is an LF whose byte before is a CR: the CR marks moved up one byte, with the last one
  // of the block before carried in.
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  __m128i crBefore = _mm_setzero_si128();
  while (n - i >= 16) {
    __m128i crs = _mm_setzero_si128(), lfs = _mm_setzero_si128(), pairs = _mm_setzero_si128();
    const std::size_t stop = i + std::min<std::size_t>((n - i) / 16, 255) * 16;
    for (; i < stop; i += 16) {
      const __m128i block = Load16(p + i);
      const __m128i isCr = _mm_cmpeq_epi8(block, cr), isLf = _mm_cmpeq_epi8(block, lf);
      const __m128i afterCr = _mm_or_si128(_mm_slli_si128(isCr, 1), _mm_srli_si128(crBefore, 15));
      crBefore = isCr;
      crs = _mm_sub_epi8(crs, isCr);
      lfs = _mm_sub_epi8(lfs, isLf);
      pairs = _mm_sub_epi8(pairs, _mm_and_si128(isLf, afterCr));
    }
    tally.cr += Total(crs);
    tally.lf += Total(lfs);
    tally.crlf += Total(pairs);
  }
#endif
  for (; i < n; ++i) {
    tally.cr += p[i] == '\r';
    if (p[i] == '\n') {
      ++tally.lf;
      tally.crlf += i > 0 && p[i - 1] == '\r';
    }
  }
  return tally;
}

// Where part `p` of `parts` begins: a large text is counted in parts at once, each but the first
// on a thread of its own. The cuts fall on 64-byte boundaries.
constexpr std::size_t kLeastPart = std::size_t{4} << 20;

std::size_t PartStart(std::size_t size, std::size_t parts, std::size_t p) {
  return p == parts ? size : std::min(size, size / parts * p / 64 * 64);
}

}  // namespace

std::int64_t HeldBreaks(std::string_view bytes, bool afterCr) {
  const std::size_t n = bytes.size(), parts = onthreads::PartsFor(n, kLeastPart);
  if (parts == 1) return HeldBreaksHere(bytes, afterCr);
  std::vector<std::int64_t> counts(parts);
  onthreads::Run(parts, [&](std::size_t p) {
    const std::size_t from = PartStart(n, parts, p), to = PartStart(n, parts, p + 1);
    counts[p] = HeldBreaksHere(bytes.substr(from, to - from),
                               from == 0 ? afterCr : bytes[from - 1] == '\r');
  });
  std::int64_t total = 0;
  for (const std::int64_t c : counts) {
    if (c < 0) return -1;
    total += c;
  }
  return total;
}

Tally TallyBreaks(std::string_view bytes) {
  const std::size_t n = bytes.size(), parts = onthreads::PartsFor(n, kLeastPart);
  if (parts == 1) return TallyHere(bytes);
  std::vector<Tally> tallies(parts);
  onthreads::Run(parts, [&](std::size_t p) {
    const std::size_t from = PartStart(n, parts, p), to = PartStart(n, parts, p + 1);
    tallies[p] = TallyHere(bytes.substr(from, to - from));
  });
  Tally total;
  for (std::size_t p = 0; p < parts; ++p) {
    total.cr += tallies[p].cr;
    total.lf += tallies[p].lf;
    total.crlf += tallies[p].crlf;
    // A pair the cut went between.
    const std::size_t from = PartStart(n, parts, p);
    if (from > 0 && from < n && bytes[from - 1] == '\r' && bytes[from] == '\n') ++total.crlf;
  }
  return total;
}

}  // namespace breakscan
