/*
 * Makes the benchmark's documents and does plain versions of the work on them. WriteDocuments
 * turns seeded corpora into files and patches tokens in at offsets that hold only while Corpus
 * makes 60-byte lines and kLine counts 62. Floor times reading such a file, decoding it to UTF-16
 * and noting the line starts, through Table for the one-byte code pages and DecodeUtf8 for longer
 * UTF-8 sequences. ReplaceAll is a single search-and-copy pass over text in memory.
 */
#include "bench/window_work.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/cnvrt_corpus.h"
#include "platform/codepage.h"
#include "tests/support/utf8_text.h"

namespace window_work {

namespace {

using cnvrt_corpus::CodePage;

std::array<char16_t, 256> Table(Decoding decoding) {
  std::array<char16_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    // Code page 862 letters sit 0x60 below their Windows-1255 places.
    const bool dosLetter = decoding == Decoding::Dos862 && b >= 0x80 && b <= 0x9A;
    // Byte 0x80 becomes 0xE0 and 0x9A becomes 0xFA. Only the 27 letters move, which is enough for
    // the corpus because the rest of it is ASCII.
    table[b] = codepage::ToUnicode(static_cast<unsigned char>(dosLetter ? b + 0x60 : b));
  }
  return table;
}

// One UTF-8 sequence at `p` (of `left` bytes) as UTF-16; the bytes it took.
std::size_t DecodeUtf8(const unsigned char* p, std::size_t left, char16_t*& out) {
  const unsigned b = p[0];
  const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (length > left) {
    *out++ = 0xFFFD;
    return left;
  }
  // The mask keeps the lead byte's payload: for 0xD7 0x90 the length is 2, 0xD7 & 0x1F is 0x17,
  // and shifting in 0x10 gives U+05D0.
  char32_t c = length == 1 ? b : b & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (p[i] & 0x3F);
  if (c >= 0x10000) {
    *out++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    *out++ = static_cast<char16_t>(c);
  }
  return length;
}

// Windows-1255 bytes in UTF-8, each CR LF as it is or, with `lfBreaks`, as LF.
std::string ToUtf8(std::string_view bytes, bool lfBreaks) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only the CR of a pair is dropped; the next turn adds the LF, and a lone CR stays.
    if (lfBreaks && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    testing_support::AppendUtf8(out, codepage::ToUnicode(static_cast<unsigned char>(bytes[i])));
  }
  return out;
}

std::string Corpus(CodePage codePage, std::size_t bytes, std::uint32_t seed) {
  return cnvrt_corpus::makeCorpus(codePage, bytes, 60, seed).text;
}

bool Write(const std::filesystem::path& path, std::string_view bytes, int copies = 1) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < copies; ++i)
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

constexpr std::size_t kLine = 62;  // 60 bytes and CR LF

}  // namespace

FloorResult Floor(const std::filesystem::path& path, Decoding decoding) {
  const auto start = std::chrono::steady_clock::now();
  FloorResult result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    return result;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  const std::array<char16_t, 256> table = Table(decoding);
  // A byte yields at most one UTF-16 unit (four UTF-8 bytes give two), so the file size bounds the
  // text. The array is left uninitialised, which keeps zeroing it out of the time.
  std::unique_ptr<char16_t[]> text(new char16_t[size + 1]);
  // The first line starts at 0, so the line count is the number of LFs plus one, and a final line
  // break adds an empty last line.
  std::vector<std::uint32_t> lineStarts{0};
  char16_t* out = text.get();
  constexpr std::size_t kChunk = 1 << 20;
  std::unique_ptr<unsigned char[]> chunk(new unsigned char[kChunk]);
  std::size_t held = 0;  // bytes of a UTF-8 sequence that the last chunk cut
  for (ssize_t n; (n = ::read(fd, chunk.get() + held, kChunk - held)) > 0;) {
    const std::size_t end = held + static_cast<std::size_t>(n);
    std::size_t i = 0;
    if (decoding == Decoding::Utf8) {
      while (i < end) {
        const unsigned b = chunk[i];
        if (b < 0x80) {
          *out++ = static_cast<char16_t>(b);
          if (b == '\n') lineStarts.push_back(static_cast<std::uint32_t>(out - text.get()));
          ++i;
        } else if (end - i < 4) {
          break;  // perhaps a sequence cut by the chunk's end
        } else if (b < 0xE0) {
          *out++ = static_cast<char16_t>(((b & 0x1F) << 6) | (chunk[i + 1] & 0x3F));
          i += 2;
        } else {
          i += DecodeUtf8(chunk.get() + i, end - i, out);
        }
      }
    } else {
      for (; i < end; ++i) {
        *out++ = table[chunk[i]];
        if (chunk[i] == '\n') lineStarts.push_back(static_cast<std::uint32_t>(out - text.get()));
      }
    }
    // UTF-8 can leave up to three bytes, which move to the front so that the next read continues
    // them; a one-byte code page leaves none.
    held = end - i;
    std::copy(chunk.get() + i, chunk.get() + end, chunk.get());
  }
  ::close(fd);
  // The leftover may hold whole sequences and a line break: a file ending in 0xD7 0x90 0x0A stops
  // at 0xD7 with three bytes left, and all three are decoded here.
  for (std::size_t i = 0; i < held;) {
    const bool lineBreak = chunk[i] == '\n';
    i += DecodeUtf8(chunk.get() + i, held - i, out);
    if (lineBreak) lineStarts.push_back(static_cast<std::uint32_t>(out - text.get()));
  }
  result.characters = static_cast<std::size_t>(out - text.get());
  result.lines = lineStarts.size();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

std::string ReplaceAll(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(kToken, from)) != std::string_view::npos;) {
    out.append(text.substr(from, at - from));
    out.append(kReplacement);
    from = at + kToken.size();
  }
  out.append(text.substr(from));
  return out;
}

bool WriteDocuments(const std::filesystem::path& folder, Documents& d) {
  d.windows50 = folder / "windows50.txt";
  d.windows500 = folder / "windows500.txt";
  d.windows20 = folder / "windows20.txt";
  d.dos20 = folder / "dos20.txt";
  d.utf8 = folder / "utf8.txt";
  d.singleLine = folder / "line10.txt";
  d.replace50 = folder / "replace50.txt";
  d.replace30 = folder / "replace30.txt";
  d.emptyLines = folder / "empty-lines.txt";
  bool ok = true;
  {
    std::string text = Corpus(CodePage::Windows1255, 50'000'000, 1255);
    text.replace(0, kToken.size(), kToken);
    text.replace(kFarToken, kToken.size(), kToken);
    ok = ok && Write(d.windows50, text) && Write(d.windows500, text, 10);
    d.windows50AsUtf8 = ToUtf8(text, true);
    // The same kind of text in UTF-8, whole lines up to 50 MB.
    std::string utf8 = ToUtf8(text, false);
    // The cut falls after the last line break that starts at or before 50,000,000, so it never
    // splits a UTF-8 sequence.
    utf8.resize(utf8.rfind("\r\n", 50'000'000) + 2);
    ok = ok && Write(d.utf8, utf8);
  }
  // One seed gives both files the same words, as the code page only shifts the letters, so their
  // opens can be compared.
  ok = ok && Write(d.windows20, Corpus(CodePage::Windows1255, 20'000'000, 862)) &&
       Write(d.dos20, Corpus(CodePage::Dos862, 20'000'000, 862));
  {
    std::string line = Corpus(CodePage::Windows1255, 10'000'000, 10);
    for (std::size_t at = 0; (at = line.find("\r\n", at)) != std::string::npos;)
      line.replace(at, 2, "  ");
    line.resize(10'000'000);
    ok = ok && Write(d.singleLine, line);
  }
  {
    // Every eighth line ends in the token.
    std::string text = Corpus(CodePage::Windows1255, 50'000'000, 50);
    // Bytes 56 to 59 end the line, and the space parts the token from the word before. The corpus
    // never sets a digit straight after a letter, so x7q stands only where it is put. The 806,452
    // lines have room for 100,807 matches; past that, replace throws.
    for (std::size_t i = 0; i < kReplaceMatches; ++i) text.replace(i * 8 * kLine + 56, 4, " x7q");
    ok = ok && Write(d.replace50, text);
  }
  {
    // Two tokens in each of the first 400,000 lines.
    std::string text = Corpus(CodePage::Windows1255, 30'000'000, 30);
    for (std::size_t i = 0; i < kDenseMatches / 2; ++i) {
      text.replace(i * kLine + 26, 4, " x7q");
      text.replace(i * kLine + 56, 4, " x7q");
    }
    ok = ok && Write(d.replace30, text);
  }
  {
    std::string lines(std::size_t{1} << 20, '\r');
    // The even length lets the 128 copies join on whole line breaks: 524,288 in each, 67,108,864
    // in all.
    for (std::size_t i = 1; i < lines.size(); i += 2) lines[i] = '\n';
    ok = ok && Write(d.emptyLines, lines, 128);
  }
  return ok;
}

}  // namespace window_work
