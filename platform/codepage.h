#pragma once
// The document code page: Windows-1255, lossless for every byte value. Bytes that Windows-1255
// leaves undefined (and NUL) map to private-use code points and come back unchanged.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace codepage {

inline constexpr char16_t kPrivateBase = 0xF700;  // private-use home of the undefined bytes
inline constexpr unsigned char kReplacement = '?';
// A CR byte held as a character where only LF breaks lines (DecodeLfText).
inline constexpr char16_t kHeldCr = kPrivateBase + '\r';

// The character shown for a byte.
char16_t ToUnicode(unsigned char b);

// The byte that holds a character, or -1 when Windows-1255 cannot hold it.
int FromUnicode(char16_t c);

// Reading a document: bytes to characters, with every line break (CR LF, lone CR, lone LF:
// lines::Split) becoming one '\n'. `out` must have room for in.size() characters; returns the
// number written.
size_t DecodeText(std::string_view in, char16_t* out);
std::u16string DecodeText(std::string_view in);
// The same where only LF breaks a line and every CR is the character kHeldCr, which writing
// gives back as the CR byte: for bytes whose CR and LF must come back as they were.
size_t DecodeLfText(std::string_view in, char16_t* out);

// Writing a document: characters to bytes, with each '\n' or U+2029 paragraph separator
// becoming CR LF. Writes at most `room` bytes (2 * in.size() always suffices) and returns the
// number written.
size_t EncodeText(std::u16string_view in, char* out, size_t room);
std::string EncodeText(std::u16string_view in);

// The bytes of a document as the editor holds them: EncodeText of what DecodeText (or, with
// `lfBreaksOnly`, DecodeLfText) reads from `in`, made straight from the bytes. Every line break
// becomes CR LF. HeldSize is its size, equal to in.size() exactly when it is `in` itself;
// HeldBytes writes it to `out`, which needs room for HeldSize(in) bytes, and returns the size.
size_t HeldSize(std::string_view in, bool lfBreaksOnly);
size_t HeldBytes(std::string_view in, bool lfBreaksOnly, char* out);
// A UTF-8 document read into the bytes that hold its characters, line breaks as they are: U+0000
// is byte 0 and each other character the byte whose character it is (ToUnicode). `out` needs
// room for in.size() bytes. A byte in no valid UTF-8 sequence (an overlong form, a surrogate, a
// code point past U+10FFFF, a lone continuation byte, a sequence cut short) stops the reading at
// once; a character without a byte stops the writing, and the rest is only checked. A file of
// several MiB is read in parts on as many threads as there are processors, up to sixteen.
struct Utf8Reading {
  size_t size = 0;            // bytes written
  char32_t unheld = 0;        // the first character without a byte, if any
  size_t stray = size_t(-1);  // the offset of the first byte not of UTF-8, if any
  bool Valid() const { return stray == size_t(-1); }
};
Utf8Reading HeldFromUtf8(std::string_view in, char* out);

// The characters of such bytes, back as the document holds them: CR LF is '\n' and a CR alone is
// kHeldCr. `out` needs room for in.size() characters; returns the number written.
size_t DecodeHeld(std::string_view in, char16_t* out);

// The UTF-8 of DecodeHeld's characters, made straight from held bytes that come in stretches
// (a CR at the end of one stretch and an LF at the start of the next are one line break). The
// work is split into parts that can be made at once: Size each, then Write each into its place.
class HeldUtf8 {
 public:
  // `stretches` (in order) must outlive this. At most `parts` parts of about equal size, each
  // made of whole stretches and none but the last ending in a CR.
  HeldUtf8(std::vector<std::string_view> stretches, size_t parts);
  size_t Parts() const { return starts_.size() - 1; }
  // The bytes a part's UTF-8 takes.
  size_t Size(size_t part) const;
  // Writes a part's UTF-8 to `out`, which has room for exactly `size` = Size(part) bytes;
  // returns the end of what it wrote.
  char* Write(size_t part, char* out, size_t size) const;

 private:
  std::vector<std::string_view> stretches_;
  std::vector<size_t> starts_;  // the stretch each part starts with, and the number of stretches
};

}  // namespace codepage
