// The documents of the window benchmark and the work of the standard tools' floor: reading,
// decoding and indexing the lines of the same bytes in one small loop, and a replace in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace window_work {

// Occurs nowhere in the corpus (its words are letters or digits, never both).
inline constexpr std::string_view kToken = "x7q";
inline constexpr std::string_view kReplacement = "replaced";

// How the floor turns a file's bytes into characters.
enum class Decoding { Windows1255, Utf8, Dos862 };

struct FloorResult {
  double seconds = 0;
  std::size_t characters = 0;
  std::size_t lines = 0;
};

// Reads the whole file, then in one loop decodes every byte to UTF-16 and records where each
// line starts: the least that any open of the file must do.
FloorResult Floor(const std::filesystem::path& path, Decoding decoding);

// `text` with every kToken replaced by kReplacement, as sed does it.
std::string ReplaceAll(std::string_view text);

// The documents, all lines of Hebrew and English words, numbers and punctuation (CR LF breaks,
// Windows-1255 unless named otherwise).
struct Documents {
  std::filesystem::path windows50;   // 50 MB, kToken at offset 0 and at kFarToken
  std::filesystem::path windows500;  // the same ten times
  std::filesystem::path windows20;   // 20 MB, the same text as dos20
  std::filesystem::path dos20;       // 20 MB of code page 862 Hebrew, visual order
  std::filesystem::path utf8;        // 50 MB of UTF-8
  std::filesystem::path singleLine;  // one line of 10 MB, no line break
  std::filesystem::path replace50;   // 50 MB holding kToken 100,000 times
  std::filesystem::path replace30;   // 30 MB holding kToken 800,000 times
  std::filesystem::path emptyLines;  // 128 MiB of CR LF
  // What the clipboard holds after Select all + Copy of windows50: its text in UTF-8, LF breaks.
  std::string windows50AsUtf8;
};

inline constexpr std::size_t kFarToken = 40'000'000;
inline constexpr std::size_t kReplaceMatches = 100'000;
inline constexpr std::size_t kDenseMatches = 800'000;

// Writes the documents into `folder`; false when one could not be written whole.
bool WriteDocuments(const std::filesystem::path& folder, Documents& documents);

}  // namespace window_work
