#include "util/km_util_text.h"

#include "platform/letters.h"

namespace km_util {

bool IsWordChar(unsigned char c) { return !letters::WordBreakSet.Contains(c); }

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

}  // namespace km_util
