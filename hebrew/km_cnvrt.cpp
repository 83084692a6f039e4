#include "hebrew/km_cnvrt.h"

#include <algorithm>
#include <cstring>

#include "platform/breakscan.h"
#include "platform/lines.h"
#include "platform/onthreads.h"

namespace km_cnvrt {

namespace {

using letters::CodePageShift;
using letters::DosAlef;
using letters::DosTav;

constexpr std::size_t DosColumns = 78;

// Class bits for one table lookup per test in the conversion loops.
enum : unsigned char {
  ClsLatin = 1,
  ClsHebrew = 2,
  ClsBracket = 4,
  ClsHebOrBracket = ClsHebrew | ClsBracket
};

constexpr unsigned char ClassOf(unsigned char b) noexcept {
  return (LatinAlnumSet.Contains(b) ? ClsLatin : 0) | (HebrewSet.Contains(b) ? ClsHebrew : 0) |
         (BracketSet.Contains(b) ? ClsBracket : 0);
}

constexpr unsigned char MirrorOf(unsigned char c) noexcept {
  switch (c) {
    case '(':
      return ')';
    case ')':
      return '(';
    case '[':
      return ']';
    case ']':
      return '[';
    case '{':
      return '}';
    case '}':
      return '{';
    default:
      return c;
  }
}

constexpr unsigned char ToDosLetter(unsigned char c) noexcept {
  return HebrewSet.Contains(c) ? static_cast<unsigned char>(c - CodePageShift) : c;
}

using ByteTable = std::array<unsigned char, 256>;

template <typename F>
constexpr ByteTable MakeTable(F f) noexcept {
  ByteTable t{};
  for (unsigned b = 0; b < 256; ++b) t[b] = f(static_cast<unsigned char>(b));
  return t;
}

// Constant tables, derived from the sets alone.
constexpr ByteTable classTable = MakeTable(ClassOf);
constexpr ByteTable mirrorTable = MakeTable(MirrorOf);
// A byte of the reversed line as WinToDos writes it outside a Latin run.
constexpr ByteTable dosOutTable =
    MakeTable([](unsigned char c) { return ToDosLetter(MirrorOf(c)); });

// Tables filled by InitTables(). Zero-initialised storage, so the guard flag and the
// arrays are valid before any dynamic initialiser runs.
ByteTable convStorage;
ByteTable convClassTable;  // classTable[convStorage[b]]: class tests on the translated byte
char padStorage[PadSpacesLength];
bool tablesBuilt = false;

// Built by a static initialiser: this unit's dynamic initialisation calls InitTables(), so
// the tables are complete before main() and before any window exists. The initialiser sits in
// the object file of the conversions and is linked whenever they are. The conversions that
// read the built tables also make a guarded first call (one predictable test per line), so a
// conversion run from another unit's static initialiser, which may run before this one, still
// sees complete tables.
struct TablesInit {
  TablesInit() { InitTables(); }
} tablesInit;

inline void EnsureTables() noexcept {
  if (!tablesBuilt) [[unlikely]]
    InitTables();
}

inline bool IsLatin(unsigned char c) noexcept { return classTable[c] & ClsLatin; }
inline bool IsHebrew(unsigned char c) noexcept { return classTable[c] & ClsHebrew; }
inline bool ConvIsLatin(unsigned char c) noexcept { return convClassTable[c] & ClsLatin; }
inline bool ConvIsHebrew(unsigned char c) noexcept { return convClassTable[c] & ClsHebrew; }
inline bool ConvIsHebOrBracket(unsigned char c) noexcept {
  return convClassTable[c] & ClsHebOrBracket;
}

// Copy of a run (a few bytes as a rule); the compiler picks loop or memcpy.
inline void CopyBytes(unsigned char* dst, const unsigned char* src, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
}

// Backward scan of ReverseHebrewLine. A byte outside a run is written through outMap (the
// mirrored byte, for WinToDos also lowered to its DOS letter). A run starts at a Latin letter
// or digit and takes every earlier byte up to, not including, the previous Windows Hebrew
// letter; inserting each of its bytes at the run start leaves the run in source order, so it
// is copied in one piece. A run holds no byte of HebrewSet, so WinToDos leaves it unchanged.
// The Hebrew letter that ends a run is not mirrored (it is no bracket) but goes through
// outMap for the code page. Returns the number of bytes written (== n).
std::size_t ReverseInto(const unsigned char* src, std::size_t n, unsigned char* out,
                        const ByteTable& outMap) noexcept {
  std::size_t i = 0;
  std::size_t k = n;  // bytes left to scan: src[0..k)
  while (k > 0) {
    const unsigned char c = src[k - 1];
    if (!IsLatin(c)) {
      out[i++] = outMap[c];
      --k;
      continue;
    }
    std::size_t j = k - 1;  // run is src[j..k)
    while (j > 0 && !IsHebrew(src[j - 1])) --j;
    CopyBytes(out + i, src + j, k - j);
    i += k - j;
    if (j > 0) {
      out[i++] = outMap[src[j - 1]];
      --j;
    }
    k = j;
  }
  return i;
}

}  // namespace

const std::array<unsigned char, 256>& ConvTable = convStorage;
const std::string_view PadSpaces{padStorage, PadSpacesLength};

void InitTables() noexcept {
  if (tablesBuilt) return;
  tablesBuilt = true;

  for (unsigned b = 0; b < 256; ++b) convStorage[b] = static_cast<unsigned char>(b);
  for (unsigned b = DosAlef; b <= DosTav; ++b)
    convStorage[b] = static_cast<unsigned char>(b + CodePageShift);
  static constexpr unsigned char pairs[][2] = {{'(', ')'}, {'[', ']'}, {'{', '}'}, {'<', '>'}};
  for (const auto& p : pairs) {
    convStorage[p[0]] = p[1];
    convStorage[p[1]] = p[0];
  }

  for (unsigned b = 0; b < 256; ++b) convClassTable[b] = classTable[convStorage[b]];

  std::memset(padStorage, ' ', sizeof padStorage);
}

LineBuf LineBuf::FromBytes(std::string_view bytes) noexcept {
  LineBuf line;
  const std::size_t n = bytes.size() < Capacity ? bytes.size() : Capacity;
  std::memcpy(line.data, bytes.data(), n);
  line.len = static_cast<unsigned char>(n);
  return line;
}

unsigned char MirrorBracket(unsigned char c) noexcept { return mirrorTable[c]; }

LineBuf ReverseHebrewLine(const LineBuf& source) noexcept {
  LineBuf out;
  out.len = static_cast<unsigned char>(ReverseInto(source.data, source.len, out.data, mirrorTable));
  return out;
}

namespace {

std::size_t DosToWinRTLInto(const unsigned char* src, std::size_t n, unsigned char* out) noexcept {
  std::size_t o = 0;
  std::size_t p = n;  // bytes left to scan: src[0..p)
  while (p > 0) {
    const unsigned char c = src[p - 1];
    if (!ConvIsLatin(c)) {
      out[o++] = convStorage[c];
      --p;
      continue;
    }
    // src[p-1] is the right end of a Latin run. Find the nearest Hebrew letter (DOS or
    // Windows) or bracket to its left, then the first Latin letter or digit after it.
    std::size_t q = p - 1;
    while (q > 0 && !ConvIsHebOrBracket(src[q - 1])) --q;
    while (!IsLatin(src[q]))  // stops at src[p-1] at the latest
      ++q;
    CopyBytes(out + o, src + q, p - q);
    o += p - q;
    p = q;
  }
  return n;
}

std::size_t DosToWinLTRInto(const unsigned char* src, std::size_t n, unsigned char* out) noexcept {
  std::size_t p = 0;  // output position equals source position throughout
  while (p < n) {
    const unsigned char c = src[p];
    if (!ConvIsHebrew(c)) {
      out[p++] = c;
      continue;
    }
    // A Hebrew run: from p to the last Hebrew letter before the next Latin letter or digit.
    std::size_t e = p + 1;
    while (e < n && !IsLatin(src[e])) ++e;
    --e;
    while (!ConvIsHebrew(src[e]))  // stops at src[p] at the latest
      --e;
    for (std::size_t k = e + 1; k-- > p;) out[p + (e - k)] = convStorage[src[k]];
    p = e + 1;
  }
  return n;
}

std::size_t WinToDosInto(const unsigned char* src, std::size_t n, unsigned char* out) noexcept {
  const std::size_t pad = n < DosColumns ? DosColumns - n : 0;
  std::memcpy(out, padStorage, pad);
  ReverseInto(src, n, out + pad, dosOutTable);
  return pad + n;
}

std::size_t ReverseHebrewInto(const unsigned char* src, std::size_t n,
                              unsigned char* out) noexcept {
  return ReverseInto(src, n, out, mirrorTable);
}

using Into = std::size_t (*)(const unsigned char*, std::size_t, unsigned char*) noexcept;

Into RoutineOf(LineConversion conversion) noexcept {
  switch (conversion) {
    case LineConversion::ReverseHebrew:
      return ReverseHebrewInto;
    case LineConversion::DosToWinRTL:
      return DosToWinRTLInto;
    case LineConversion::DosToWinLTR:
      return DosToWinLTRInto;
    case LineConversion::WinToDos:
      break;
  }
  return WinToDosInto;
}

template <Into routine>
LineBuf ConvertBuf(const LineBuf& source) noexcept {
  EnsureTables();
  LineBuf out;
  out.len = static_cast<unsigned char>(routine(source.data, source.len, out.data));
  return out;
}

}  // namespace

LineBuf DosToWinRTL(const LineBuf& source) noexcept { return ConvertBuf<DosToWinRTLInto>(source); }

LineBuf DosToWinLTR(const LineBuf& source) noexcept { return ConvertBuf<DosToWinLTRInto>(source); }

LineBuf WinToDos(const LineBuf& source) noexcept { return ConvertBuf<WinToDosInto>(source); }

std::size_t ConvertedLinesSize(std::string_view text, LineConversion conversion) noexcept {
  if (conversion != LineConversion::WinToDos) {
    // Each line keeps its length and ends in CR LF: a break of one byte grows by one, and a last
    // line without a break gains one.
    const breakscan::Tally t = breakscan::TallyBreaks(text);
    const bool open = !text.empty() && text.back() != '\r' && text.back() != '\n';
    return text.size() + static_cast<std::size_t>(t.cr + t.lf - 2 * t.crlf) + (open ? 2 : 0);
  }
  std::size_t size = 0;
  for (const lines::Line& line : lines::Split(text)) {
    const std::size_t n = line.text.size();
    size += (n < DosColumns ? DosColumns : n) + 2;
  }
  return size;
}

namespace {

std::size_t ConvertEach(std::string_view text, Into routine, char* out) noexcept {
  auto* o = reinterpret_cast<unsigned char*>(out);
  for (const lines::Line& line : lines::Split(text)) {
    o += routine(reinterpret_cast<const unsigned char*>(line.text.data()), line.text.size(), o);
    *o++ = '\r';
    *o++ = '\n';
  }
  return static_cast<std::size_t>(o - reinterpret_cast<unsigned char*>(out));
}

// A large text is converted in parts on several threads: its lines are independent. Each part
// but the last ends just after an LF, where a line ends whatever the bytes around it.
constexpr std::size_t kMaxParts = onthreads::kMostParts;
constexpr std::size_t kLeastPart = std::size_t{1} << 20;

std::size_t PartsOf(std::string_view text,
                    std::array<std::string_view, kMaxParts>& parts) noexcept {
  const std::size_t wanted = onthreads::PartsFor(text.size(), kLeastPart);
  std::size_t count = 0, from = 0;
  for (std::size_t k = 1; k < wanted && from < text.size(); ++k) {
    const std::size_t target = std::max(from, text.size() / wanted * k);
    const std::size_t lf = text.find('\n', target);
    if (lf == std::string_view::npos) break;
    parts[count++] = text.substr(from, lf + 1 - from);
    from = lf + 1;
  }
  parts[count++] = text.substr(from);
  return count;
}

}  // namespace

std::size_t ConvertLines(std::string_view text, LineConversion conversion, char* out) noexcept {
  EnsureTables();
  const Into routine = RoutineOf(conversion);
  std::array<std::string_view, kMaxParts> parts;
  const std::size_t count = PartsOf(text, parts);
  if (count == 1) return ConvertEach(text, routine, out);
  std::array<std::size_t, kMaxParts + 1> at{};  // where each part's lines go
  for (std::size_t k = 0; k < count; ++k)
    at[k + 1] = at[k] + ConvertedLinesSize(parts[k], conversion);
  onthreads::Run(count, [&](std::size_t k) { ConvertEach(parts[k], routine, out + at[k]); });
  return at[count];
}

std::string ConvertLines(std::string_view text, LineConversion conversion) {
  std::string out(ConvertedLinesSize(text, conversion), '\0');
  out.resize(ConvertLines(text, conversion, out.data()));
  return out;
}

}  // namespace km_cnvrt
