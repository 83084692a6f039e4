/*
 * Builds repeatable benchmark text in two passes. Random words, numbers and marks first fill
 * fixed-length lines until the text is long enough; then the finished text is split into one view
 * per line. The views point into the text, so the last append must come before the first view, and
 * the split relies on every line ending in CR LF.
 */
#include "bench/cnvrt_corpus.h"

#include <random>

namespace cnvrt_corpus {

Corpus makeCorpus(CodePage codePage, std::size_t totalBytes, std::size_t lineLength,
                  std::uint32_t seed) {
  static constexpr std::string_view lower = "abcdefghijklmnopqrstuvwxyz";
  static constexpr std::string_view upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static constexpr std::string_view punctuation = ".,;:!?-\"'";
  static constexpr std::string_view brackets = "()[]{}<>";
  const unsigned char alef = codePage == CodePage::Windows1255 ? 0xE0 : 0x80;

  std::mt19937 rng(seed);
  // The remainder gives the same draws with every standard library, which
  // std::uniform_int_distribution does not promise. Adding or reordering a draw changes the text
  // for a given seed.
  auto below = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };

  Corpus corpus;
  corpus.text.reserve(totalBytes + lineLength + 2);
  std::string line;
  while (corpus.text.size() < totalBytes) {
    line.clear();
    while (line.size() < lineLength) {
      if (!line.empty()) line += ' ';
      const unsigned kind = below(100);
      if (kind < 45) {  // Hebrew word
        for (unsigned i = 0, n = 2 + below(5); i < n; ++i)
          line += static_cast<char>(alef + below(27));
      } else if (kind < 70) {  // English word, sometimes capitalised
        line += below(4) == 0 ? upper[below(26)] : lower[below(26)];
        for (unsigned i = 0, n = 1 + below(7); i < n; ++i) line += lower[below(26)];
      } else if (kind < 80) {  // number
        for (unsigned i = 0, n = 1 + below(4); i < n; ++i)
          line += static_cast<char>('0' + below(10));
      } else if (kind < 90) {  // punctuation glued to the previous word
        if (!line.empty()) line.pop_back();
        line += punctuation[below(punctuation.size())];
      } else {  // a bracket
        line += brackets[below(brackets.size())];
      }
    }
    // The loop ends only at lineLength or beyond, so this can only trim, perhaps in mid-word.
    line.resize(lineLength, ' ');
    corpus.text += line;
    corpus.text += "\r\n";
  }

  const std::string_view all = corpus.text;
  corpus.lines.reserve(all.size() / (lineLength + 2) + 1);
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = all.find("\r\n", at);
    corpus.lines.push_back(all.substr(at, end - at));
    at = end + 2;
  }
  return corpus;
}

}  // namespace cnvrt_corpus
