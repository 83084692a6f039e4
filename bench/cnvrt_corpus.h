// In-memory corpora for the line-conversion benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cnvrt_corpus {

enum class CodePage { Windows1255, Dos862 };

struct Corpus {
  std::string text;                     // lines joined by CR LF, the last one too
  std::vector<std::string_view> lines;  // views into text, without the line break
};

// Lines of exactly lineLength bytes (Hebrew and English words, numbers, punctuation and
// brackets mixed) until the text reaches at least totalBytes. Hebrew letters are
// 0xE0..0xFA for Windows1255 and 0x80..0x9A for Dos862; the rest is ASCII, so iconv can
// convert every byte of either corpus. The same seed gives the same text.
Corpus makeCorpus(CodePage codePage, std::size_t totalBytes, std::size_t lineLength,
                  std::uint32_t seed);

}  // namespace cnvrt_corpus
