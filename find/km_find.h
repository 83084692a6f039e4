// km_find: searching the editor's text.
//
// FindInBuffer, SkipToWordStart, Replacements and ReplaceAllInBuffer use only the standard
// library and read a text as bytes; FindInEditor and ReplaceAllInEditor apply them to the editor.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/findoptions.h"

class QByteArray;
namespace platform {
class Memo;
}  // namespace platform

namespace km_find {

using platform::TFindOptions;

inline constexpr std::ptrdiff_t kNotFound = -1;

// Where a scan stands: the current position, how many candidate positions lie beyond it in the
// direction of search, and that direction (+1 towards the end, -1 towards the start).
struct SearchState {
  std::ptrdiff_t position = 0;
  std::ptrdiff_t remaining = 0;
  int step = 1;
};

// Moves `state` to the next word start in its direction, one step and one unit of the remaining
// count at a time, never beyond the last candidate. False: no word start remains.
// Past the end of `text` reads as a 0 byte (a word break); nothing beyond it is read.
bool SkipToWordStart(std::string_view text, SearchState& state);

// The position of the first match of `pattern` from the selection (`selStart`, `selLength`) in
// the direction of frDown, or kNotFound. Downward the first candidate is the selection's end;
// upward the last position at which a match ends at the selection's start. Without frMatchCase
// 'a'..'z' compare as 'A'..'Z'; with frWholeWord a match starts a word and is followed by a word
// break (or is the last candidate).
std::ptrdiff_t FindInBuffer(std::string_view text, std::ptrdiff_t selStart,
                            std::ptrdiff_t selLength, std::string_view pattern,
                            TFindOptions options);

// Equal length and equal bytes, 'a'..'z' taken as 'A'..'Z'.
bool SameText(std::string_view a, std::string_view b);

// The ranges that Replace all replaces, one at a time and in order: the selection when SameText
// says it is `pattern`, then each match searched downward from right after the last one. Every
// range is as long as the pattern. The searches read only text beyond the last range, which is
// still the original, so they all run on `text` as it is. An empty pattern finds nothing. The
// text and the pattern are read, not copied: they must outlive the scan.
class Replacements {
 public:
  Replacements(std::string_view text, std::ptrdiff_t selStart, std::ptrdiff_t selLength,
               std::string_view pattern, TFindOptions options);
  // The next range's start, or kNotFound when there are no more.
  std::ptrdiff_t Next();

 private:
  // The first position from `p` on at which a match may start (its first and last bytes may be
  // the pattern's), or one past the last position at which one could.
  std::ptrdiff_t Candidate(std::ptrdiff_t p) const;

  std::string_view text_, pattern_;
  TFindOptions options_;
  std::ptrdiff_t selection_ = kNotFound;  // the selection, when it is the pattern, not yet given
  std::ptrdiff_t from_ = 0;               // where the next search starts
  std::string folded_;                    // the pattern through the case fold
  const std::array<unsigned char, 256>* fold_ = nullptr;
  // A byte b may be the pattern's first when (b | firstBits_) == first_, its last likewise: the
  // bit that tells a Latin letter's case is ignored where the case is.
  unsigned char first_ = 0, firstBits_ = 0, last_ = 0, lastBits_ = 0;
};

// What Replace all does to a text, worked out on the original bytes in one pass.
struct ReplaceAllResult {
  std::ptrdiff_t begin = 0;  // the original range [begin, end) that changes
  std::ptrdiff_t end = 0;    // (the end is right after the last replaced text)
  std::string text;          // what takes its place
  std::size_t count = 0;     // replacements made; 0: the text stays as it is
};

// The outcome of: replace the selection when SameText says it is `pattern`; then, from right
// after it, search downward and replace each match, every search starting right after the text
// just put in. These are the Replacements.
ReplaceAllResult ReplaceAllInBuffer(std::string_view text, std::ptrdiff_t selStart,
                                    std::ptrdiff_t selLength, std::string_view pattern,
                                    std::string_view replacement, TFindOptions options);

// What Replace all would do, counted without building anything: the range and the count of
// ReplaceAllInBuffer, and the length of the whole text afterwards (saturated, never wrapped).
struct ReplaceAllCount {
  std::ptrdiff_t begin = 0;
  std::ptrdiff_t end = 0;
  std::size_t count = 0;
  std::ptrdiff_t length = 0;
};
ReplaceAllCount CountReplaceAll(std::string_view text, std::ptrdiff_t selStart,
                                std::ptrdiff_t selLength, std::string_view pattern,
                                std::size_t replacementLength, TFindOptions options);

// Searches the editor's text from its selection; on a match selects it and scrolls it into view.
// An empty search text or an empty editor finds nothing. The selection is untouched on failure.
bool FindInEditor(platform::Memo* memo, const QByteArray& text, TFindOptions options);

// The Replacements made in the editor as one edit that cannot be undone (the text between them
// kept as it is); the caret ends right after the last replacement. Returns the number of
// replacements (0: nothing changed). The matches are counted first: a result beyond the
// editor's capacity throws CapacityError before it is built, and a refused Replace all leaves
// the text and the selection as they were.
std::size_t ReplaceAllInEditor(platform::Memo* memo, const QByteArray& findText,
                               const QByteArray& replaceText, TFindOptions options);

}  // namespace km_find
