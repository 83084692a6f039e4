#pragma once
// The editor's text as a piece table: the bytes as held (one byte a character, every line break
// CR LF) as a sequence of pieces over an original buffer and an append-only add buffer, kept in a
// balanced tree whose nodes know their subtree's byte and line-break counts. Offset <-> line, the
// line count and the bytes of a range cost O(log n + range). Standard library only.
//
// The held text's rule: an LF byte is always the second half of a CR LF line break; a CR not
// followed by LF is a character. Counting LF bytes therefore counts line breaks. No edit can
// split a break: an offset that falls between a break's CR and its LF means the offset of the CR,
// and inserted bytes must keep the rule themselves (an LF only after a CR).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PieceTable {
 public:
  // The largest text held: offsets are int at the edit control's interface.
  static constexpr std::int64_t kMaxSize = 0x7fffffff;
  // The longest piece: looking up a line inside a piece reads at most this many bytes.
  static constexpr std::uint32_t kMaxPiece = 4096;

  // How an edit joins the undo history.
  enum class Edit {
    Other,     // its own undo step (or part of the group BeginGroup opened)
    Typing,    // a character typed at the caret: a run of them at the advancing caret is one step
    Deleting,  // a Backspace or Delete: a run of them at the same caret is one step
    NoUndo,    // not undoable: the history is cleared
  };

  struct Range {
    std::int64_t from = 0, to = 0;
    bool operator==(const Range&) const = default;
  };

  struct Node;
  struct Sources;

  // The text of a range as it was when taken, whatever is edited afterwards: it shares the
  // table's pieces and buffers, so taking one costs O(1), and the first edit after it copies
  // only the tree nodes on that edit's path. It may outlive the table, and may be read, copied
  // or dropped on another thread while the table is edited.
  class Snapshot {
   public:
    Snapshot() = default;
    Snapshot(const Snapshot& other);
    Snapshot& operator=(const Snapshot& other);
    Snapshot(Snapshot&& other) noexcept;
    Snapshot& operator=(Snapshot&& other) noexcept;
    ~Snapshot();

    std::int64_t Size() const { return range_.to - range_.from; }
    // Hands the bytes to `sink` in order, one contiguous stretch at a time.
    void Read(const std::function<void(std::string_view)>& sink) const;
    std::string Bytes() const;

   private:
    friend class PieceTable;
    Snapshot(Node* root, std::shared_ptr<const Sources> sources, Range range);
    Node* root_ = nullptr;
    std::shared_ptr<const Sources> sources_;
    Range range_;
  };

  PieceTable();
  ~PieceTable();
  PieceTable(const PieceTable&) = delete;
  PieceTable& operator=(const PieceTable&) = delete;

  // Replaces the whole text with `bytes` (held text), which the table keeps without copying;
  // `owner` keeps them alive. Clears the history. Throws std::length_error past kMaxSize, and
  // std::invalid_argument for an LF that does not follow a CR; nothing changes then.
  void Load(std::shared_ptr<const void> owner, std::string_view bytes);
  void Load(std::string bytes);

  std::int64_t Size() const;
  // Line breaks (CR LF pairs) in the text.
  std::int64_t Breaks() const;
  // Lines as the breaks separate them: one more than the breaks, the empty text after a final
  // break included.
  std::int64_t LineCount() const { return Breaks() + 1; }
  // The offset where `line` starts (the first byte after its break); clamped to the lines there
  // are.
  std::int64_t LineStart(std::int64_t line) const;
  // The offset of the CR of the line's break, or Size() for the last line.
  std::int64_t LineEnd(std::int64_t line) const;
  // The line that holds `offset`: the breaks before it (a break's LF counts once passed).
  std::int64_t LineOf(std::int64_t offset) const;
  char At(std::int64_t offset) const;
  // The bytes of [from, to), clamped to the text.
  std::string Bytes(std::int64_t from, std::int64_t to) const;
  void Read(std::int64_t from, std::int64_t to,
            const std::function<void(std::string_view)>& sink) const;
  // The whole text in one piece, built on the first call after a change; valid until the next
  // change.
  std::string_view Text() const;
  // An offset between a break's CR and LF moved to the CR; others clamped to the text.
  std::int64_t Snapped(std::int64_t offset) const;

  // Replaces [from, to) (snapped) with `bytes`, held text. Throws std::length_error when the
  // result would pass kMaxSize and std::invalid_argument for an LF that does not follow a CR;
  // nothing changes then. Returns the range the new bytes occupy.
  Range Replace(std::int64_t from, std::int64_t to, std::string_view bytes,
                Edit edit = Edit::Other);
  Range Insert(std::int64_t at, std::string_view bytes, Edit edit = Edit::Other) {
    return Replace(at, at, bytes, edit);
  }
  Range Erase(std::int64_t from, std::int64_t to, Edit edit = Edit::Other) {
    return Replace(from, to, {}, edit);
  }
  // [from, to) (snapped) replaced by its own bytes with `bytes` (held text) in place of each
  // range [start, start + length) (snapped) whose start `next` returns: one edit without undo,
  // which clears the history. `next` gives the starts in order, each range inside [from, to) and
  // none before the end of the one before, then a negative number. The unchanged text between
  // the ranges stays where it is and every range shares one copy of `bytes`, so the cost
  // follows the number of ranges, not the bytes between them. Throws std::length_error when the
  // result would pass `maxSize` (kMaxSize at most) and std::invalid_argument for bytes that are
  // not held text or a range out of order; the text is unchanged then. Returns the range the
  // new bytes of [from, to) occupy.
  Range ReplaceEach(std::int64_t from, std::int64_t to, std::int64_t length, std::string_view bytes,
                    const std::function<std::int64_t()>& next, std::int64_t maxSize = kMaxSize);
  // The bytes of [from, to) (snapped) as they are now.
  Snapshot TakeSnapshot(std::int64_t from, std::int64_t to) const;

  // Undo steps. BeginGroup makes every edit up to EndGroup one step; EndGroup also ends a run of
  // typing or deleting, as moving the caret does.
  void BeginGroup();
  void EndGroup();
  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // Take back or repeat one step. Return the range of the text that the step's first edit
  // (for Undo) or last edit (for Redo) left in place, or nothing when there was no step.
  std::optional<Range> Undo();
  std::optional<Range> Redo();
  void ClearHistory();

  // Counts every change of the text (edits, undo, redo, loads).
  std::uint64_t Revision() const { return revision_; }
  // Called after each change of the text with where it happened, the bytes removed there and
  // the bytes put in their place.
  using ChangeHandler =
      std::function<void(std::int64_t at, std::int64_t removed, std::int64_t added)>;
  void SetChangeHandler(ChangeHandler handler) { changed_ = std::move(handler); }

  // The pieces in the tree: what the edits have cut the text into.
  std::int64_t PieceCount() const;

  // A stretch of one source buffer.
  struct Piece {
    std::uint32_t source;  // 0: the original buffer; others: add buffer chunks
    std::uint32_t start;
    std::uint16_t length;  // at most kMaxPiece
    std::uint16_t breaks;  // LF bytes in it
  };

 private:
  static constexpr std::uint32_t kChunk = 64 * 1024;
  // Bytes appended to the add buffer: a stretch of one chunk, of any length.
  struct Stretch {
    std::uint32_t source, start, length;
  };
  // One edit as the history keeps it: at `at`, the pieces removed_[removedFirst, the next
  // step's removedFirst) gave way to `added`.
  struct Step {
    std::uint32_t at : 31;
    std::uint32_t opens : 1;  // the first edit of an undo step
    std::uint32_t removedFirst;
    Stretch added;
  };

  // A new add chunk holds at least `chunk` bytes.
  Stretch Append(std::string_view bytes, std::uint32_t chunk = kChunk);
  // A stretch cut into pieces of at most kMaxPiece with their breaks.
  std::vector<Piece> PiecesOf(const Stretch& stretch) const;
  void Record(Step step, std::int64_t removedBytes, Edit edit);
  std::size_t RemovedEnd(std::size_t step) const;
  std::int64_t RemovedBytes(std::size_t step) const;
  void DropRedo();
  void Changed(std::int64_t at, std::int64_t removed, std::int64_t added);
  const char* Data(const Piece& piece) const;

  Node* root_ = nullptr;
  std::shared_ptr<const Sources> sources_;
  std::int64_t originalSize_ = 0;
  // The newest add chunk, filled up to chunkUsed_.
  char* chunk_ = nullptr;
  std::uint32_t chunkUsed_ = 0, chunkSize_ = 0;

  // Blocks of fixed size, not one array doubled: the history grows by what each edit adds.
  std::deque<Step> steps_;
  std::deque<Piece> removed_;  // the removed pieces of every step, in step order
  std::size_t done_ = 0;       // steps applied: those from done_ on can be redone
  enum class Run { None, Typing, Deleting, Group };
  Run run_ = Run::None;
  bool open_ = false;  // the last undo step can take more edits
  std::int64_t caret_ = 0;

  std::uint64_t revision_ = 0;
  ChangeHandler changed_;
  mutable std::unique_ptr<char[]> text_;
  mutable std::string_view textView_;
  mutable bool textValid_ = false;
};

}  // namespace platform
