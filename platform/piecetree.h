#pragma once
// The tree inside PieceTable: a B+ tree whose leaves hold pieces and whose branches hold their
// children with each subtree's byte and line-break counts. Nodes are reference counted and
// shared with snapshots; an edit copies a shared node before it changes it.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/piecetable.h"

namespace platform {

// A tree node: a leaf holds pieces, a branch holds children with their subtrees' counts. Nodes
// are shared with snapshots and copied before the table changes a shared one.
struct PieceTable::Node {
  std::atomic<std::uint32_t> refs{1};
  bool leaf;
  std::uint16_t count = 0;
  explicit Node(bool isLeaf) : leaf(isLeaf) {}
};

// The buffers pieces point into: 0 is the original, the others the add chunks. Replaced, not
// changed, when a chunk is added, so that a snapshot keeps the list it was taken with.
struct PieceTable::Sources {
  std::vector<const char*> data;
  std::vector<std::shared_ptr<const void>> owners;
};

namespace piecetree {

using Node = PieceTable::Node;
using Piece = PieceTable::Piece;
using Sources = PieceTable::Sources;

constexpr int kLeafMax = 64;
constexpr int kBranchMax = 32;

struct Sums {
  std::int64_t bytes = 0, breaks = 0;
  Sums& operator+=(const Sums& s) {
    bytes += s.bytes;
    breaks += s.breaks;
    return *this;
  }
};

struct Entry {
  Node* child;
  Sums sums;
};

template <typename T, int Max>
struct Items : Node {
  static constexpr int kMax = Max;
  static constexpr int kMin = Max / 4;  // fewer, and the node is joined with a neighbour
  using Item = T;
  Items() : Node(std::is_same_v<T, Piece>) {}
  T item[Max];
};
using Leaf = Items<Piece, kLeafMax>;
using Branch = Items<Entry, kBranchMax>;

inline Leaf* AsLeaf(Node* n) { return static_cast<Leaf*>(n); }
inline const Leaf* AsLeaf(const Node* n) { return static_cast<const Leaf*>(n); }
inline Branch* AsBranch(Node* n) { return static_cast<Branch*>(n); }
inline const Branch* AsBranch(const Node* n) { return static_cast<const Branch*>(n); }

Sums SumOf(const Node* n);
void Retain(Node* n);
// Drops a reference; the last one frees the node and releases its children.
void Release(Node* n);
Node* NewLeaf();

// Appends `p` to `v`, joined to the last piece when they are one stretch of a buffer.
void Push(std::vector<Piece>& v, const Piece& p);

// [from, from + length) of `p`, its breaks counted over the shorter of it and the rest.
Piece Part(const Sources& sources, const Piece& p, std::uint32_t from, std::uint32_t length);

// Reads a tree's pieces at any offsets, cheaply where each is near the one before: it keeps the
// leaf it last stood in. The tree must not change while it reads.
class Reader {
 public:
  Reader(const Node* root, const Sources& sources) : root_(root), sources_(sources) {}
  // The byte at `offset`, inside the text.
  char At(std::int64_t offset);
  // The pieces of [from, to), cut to it, appended to `out` with Push.
  void Take(std::int64_t from, std::int64_t to, std::vector<Piece>& out);

 private:
  // The piece that holds `offset` (inside the text) becomes the current one.
  void Seek(std::int64_t offset);
  const Piece& Current() const { return AsLeaf(leaf_)->item[index_]; }

  const Node* root_;
  const Sources& sources_;
  const Node* leaf_ = nullptr;
  std::int64_t leafStart_ = 0, leafEnd_ = 0;
  int index_ = 0;
  std::int64_t pieceStart_ = 0;  // where the current piece starts
};

// A tree over `pieces`, every node full.
Node* Build(const std::vector<Piece>& pieces);
// Removes [from, to) from the tree (its pieces appended to `removed` unless null), then puts
// `pieces` at `from`. Keeps every leaf at one depth and every node but the root at least a
// quarter full.
void Splice(Node*& root, const Sources& sources, std::int64_t from, std::int64_t to,
            std::vector<Piece>* removed, const Piece* pieces, std::size_t count);

// Calls `fn` for every piece under `n`, in order, while it returns true (or nothing).
template <typename Fn>
bool Visit(const Node* n, const Fn& fn) {
  if (n->leaf) {
    for (const Piece& p : std::span(AsLeaf(n)->item, n->count)) {
      if constexpr (std::is_same_v<decltype(fn(p)), bool>) {
        if (!fn(p)) return false;
      } else {
        fn(p);
      }
    }
    return true;
  }
  for (const Entry& e : std::span(AsBranch(n)->item, n->count))
    if (!Visit(e.child, fn)) return false;
  return true;
}

// Hands the bytes of [from, to) under `n` to `sink`, one piece's stretch at a time.
template <typename Sink>
void ReadNode(const Node* n, std::int64_t from, std::int64_t to, const Sources& src,
              const Sink& sink) {
  std::int64_t pos = 0;
  if (n->leaf) {
    for (const Piece& p : std::span(AsLeaf(n)->item, n->count)) {
      if (pos >= to) return;
      const std::int64_t end = pos + p.length;
      if (end > from) {
        const std::int64_t a = std::max(from, pos) - pos, z = std::min(to, end) - pos;
        sink(std::string_view(src.data[p.source] + p.start + a, static_cast<std::size_t>(z - a)));
      }
      pos = end;
    }
    return;
  }
  for (const Entry& e : std::span(AsBranch(n)->item, n->count)) {
    if (pos >= to) return;
    const std::int64_t end = pos + e.sums.bytes;
    if (end > from)
      ReadNode(e.child, std::max(from, pos) - pos, std::min(to, end) - pos, src, sink);
    pos = end;
  }
}

}  // namespace piecetree
}  // namespace platform
