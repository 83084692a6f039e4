/*
 * Keeps the editor's text as a tree of pieces that point into buffers whose bytes stay put, so an
 * edit swaps pieces instead of moving text. Replace checks its input, appends the new bytes to the
 * newest add chunk, splices their pieces into the tree, records what gave way and reports through
 * Changed. Undo and Redo splice recorded pieces back, which works because the add chunks are only
 * appended to. Lookups by line or offset descend the tree by its sums of bytes and breaks.
 * Snapshots share the root and the list of buffers with the table.
 */
#include "platform/piecetable.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/breakscan.h"
#include "platform/piecetree.h"

namespace platform {

using breakscan::CountBreaks;
using breakscan::NthBreak;
using Piece = PieceTable::Piece;
using piecetree::AsBranch;
using piecetree::AsLeaf;
using piecetree::Branch;
using piecetree::ReadNode;
using piecetree::Release;
using piecetree::Retain;
using piecetree::SumOf;
using piecetree::Visit;

namespace {

// Held text's line breaks, or std::invalid_argument for an LF that does not follow a CR.
std::int64_t CheckedBreaks(std::string_view bytes, bool afterCr = false) {
  // `afterCr` says that the byte just before `bytes` is a CR, so an LF at the front completes a
  // break cut by a piece boundary. Inserted text leaves it false and must bring its own CR.
  const std::int64_t breaks = breakscan::HeldBreaks(bytes, afterCr);
  if (breaks < 0) throw std::invalid_argument("A line feed does not follow a carriage return.");
  return breaks;
}

}  // namespace

// --- Snapshot

PieceTable::Snapshot::Snapshot(Node* root, std::shared_ptr<const Sources> sources, Range range)
    : root_(root), sources_(std::move(sources)), range_(range) {
  Retain(root_);
}
PieceTable::Snapshot::Snapshot(const Snapshot& other)
    : root_(other.root_), sources_(other.sources_), range_(other.range_) {
  // A default-constructed or moved-from snapshot has no root to retain.
  if (root_) Retain(root_);
}
PieceTable::Snapshot& PieceTable::Snapshot::operator=(const Snapshot& other) {
  // The copy is made first and then moved in, so the old root is released in one place, the move
  // assignment.
  if (this != &other) *this = Snapshot(other);
  return *this;
}
PieceTable::Snapshot::Snapshot(Snapshot&& other) noexcept
    : root_(std::exchange(other.root_, nullptr)),
      sources_(std::move(other.sources_)),
      range_(std::exchange(other.range_, {})) {}
PieceTable::Snapshot& PieceTable::Snapshot::operator=(Snapshot&& other) noexcept {
  // Without this test a self-move would release the root it is about to keep.
  if (this != &other) {
    Release(root_);
    root_ = std::exchange(other.root_, nullptr);
    sources_ = std::move(other.sources_);
    range_ = std::exchange(other.range_, {});
  }
  return *this;
}
PieceTable::Snapshot::~Snapshot() { Release(root_); }

void PieceTable::Snapshot::Read(const std::function<void(std::string_view)>& sink) const {
  if (root_ && Size() > 0) ReadNode(root_, range_.from, range_.to, *sources_, sink);
}

std::string PieceTable::Snapshot::Bytes() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(Size()));
  Read([&out](std::string_view s) { out.append(s); });
  return out;
}

// --- The table

PieceTable::PieceTable() : root_(piecetree::NewLeaf()) {
  auto sources = std::make_shared<Sources>();
  sources->data.push_back("");
  sources->owners.push_back(nullptr);
  sources_ = std::move(sources);
}

PieceTable::~PieceTable() { Release(root_); }

void PieceTable::Load(std::string bytes) {
  auto owner = std::make_shared<const std::string>(std::move(bytes));
  // The view is taken before `owner` is moved from; the string itself stays where it is, so the
  // view remains good.
  const std::string_view view = *owner;
  Load(std::move(owner), view);
}

void PieceTable::Load(std::shared_ptr<const void> owner, std::string_view bytes) {
  if (static_cast<std::int64_t>(bytes.size()) > kMaxSize)
    throw std::length_error("The text is larger than the editor can hold.");
  // Validation and the new tree come before any member is touched, so text that is refused leaves
  // the old one in place. A break may straddle two pieces: with its CR at byte 4095 and its LF at
  // 4096, the LF is counted in the second piece.
  std::vector<Piece> pieces;
  pieces.reserve(bytes.size() / kMaxPiece + 1);
  for (std::size_t at = 0; at < bytes.size(); at += kMaxPiece) {
    const std::string_view part = bytes.substr(at, kMaxPiece);
    const std::int64_t breaks = CheckedBreaks(part, at > 0 && bytes[at - 1] == '\r');
    pieces.push_back({0, static_cast<std::uint32_t>(at), static_cast<std::uint16_t>(part.size()),
                      static_cast<std::uint16_t>(breaks)});
  }
  Node* const root = piecetree::Build(pieces);
  // The old size has to be read while root_ is still the old tree; Changed reports it as the bytes
  // removed.
  const std::int64_t oldSize = Size();
  Release(root_);
  root_ = root;
  auto sources = std::make_shared<Sources>();
  sources->data.push_back(bytes.data());
  sources->owners.push_back(std::move(owner));
  sources_ = std::move(sources);
  originalSize_ = static_cast<std::int64_t>(bytes.size());
  // The current chunk belongs to the old list of sources. With no room left in it, the next Append
  // opens a chunk in the new list.
  chunk_ = nullptr;
  chunkUsed_ = chunkSize_ = 0;
  ClearHistory();
  Changed(0, oldSize, originalSize_);
}

std::int64_t PieceTable::Size() const { return SumOf(root_).bytes; }
std::int64_t PieceTable::Breaks() const { return SumOf(root_).breaks; }

std::int64_t PieceTable::PieceCount() const {
  std::int64_t n = 0;
  Visit(root_, [&n](const Piece&) { ++n; });
  return n;
}

const char* PieceTable::Data(const Piece& piece) const {
  return sources_->data[piece.source] + piece.start;
}

std::int64_t PieceTable::LineStart(std::int64_t line) const {
  std::int64_t k = std::min(line, Breaks());
  if (k <= 0) return 0;
  const Node* n = root_;
  std::int64_t pos = 0;
  while (!n->leaf) {
    const Branch* b = AsBranch(n);
    int c = 0;
    for (; k > b->item[c].sums.breaks; ++c) {
      k -= b->item[c].sums.breaks;
      pos += b->item[c].sums.bytes;
    }
    n = b->item[c].child;
  }
  for (const Piece& p : std::span(AsLeaf(n)->item, n->count)) {
    if (k <= p.breaks) return pos + static_cast<std::int64_t>(NthBreak(Data(p), p.length, k)) + 1;
    k -= p.breaks;
    pos += p.length;
  }
  return pos;  // not reached: the breaks were counted
}

// Two bytes back from the next line's start is the CR, since a break is always CR LF.
std::int64_t PieceTable::LineEnd(std::int64_t line) const {
  return line < Breaks() ? LineStart(line + 1) - 2 : Size();
}

std::int64_t PieceTable::LineOf(std::int64_t offset) const {
  std::int64_t rest = std::clamp<std::int64_t>(offset, 0, Size());
  std::int64_t line = 0;
  const Node* n = root_;
  while (!n->leaf) {
    const Branch* b = AsBranch(n);
    int c = 0;
    // The last child is taken without a test, so an offset equal to Size() still ends in a leaf,
    // where the loop below runs out and returns all the breaks.
    for (; c + 1 < b->count && rest >= b->item[c].sums.bytes; ++c) {
      rest -= b->item[c].sums.bytes;
      line += b->item[c].sums.breaks;
    }
    n = b->item[c].child;
  }
  for (const Piece& p : std::span(AsLeaf(n)->item, n->count)) {
    if (rest < p.length) {
      const char* d = Data(p);
      const auto r = static_cast<std::size_t>(rest);
      // Only the shorter side of the piece is scanned: for r = 3000 in a piece of 4096 bytes, the
      // last 1096 are counted and taken from the piece's total.
      return line +
             (r <= p.length / 2 ? CountBreaks(d, r) : p.breaks - CountBreaks(d + r, p.length - r));
    }
    rest -= p.length;
    line += p.breaks;
  }
  return line;
}

// Returns 0 outside the text, which lets Snapped probe the offset Size() without a test of its
// own.
char PieceTable::At(std::int64_t offset) const {
  char c = 0;
  if (offset >= 0 && offset < Size())
    ReadNode(root_, offset, offset + 1, *sources_, [&c](std::string_view s) { c = s[0]; });
  return c;
}

std::int64_t PieceTable::Snapped(std::int64_t offset) const {
  offset = std::clamp<std::int64_t>(offset, 0, Size());
  return offset > 0 && At(offset) == '\n' ? offset - 1 : offset;
}

// Offsets are clamped but not snapped, so a range may begin or end between a CR and its LF, unlike
// in Replace and TakeSnapshot. A reversed range reads nothing.
void PieceTable::Read(std::int64_t from, std::int64_t to,
                      const std::function<void(std::string_view)>& sink) const {
  from = std::clamp<std::int64_t>(from, 0, Size());
  to = std::clamp<std::int64_t>(to, from, Size());
  if (from < to) ReadNode(root_, from, to, *sources_, sink);
}

std::string PieceTable::Bytes(std::int64_t from, std::int64_t to) const {
  std::string out;
  Read(from, to, [&out](std::string_view s) { out.append(s); });
  return out;
}

std::string_view PieceTable::Text() const {
  if (textValid_) return textView_;
  const std::int64_t size = Size();
  // Unedited, the text is the original buffer itself.
  std::int64_t next = 0;
  // Equal size is not enough, as one character may have replaced another. Each piece must also
  // start in source 0 where the one before ended, which can hold again after an undo, however
  // finely the text is cut.
  const bool original = size == originalSize_ && Visit(root_, [&next](const Piece& p) {
                          if (p.source != 0 || p.start != next) return false;
                          next += p.length;
                          return true;
                        });
  if (original) {
    textView_ = std::string_view(sources_->data[0], static_cast<std::size_t>(size));
  } else {
    text_.reset(new char[static_cast<std::size_t>(size)]);
    char* out = text_.get();
    ReadNode(root_, 0, size, *sources_, [&out](std::string_view s) {
      std::memcpy(out, s.data(), s.size());
      out += s.size();
    });
    textView_ = std::string_view(text_.get(), static_cast<std::size_t>(size));
  }
  textValid_ = true;
  return textView_;
}

PieceTable::Snapshot PieceTable::TakeSnapshot(std::int64_t from, std::int64_t to) const {
  from = Snapped(from);
  // A `to` before `from` gives an empty range rather than a negative size.
  to = std::max(from, Snapped(to));
  return Snapshot(root_, sources_, {from, to});
}

PieceTable::Stretch PieceTable::Append(std::string_view bytes, std::uint32_t chunk) {
  const auto n = static_cast<std::uint32_t>(bytes.size());
  // A Stretch names a single source, so the bytes must lie in one chunk: if 100 bytes are free and
  // 200 come, the 100 stay unused and a new chunk is opened.
  if (n > chunkSize_ - chunkUsed_) {
    const std::uint32_t size = std::max({kChunk, chunk, n});
    std::shared_ptr<char[]> chunk(new char[size]);
    // Snapshots may hold the present list and read it on another thread, so a longer copy takes
    // its place instead of the list growing. The buffers themselves are shared, not copied.
    auto sources = std::make_shared<Sources>(*sources_);
    sources->data.push_back(chunk.get());
    sources->owners.push_back(std::shared_ptr<const void>(chunk, chunk.get()));
    sources_ = std::move(sources);
    chunk_ = chunk.get();
    chunkUsed_ = 0;
    chunkSize_ = size;
  }
  std::memcpy(chunk_ + chunkUsed_, bytes.data(), n);
  const Stretch added{static_cast<std::uint32_t>(sources_->data.size() - 1), chunkUsed_, n};
  chunkUsed_ += n;
  return added;
}

std::vector<Piece> PieceTable::PiecesOf(const Stretch& stretch) const {
  std::vector<Piece> out;
  const char* d = sources_->data[stretch.source] + stretch.start;
  // A stretch of 10000 bytes becomes pieces of 4096, 4096 and 1808.
  for (std::uint32_t at = 0; at < stretch.length; at += kMaxPiece) {
    const std::uint32_t length = std::min(kMaxPiece, stretch.length - at);
    out.push_back({stretch.source, stretch.start + at, static_cast<std::uint16_t>(length),
                   static_cast<std::uint16_t>(CountBreaks(d + at, length))});
  }
  return out;
}

PieceTable::Range PieceTable::Replace(std::int64_t from, std::int64_t to, std::string_view bytes,
                                      Edit edit) {
  // Both ends are snapped and the new bytes checked before anything changes. Together these keep
  // every LF behind its CR, whatever lies on either side of the range.
  from = Snapped(from);
  to = std::max(from, Snapped(to));
  CheckedBreaks(bytes);
  if (Size() - (to - from) + static_cast<std::int64_t>(bytes.size()) > kMaxSize)
    throw std::length_error("The text is larger than the editor can hold.");
  const bool undoable = edit != Edit::NoUndo;
  // NoUndo clears the history even when the edit turns out to be empty.
  if (!undoable) ClearHistory();
  if (from == to && bytes.empty()) return {from, from};

  const Stretch added = bytes.empty() ? Stretch{0, 0, 0} : Append(bytes);
  // Redo steps go before removed_.size() is read below: this step's pieces must begin right where
  // those of the last applied step end.
  if (undoable) DropRedo();
  const std::vector<Piece> pieces = PiecesOf(added);
  // Gathered apart: the last step's pieces must not be joined to this one's.
  std::vector<Piece> gone;
  piecetree::Splice(root_, *sources_, from, to, undoable ? &gone : nullptr, pieces.data(),
                    pieces.size());
  if (undoable) {
    const auto removedFirst = static_cast<std::uint32_t>(removed_.size());
    removed_.insert(removed_.end(), gone.begin(), gone.end());
    // `from` is at most kMaxSize, which just fits the 31 bits of Step::at. `opens` stays 0 here;
    // Record sets it if the edit starts an undo step.
    Record({static_cast<std::uint32_t>(from), 0, removedFirst, added}, to - from, edit);
  }
  Changed(from, to - from, added.length);
  return {from, from + added.length};
}

PieceTable::Range PieceTable::ReplaceEach(std::int64_t from, std::int64_t to, std::int64_t length,
                                          std::string_view bytes,
                                          const std::function<std::int64_t()>& next,
                                          std::int64_t maxSize) {
  from = Snapped(from);
  to = std::max(from, Snapped(to));
  CheckedBreaks(bytes);
  const Stretch one = bytes.empty() ? Stretch{0, 0, 0} : Append(bytes);
  const std::vector<Piece> replacement = PiecesOf(one);
  // Every piece read or copied is in these buffers, whatever Append adds to them afterwards.
  const std::shared_ptr<const Sources> sources = sources_;
  piecetree::Reader reader(root_, *sources);
  const std::int64_t size = Size();
  // Does what Snapped does, but through the reader, which serves the many ranges in place of a
  // descent from the root for each probe.
  auto snapped = [&reader, size](std::int64_t at) {
    at = std::clamp<std::int64_t>(at, 0, size);
    return at > 0 && at < size && reader.At(at) == '\n' ? at - 1 : at;
  };

  std::vector<Piece> out;  // the pieces of the new [from, to)
  std::vector<Piece> part;
  std::uint32_t copied = 0;
  // A stretch between ranges that takes, with a replacement, fewer bytes than the two pieces it
  // would need is copied into the add buffer instead, joined to the replacements beside it.
  constexpr std::int64_t kCopied = 2 * sizeof(Piece);
  auto copy = [&](const std::vector<Piece>& pieces) {
    for (const Piece& p : pieces) {
      // Chunks that grow with what is copied, so that few are added.
      const Stretch s = Append({sources->data[p.source] + p.start, p.length},
                               std::clamp<std::uint32_t>(copied, kChunk, 256 * kChunk));
      copied += s.length;
      piecetree::Push(out, {s.source, s.start, p.length, p.breaks});
    }
  };
  bool joined = false;   // the last bytes in `out` are copied: a copy now joins them
  bool pending = false;  // the replacement of the last range is yet to go into `out`
  auto place = [&](bool join) {
    if (!pending) return;
    if (join)
      copy(replacement);
    else
      out.insert(out.end(), replacement.begin(), replacement.end());
    joined = join;
  };
  std::int64_t at = from;  // the text before `at` is accounted for
  for (std::int64_t start; (start = next()) >= 0;) {
    // Order is checked on the snapped ends. An exception here or at the size check leaves text and
    // history alone, as the tree is spliced only at the end; only the add buffer has grown.
    const std::int64_t a = snapped(start), b = std::max(a, snapped(start + length));
    if (a < at || b > to) throw std::invalid_argument("The ranges are not in order.");
    part.clear();
    reader.Take(at, a, part);
    // A Piece takes 12 bytes, so kCopied is 24: a stretch of 5 bytes with a replacement of 10 is
    // copied, one of 20 is not.
    const bool small = a - at + static_cast<std::int64_t>(bytes.size()) < kCopied;
    // The previous range's replacement waits until now because whether to copy it depends on both
    // neighbours: it is copied if the stretch before it was, or if the one after it will be.
    place(joined || small);
    if (small) {
      copy(part);
      joined = true;
    } else {
      for (const Piece& p : part) piecetree::Push(out, p);
      joined = false;
    }
    pending = true;
    at = b;
  }
  place(joined);
  reader.Take(at, to, out);

  std::int64_t added = 0;
  for (const Piece& p : out) added += p.length;
  if (size - (to - from) + added > std::min(maxSize, kMaxSize))
    throw std::length_error("The text is larger than the editor can hold.");
  ClearHistory();
  if (from == to && added == 0) return {from, from};
  // Takes sources_, not the list kept above: `out` may name chunks that Append has added since.
  piecetree::Splice(root_, *sources_, from, to, nullptr, out.data(), out.size());
  Changed(from, to - from, added);
  return {from, from + added};
}

// --- History

std::size_t PieceTable::RemovedEnd(std::size_t step) const {
  // A step stores only where its pieces begin; the last one owns everything up to the end of
  // removed_. Record relies on this to let the last step take in more pieces.
  return step + 1 < steps_.size() ? steps_[step + 1].removedFirst : removed_.size();
}

std::int64_t PieceTable::RemovedBytes(std::size_t step) const {
  std::int64_t bytes = 0;
  for (std::size_t i = steps_[step].removedFirst, end = RemovedEnd(step); i < end; ++i)
    bytes += removed_[i].length;
  return bytes;
}

void PieceTable::Record(Step step, std::int64_t removedBytes, Edit edit) {
  const std::int64_t at = step.at;
  // A typed character must start at the caret the last edit left. For deletions, a Delete starts
  // at that caret and a Backspace ends at it. Within a group every edit joins, wherever it is.
  const bool joins =
      open_ &&
      (run_ == Run::Group ||
       (run_ == Run::Typing && edit == Edit::Typing && removedBytes == 0 && at == caret_) ||
       (run_ == Run::Deleting && edit == Edit::Deleting && step.added.length == 0 &&
        (at == caret_ || at + removedBytes == caret_)));
  caret_ = at + step.added.length;
  // A group's first edit also comes here, because BeginGroup leaves open_ false: it opens the
  // step, and run_ stays Group so that later edits join.
  if (!joins) {
    if (run_ != Run::Group)
      run_ = edit == Edit::Typing     ? Run::Typing
             : edit == Edit::Deleting ? Run::Deleting
                                      : Run::None;
    open_ = run_ != Run::None;
    step.opens = 1;
    steps_.push_back(step);
    done_ = steps_.size();
    return;
  }
  Step& last = steps_.back();
  Stretch& typed = last.added;
  // Growing the stretch needs the new bytes to be next to it both in the buffer and in the text.
  // When typing moves to a new chunk, the edit gets a Step of its own below, without `opens`, and
  // is still undone with the rest.
  if (run_ == Run::Typing && typed.source == step.added.source &&
      typed.start + typed.length == step.added.start && last.at + typed.length == at) {
    typed.length += step.added.length;  // the next character of the typed stretch
    return;
  }
  if (run_ == Run::Deleting && typed.length == 0) {
    // One removed stretch: a Backspace's bytes go before the last ones, a Delete's after.
    std::size_t seam = step.removedFirst;
    if (at + removedBytes == last.at) {
      // Backspacing "d" and then "c" from "abcd" leaves "d", "c" in removed_. The rotation makes
      // it "c", "d", the order in which Undo puts them back, with the seam after the new pieces,
      // and the step now starts at "c".
      std::rotate(removed_.begin() + last.removedFirst, removed_.begin() + step.removedFirst,
                  removed_.end());
      seam = last.removedFirst + (removed_.size() - step.removedFirst);
      last.at = step.at;
    }
    // The two may be one stretch of the same buffer.
    if (seam > last.removedFirst && seam < removed_.size()) {
      std::vector<Piece> two{removed_[seam - 1]};
      piecetree::Push(two, removed_[seam]);
      if (two.size() == 1) {
        removed_[seam - 1] = two[0];
        removed_.erase(removed_.begin() + static_cast<std::ptrdiff_t>(seam));
      }
    }
    return;
  }
  steps_.push_back(step);
  done_ = steps_.size();
}

void PieceTable::DropRedo() {
  if (done_ == steps_.size()) return;
  // Must precede the cut of steps_, since it reads the first step to be dropped.
  removed_.resize(steps_[done_].removedFirst);
  steps_.resize(done_);
  open_ = false;
}

void PieceTable::ClearHistory() {
  // Swapping with empty deques gives their memory back, which clear() need not do. The add buffer
  // keeps its bytes.
  std::deque<Step>().swap(steps_);
  std::deque<Piece>().swap(removed_);
  done_ = 0;
  open_ = false;
  run_ = Run::None;
}

void PieceTable::BeginGroup() {
  EndGroup();
  run_ = Run::Group;
}

void PieceTable::EndGroup() {
  open_ = false;
  run_ = Run::None;
}

std::optional<PieceTable::Range> PieceTable::Undo() {
  if (!CanUndo()) return std::nullopt;
  EndGroup();
  Range range;
  // Steps are undone last first, since each `at` is an offset in the text as the steps before it
  // left it. The loop ends after the step that opened the group or run.
  do {
    const std::size_t i = --done_;
    const Step& s = steps_[i];
    // Splice takes a contiguous array, which a deque is not.
    const std::vector<Piece> back(removed_.begin() + s.removedFirst,
                                  removed_.begin() + static_cast<std::ptrdiff_t>(RemovedEnd(i)));
    std::int64_t bytes = 0;
    for (const Piece& p : back) bytes += p.length;
    piecetree::Splice(root_, *sources_, s.at, std::int64_t{s.at} + s.added.length, nullptr,
                      back.data(), back.size());
    Changed(s.at, s.added.length, bytes);
    range = {s.at, std::int64_t{s.at} + bytes};
  } while (!steps_[done_].opens);
  return range;
}

std::optional<PieceTable::Range> PieceTable::Redo() {
  if (!CanRedo()) return std::nullopt;
  EndGroup();
  Range range;
  do {
    // Runs forward to the next step that opens, so a whole group returns at once. The pieces that
    // go are already in removed_, so only their byte count is needed.
    const std::size_t i = done_++;
    const Step& s = steps_[i];
    const std::int64_t bytes = RemovedBytes(i);
    const std::vector<Piece> pieces = PiecesOf(s.added);
    piecetree::Splice(root_, *sources_, s.at, std::int64_t{s.at} + bytes, nullptr, pieces.data(),
                      pieces.size());
    Changed(s.at, bytes, s.added.length);
    range = {s.at, std::int64_t{s.at} + s.added.length};
  } while (done_ < steps_.size() && !steps_[done_].opens);
  return range;
}

void PieceTable::Changed(std::int64_t at, std::int64_t removed, std::int64_t added) {
  ++revision_;
  textValid_ = false;
  text_.reset();
  textView_ = {};
  // Called last, so that the handler finds the new text and no stale cached view. Undo and Redo
  // call it for each step of a group, with offsets that fit the text at that moment.
  if (changed_) changed_(at, removed, added);
}

}  // namespace platform
