#include "util/km_util_text.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace km_util {

bool IsWordChar(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 224 && c <= 250);
}

std::size_t WordRunLength(std::string_view text) {
  if (text.empty()) return 0;
  const bool word = IsWordChar(static_cast<unsigned char>(text[0]));
  std::size_t n = 1;
  while (n < text.size() && IsWordChar(static_cast<unsigned char>(text[n])) == word) ++n;
  return n;
}

std::string WithoutTimeZone(std::string_view format) {
  // Pieces: literal text in quotes stays one piece; everything else byte by byte.
  std::string out;
  std::size_t i = 0;
  bool dropBlanks = false;  // a zone field at the start: the blanks after it go too
  while (i < format.size()) {
    const char c = format[i];
    if (c == '\'') {
      const std::size_t close = format.find('\'', i + 1);
      const std::size_t end = close == std::string_view::npos ? format.size() : close + 1;
      out.append(format.substr(i, end - i));
      i = end;
      dropBlanks = false;
      continue;
    }
    if (c == 't') {
      while (i < format.size() && format[i] == 't') ++i;
      const std::size_t kept = out.find_last_not_of(' ');
      if (kept == std::string::npos) {
        out.clear();
        dropBlanks = true;
      } else {
        out.erase(kept + 1);
      }
      continue;
    }
    if (!(dropBlanks && c == ' ')) {
      out += c;
      dropBlanks = false;
    }
    ++i;
  }
  return out;
}

int WidestLine(std::string_view text, const std::array<double, 256>& advance, int atLeast,
               const std::function<int(std::string_view line)>& measure) {
  struct Candidate {
    double bound;
    std::size_t start, length;
  };
  std::vector<Candidate> candidates;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t start = 0;
  double sum = 0;
  auto endLine = [&](std::size_t end) {
    // The exact width is rounded to whole pixels: a bound that rounds to atLeast cannot win.
    if (std::lround(sum) > atLeast) candidates.push_back({sum, start, end - start});
    sum = 0;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = bytes[i];
    if (c == '\r' || c == '\n') {
      endLine(i);
      if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    } else {
      sum += advance[c];
    }
  }
  if (start < n) endLine(n);

  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.bound > b.bound; });
  int widest = atLeast;
  for (const Candidate& c : candidates) {
    if (std::lround(c.bound) <= widest) break;
    widest = std::max(widest, measure(text.substr(c.start, c.length)));
  }
  return widest;
}

}  // namespace km_util
