#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/breakscan.h"
#include "platform/formscan.h"
#include "platform/lines.h"
#include "platform/onthreads.h"

namespace codepage {
namespace {

// 0x80..0xFF of Windows-1255; 0 marks a byte the code page leaves undefined.
constexpr char16_t kHigh[128] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0,      0x2039, 0,      0,      0,      0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0,      0x203A, 0,      0,      0,      0,       // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AA, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00D7, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00F7, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x05B0, 0x05B1, 0x05B2, 0x05B3, 0x05B4, 0x05B5, 0x05B6, 0x05B7,  // C0
    0x05B8, 0x05B9, 0x05BA, 0x05BB, 0x05BC, 0x05BD, 0x05BE, 0x05BF,  // C8
    0x05C0, 0x05C1, 0x05C2, 0x05C3, 0x05F0, 0x05F1, 0x05F2, 0x05F3,  // D0
    0x05F4, 0,      0,      0,      0,      0,      0,      0,       // D8
    0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7,  // E0
    0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC, 0x05DD, 0x05DE, 0x05DF,  // E8
    0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4, 0x05E5, 0x05E6, 0x05E7,  // F0
    0x05E8, 0x05E9, 0x05EA, 0,      0,      0x200E, 0x200F, 0,       // F8
};

// NUL would end the text in several places of the toolkit; it gets a private code point too.
constexpr char16_t MapByte(unsigned b) {
  if (b == 0) return kPrivateBase;
  if (b < 0x80) return static_cast<char16_t>(b);
  return kHigh[b - 0x80] ? kHigh[b - 0x80] : static_cast<char16_t>(kPrivateBase + b);
}

struct Tables {
  std::array<char16_t, 256> toUnicode{};
  std::array<short, 0x10000> fromUnicode{};
  // The byte a document character is written as: '?' where there is none, and '\n' for both
  // line breaks (LF and the paragraph separator), which become CR LF.
  std::array<unsigned char, 0x10000> encode{};
  // toUnicode with the CR byte as kHeldCr: for bytes whose every CR is a character.
  std::array<char16_t, 256> heldCrToUnicode{};
  constexpr Tables() {
    for (auto& v : fromUnicode) v = -1;
    for (auto& v : encode) v = kReplacement;
    for (unsigned b = 0; b < 256; ++b) {
      toUnicode[b] = MapByte(b);
      fromUnicode[toUnicode[b]] = static_cast<short>(b);
      encode[toUnicode[b]] = static_cast<unsigned char>(b);
    }
    heldCrToUnicode = toUnicode;
    heldCrToUnicode['\r'] = kHeldCr;
    encode[u'\u2029'] = '\n';
    fromUnicode[kHeldCr] = '\r';
    encode[kHeldCr] = '\r';
  }
};

constexpr Tables kTables;

}  // namespace

char16_t ToUnicode(unsigned char b) { return kTables.toUnicode[b]; }

int FromUnicode(char16_t c) { return kTables.fromUnicode[c]; }

namespace {

// Bytes to characters, each line's break (lines::Split) as '\n' but a lone CR as `loneCr`.
size_t DecodeBreaks(std::string_view in, char16_t* out, char16_t loneCr) {
  const auto& table = kTables.toUnicode;
  char16_t* o = out;
  for (const lines::Line& line : lines::Split(in)) {
    for (const char b : line.text) *o++ = table[static_cast<unsigned char>(b)];
    if (line.ending != lines::Break::None) *o++ = line.ending == lines::Break::Cr ? loneCr : u'\n';
  }
  return static_cast<size_t>(o - out);
}

}  // namespace

size_t DecodeText(std::string_view in, char16_t* out) { return DecodeBreaks(in, out, u'\n'); }

size_t DecodeLfText(std::string_view in, char16_t* out) {
  // Only LF breaks a line, and LF is '\n' in the table: a byte for a character.
  const auto& table = kTables.heldCrToUnicode;
  for (size_t i = 0; i < in.size(); ++i) out[i] = table[static_cast<unsigned char>(in[i])];
  return in.size();
}

std::u16string DecodeText(std::string_view in) {
  std::u16string out(in.size(), u'\0');
  out.resize(DecodeText(in, out.data()));
  return out;
}

size_t EncodeText(std::u16string_view in, char* out, size_t room) {
  const unsigned char* const table = kTables.encode.data();
  const char16_t* const text = in.data();
  const size_t size = in.size();
  size_t n = 0;
  size_t i = 0;
  // Stretches in which every character has room for two bytes need no check per character.
  for (size_t safe; (safe = std::min(size - i, (room - n) / 2)) > 0;) {
    for (const size_t stop = i + safe; i < stop; ++i) {
      const unsigned char b = table[text[i]];
      out[n++] = static_cast<char>(b == '\n' ? '\r' : b);
      if (b == '\n') out[n++] = '\n';
    }
  }
  for (; i < size; ++i) {
    const unsigned char b = table[text[i]];
    if (n + (b == '\n' ? 2 : 1) > room) break;
    if (b == '\n') out[n++] = '\r';
    out[n++] = static_cast<char>(b);
  }
  return n;
}

std::string EncodeText(std::u16string_view in) {
  std::string out(2 * in.size(), '\0');
  out.resize(EncodeText(in, out.data(), out.size()));
  return out;
}

namespace {

lines::Split HeldLines(std::string_view in, bool lfBreaksOnly) {
  return lines::Split(in, lfBreaksOnly ? lines::Rule::LfOnly : lines::Rule::Any);
}

}  // namespace

size_t HeldSize(std::string_view in, bool lfBreaksOnly) {
  // Only the line breaks change: each becomes CR LF, so each that is one byte adds one.
  if (lfBreaksOnly)
    return in.size() + static_cast<size_t>(breakscan::CountBreaks(in.data(), in.size()));
  const breakscan::Tally t = breakscan::TallyBreaks(in);
  return in.size() + static_cast<size_t>(t.cr + t.lf - 2 * t.crlf);
}

size_t HeldBytes(std::string_view in, bool lfBreaksOnly, char* out) {
  char* o = out;
  for (const lines::Line& line : HeldLines(in, lfBreaksOnly)) {
    std::memcpy(o, line.text.data(), line.text.size());
    o += line.text.size();
    if (line.ending != lines::Break::None) {
      *o++ = '\r';
      *o++ = '\n';
    }
  }
  return static_cast<size_t>(o - out);
}

namespace {

// The byte of a character of a Unicode document, or -1: U+0000 is byte 0, so the private code
// point that shows byte 0 (and the held CR) are no document's characters.
int HeldByteOf(char32_t c) {
  if (c == 0) return 0;
  if (c > 0xFFFF || c == kPrivateBase || c == kHeldCr) return -1;
  return kTables.fromUnicode[c];
}

// A byte of UTF-8 as one step of reading text of ASCII and two-byte sequences only, told by the
// byte before it: the byte to write, whether to write it (bit 8), and whether the text is not of
// that kind here (bit 9: a longer sequence, a stray byte, a character without a byte). Indexed
// by the byte, shifted up 8, and the byte before: two bytes of a little-endian word.
enum : std::uint16_t { kWrite = 0x100, kOther = 0x200 };

const std::array<std::uint16_t, 0x10000>& TwoByteSteps() {
  static const auto table = [] {
    const auto lead = [](unsigned b) { return b >= 0xC2 && b <= 0xDF; };
    const auto trail = [](unsigned b) { return (b & 0xC0) == 0x80; };
    std::array<std::uint16_t, 0x10000> t{};
    for (unsigned before = 0; before < 256; ++before) {
      for (unsigned b = 0; b < 256; ++b) {
        unsigned step = kOther;
        if (b < 0x80) {
          if (!lead(before)) step = kWrite | b;
        } else if (lead(b)) {
          if (!lead(before)) step = 0;
        } else if (trail(b) && lead(before)) {
          const int held = HeldByteOf(((before & 0x1F) << 6) | (b & 0x3F));
          if (held >= 0) step = kWrite | static_cast<unsigned>(held);
        }
        t[b << 8 | before] = static_cast<std::uint16_t>(step);
      }
    }
    return t;
  }();
  return table;
}

// The text [i, end) (starting at a character) read by TwoByteSteps into `out` from `o`, without
// a branch per byte; false where it is not of that kind, `o` then undefined.
bool ReadTwoByteText(const unsigned char* p, size_t i, size_t end, char* out, size_t& o) {
  const std::uint16_t* const steps = TwoByteSteps().data();
  unsigned other = 0;
  std::uint64_t before = 0;
  const auto take = [&](unsigned index) {
    const unsigned step = steps[index];
    out[o] = static_cast<char>(step);
    o += (step >> 8) & 1;
    other |= step;
  };
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes a load: each step's index is two neighbouring bytes of the word, the byte
    // before it shifted in.
    for (; end - i >= 8; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      const std::uint64_t pairs = w << 8 | before;
      for (int k = 0; k < 7; ++k) take(static_cast<unsigned>(pairs >> (8 * k) & 0xFFFF));
      take(static_cast<unsigned>(w >> 48));
      before = w >> 56;
    }
  }
  for (; i < end; ++i) {
    take(unsigned{p[i]} << 8 | static_cast<unsigned>(before));
    before = p[i];
  }
  // A lead byte last lacks the byte after it.
  return !(other & kOther) && !(before >= 0xC2 && before <= 0xDF);
}

// HeldFromUtf8 on one thread, into `room` bytes at `out`: as many as `in` has characters at
// least. A sweep writes a byte for every byte it reads, the ones it does not keep too, so a block
// is swept only where the room after it holds its bytes.
Utf8Reading ReadUtf8(std::string_view in, char* out, size_t room) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const size_t n = in.size();
  Utf8Reading reading;
  size_t i = 0, o = 0;
  bool writing = true;
  // Blocks of text read in one sweep; a block with anything else is read again a character at a
  // time. Each block ends where a character starts.
  constexpr size_t kBlock = 512;
  size_t blockEnd = 0;
  while (i < n) {
    if (writing && i >= blockEnd) {
      blockEnd = std::min(n, i + kBlock);
      for (int k = 0; k < 3 && blockEnd < n && (p[blockEnd] & 0xC0) == 0x80; ++k) --blockEnd;
      const size_t from = o;
      if (room - o >= blockEnd - i && ReadTwoByteText(p, i, blockEnd, out, o)) {
        i = blockEnd;
        continue;
      }
      o = from;
    }
    if (p[i] < 0x80) {
      if (writing) out[o++] = static_cast<char>(p[i]);
      ++i;
      continue;
    }
    char32_t c = 0;
    const size_t length = formscan::Utf8SequenceAt(p + i, n - i, c);
    if (length == 0) {
      reading.stray = i;
      break;
    }
    i += length;
    if (!writing) continue;
    const int b = HeldByteOf(c);
    if (b < 0) {
      reading.unheld = c;
      reading.size = o;
      writing = false;
      continue;
    }
    out[o++] = static_cast<char>(b);
  }
  if (writing) reading.size = o;
  return reading;
}

// A large file is read in parts on several threads, each part starting where a character starts
// and written where it is held, after as many bytes as the parts before have characters. Bytes
// not UTF-8 are read again on one thread, for the first stray byte exactly.
constexpr size_t kMaxParts = onthreads::kMostParts;
constexpr size_t kLeastPart = size_t{4} << 20;

}  // namespace

Utf8Reading HeldFromUtf8(std::string_view in, char* out) {
  const size_t count = onthreads::PartsFor(in.size(), kLeastPart);
  if (count <= 1) return ReadUtf8(in, out, in.size());
  TwoByteSteps();  // made before the threads share it
  std::array<size_t, kMaxParts + 1> at{};
  for (size_t k = 1; k < count; ++k) {
    size_t start = in.size() / count * k;
    for (int back = 0; back < 3 && (static_cast<unsigned char>(in[start]) & 0xC0) == 0x80; ++back)
      --start;
    at[k] = start;
  }
  at[count] = in.size();
  const auto part = [&](size_t k) { return in.substr(at[k], at[k + 1] - at[k]); };
  std::array<size_t, kMaxParts + 1> to{};
  onthreads::Run(count, [&](size_t k) { to[k + 1] = formscan::Utf8Characters(part(k)); });
  for (size_t k = 1; k <= count; ++k) to[k] += to[k - 1];
  std::array<Utf8Reading, kMaxParts> parts;
  onthreads::Run(count,
                 [&](size_t k) { parts[k] = ReadUtf8(part(k), out + to[k], to[k + 1] - to[k]); });
  Utf8Reading reading;
  for (size_t k = 0; k < count; ++k) {
    if (!parts[k].Valid()) return ReadUtf8(in, out, in.size());
    if (reading.unheld) continue;   // only checked
    reading.size += parts[k].size;  // each character a byte: the next part follows on
    reading.unheld = parts[k].unheld;
  }
  return reading;
}

size_t DecodeHeld(std::string_view in, char16_t* out) { return DecodeBreaks(in, out, kHeldCr); }

namespace {

// The UTF-8 of each byte's character (a CR as kHeldCr), padded to four bytes, and its size.
struct Utf8Tables {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<unsigned char, 256> size{};
  constexpr Utf8Tables() {
    for (unsigned b = 0; b < 256; ++b) {
      const char16_t c = b == '\r' ? kHeldCr : kTables.toUnicode[b];
      auto& out = bytes[b];
      if (c < 0x80) {
        out[0] = static_cast<char>(c);
        size[b] = 1;
      } else if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        size[b] = 2;
      } else {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        size[b] = 3;
      }
    }
  }
};

constexpr Utf8Tables kUtf8;

// A byte's UTF-8 at `out`: four bytes stored where `exact` is false, which needs the room.
template <bool exact>
char* PutUtf8(unsigned char b, char* out) {
  if constexpr (exact)
    std::memcpy(out, kUtf8.bytes[b].data(), kUtf8.size[b]);
  else
    std::memcpy(out, kUtf8.bytes[b].data(), 4);
  return out + kUtf8.size[b];
}

// One stretch of a part; `afterCr` says the stretch before ended in a CR not yet written.
template <bool exact>
char* WriteStretch(std::string_view in, bool& afterCr, char* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const size_t n = in.size();
  size_t i = 0;
  if (afterCr) {
    afterCr = false;
    if (p[0] == '\n') {
      *out++ = '\n';
      i = 1;
    } else {
      out = PutUtf8<exact>('\r', out);
    }
  }
  for (; i < n; ++i) {
    if (p[i] == '\r') {
      if (i + 1 == n) {
        afterCr = true;  // the next stretch tells what it is
        break;
      }
      if (p[i + 1] == '\n') {
        *out++ = '\n';
        ++i;
        continue;
      }
    }
    out = PutUtf8<exact>(p[i], out);
  }
  return out;
}

}  // namespace

HeldUtf8::HeldUtf8(std::vector<std::string_view> stretches, size_t parts) {
  std::erase_if(stretches, [](std::string_view s) { return s.empty(); });
  stretches_ = std::move(stretches);
  size_t total = 0;
  for (const std::string_view s : stretches_) total += s.size();
  const size_t each = total / std::max<size_t>(parts, 1) + 1;
  starts_.push_back(0);
  size_t done = 0;
  for (size_t i = 0; i < stretches_.size(); ++i) {
    done += stretches_[i].size();
    const bool last = i + 1 == stretches_.size();
    if (!last && done >= each * starts_.size() && stretches_[i].back() != '\r')
      starts_.push_back(i + 1);
  }
  starts_.push_back(stretches_.size());
}

size_t HeldUtf8::Size(size_t part) const {
  size_t total = 0, pairs = 0;
  bool afterCr = false;
  for (size_t s = starts_[part]; s < starts_[part + 1]; ++s) {
    const auto* p = reinterpret_cast<const unsigned char*>(stretches_[s].data());
    const size_t n = stretches_[s].size();
    // A CR LF is the one byte '\n' where the table counts the CR's three and the LF's one.
    total += kUtf8.size[p[0]];
    pairs += afterCr && p[0] == '\n';
    for (size_t i = 1; i < n; ++i) {
      total += kUtf8.size[p[i]];
      pairs += (p[i] == '\n') & (p[i - 1] == '\r');
    }
    afterCr = p[n - 1] == '\r';
  }
  return total - 3 * pairs;
}

char* HeldUtf8::Write(size_t part, char* out, size_t size) const {
  const char* const end = out + size;
  bool afterCr = false;
  for (size_t s = starts_[part]; s < starts_[part + 1]; ++s) {
    const std::string_view in = stretches_[s];
    // Whole characters stored four bytes at a time while the room allows it for every byte.
    if (static_cast<size_t>(end - out) >= 3 * (in.size() + 1) + 4)
      out = WriteStretch<false>(in, afterCr, out);
    else
      out = WriteStretch<true>(in, afterCr, out);
  }
  return afterCr ? PutUtf8<true>('\r', out) : out;  // a CR at the very end: a character
}

}  // namespace codepage
