#include "platform/piecetree.h"

#include <algorithm>

#include "platform/breakscan.h"

namespace platform::piecetree {

using breakscan::CountBreaks;

Sums SumOf(const Node* n) {
  Sums s;
  if (n->leaf) {
    for (const Piece& p : std::span(AsLeaf(n)->item, n->count)) {
      s.bytes += p.length;
      s.breaks += p.breaks;
    }
  } else {
    for (const Entry& e : std::span(AsBranch(n)->item, n->count)) s += e.sums;
  }
  return s;
}

void Retain(Node* n) { n->refs.fetch_add(1, std::memory_order_relaxed); }

void Release(Node* n) {
  if (!n || n->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (n->leaf) {
    delete AsLeaf(n);
  } else {
    for (const Entry& e : std::span(AsBranch(n)->item, n->count)) Release(e.child);
    delete AsBranch(n);
  }
}

namespace {

// The node in `slot`, the tree's own: one shared with a snapshot is copied first.
template <typename N>
N* Own(Node*& slot) {
  if (slot->refs.load(std::memory_order_acquire) == 1) return static_cast<N*>(slot);
  auto* copy = new N;
  const N* from = static_cast<const N*>(slot);
  copy->count = from->count;
  std::copy_n(from->item, from->count, copy->item);
  if constexpr (std::is_same_v<N, Branch>)
    for (const Entry& e : std::span(copy->item, copy->count)) Retain(e.child);
  Release(slot);
  slot = copy;
  return copy;
}

Node* OwnNode(Node*& slot) {
  return slot->leaf ? static_cast<Node*>(Own<Leaf>(slot)) : static_cast<Node*>(Own<Branch>(slot));
}

// A node emptied of its items (they moved elsewhere) goes without releasing them.
void FreeShell(Node* n) {
  n->count = 0;
  Release(n);
}

// What the tree edits need: the buffers, where removed pieces go, and room to build a leaf in.
struct Context {
  const Sources& sources;
  std::vector<Piece>* removed;
  std::vector<Piece> scratch;

  Piece Part(const Piece& p, std::uint32_t from, std::uint32_t length) const {
    return piecetree::Part(sources, p, from, length);
  }
};

// Writes `items` into `first` and, past its room, into new nodes of the same kind, all equally
// full; the new ones are appended to `extra`.
template <typename N>
void Distribute(N* first, const typename N::Item* items, std::size_t n, std::vector<Node*>& extra) {
  const std::size_t nodes = std::max<std::size_t>(1, (n + N::kMax - 1) / N::kMax);
  std::size_t at = 0;
  for (std::size_t k = 0; k < nodes; ++k) {
    const std::size_t take = n / nodes + (k < n % nodes ? 1 : 0);
    N* node = k == 0 ? first : new N;
    std::copy_n(items + at, take, node->item);
    node->count = static_cast<std::uint16_t>(take);
    if (k > 0) extra.push_back(node);
    at += take;
  }
}

Entry EntryOf(Node* n) { return {n, SumOf(n)}; }

// Puts `nodes` into branch `b` before child `at`, splitting `b` past its room.
void InsertChildren(Branch* b, int at, const std::vector<Node*>& nodes, std::vector<Node*>& extra) {
  if (nodes.empty()) return;
  std::vector<Entry> all(b->item, b->item + at);
  for (Node* n : nodes) all.push_back(EntryOf(n));
  all.insert(all.end(), b->item + at, b->item + b->count);
  Distribute(b, all.data(), all.size(), extra);
}

void RemoveChildren(Branch* b, int at, int n) {
  std::copy(b->item + at + n, b->item + b->count, b->item + at);
  b->count = static_cast<std::uint16_t>(b->count - n);
}

// Joins `r` to `l` where both fit in one node (r then goes), else shares their items equally.
template <typename N>
bool Join(N* l, N* r) {
  const int total = l->count + r->count;
  if (total <= N::kMax) {
    std::copy_n(r->item, r->count, l->item + l->count);
    l->count = static_cast<std::uint16_t>(total);
    FreeShell(r);
    return true;
  }
  typename N::Item all[2 * N::kMax];
  std::copy_n(l->item, l->count, all);
  std::copy_n(r->item, r->count, all + l->count);
  const int left = total - total / 2;
  std::copy_n(all, left, l->item);
  std::copy_n(all + left, total - left, r->item);
  l->count = static_cast<std::uint16_t>(left);
  r->count = static_cast<std::uint16_t>(total - left);
  return false;
}

bool Underfull(const Node* n) { return n->count < (n->leaf ? Leaf::kMin : Branch::kMin); }

// Joins child `c` of `b` with a neighbour while it has too few items.
void Refill(Branch* b, int c) {
  while (b->count > 1 && c < b->count && Underfull(b->item[c].child)) {
    const int l = c + 1 < b->count ? c : c - 1, r = l + 1;
    bool joined;
    if (b->item[l].child->leaf)
      joined = Join(Own<Leaf>(b->item[l].child), Own<Leaf>(b->item[r].child));
    else
      joined = Join(Own<Branch>(b->item[l].child), Own<Branch>(b->item[r].child));
    b->item[l].sums = SumOf(b->item[l].child);
    if (!joined) {
      b->item[r].sums = SumOf(b->item[r].child);
      return;
    }
    RemoveChildren(b, r, 1);
    c = l;
  }
}

// Every piece under `n`, in order, joined where they can be.
void Collect(const Node* n, std::vector<Piece>& out) {
  Visit(n, [&out](const Piece& p) { Push(out, p); });
}

// Removes [from, to) (within the node, from < to) from the node, which is the tree's own. Nodes
// that a split adds after it go to `extra`.
void EraseIn(Node* node, std::int64_t from, std::int64_t to, Context& cx,
             std::vector<Node*>& extra) {
  if (node->leaf) {
    Leaf* leaf = AsLeaf(node);
    std::vector<Piece>& kept = cx.scratch;
    kept.clear();
    std::int64_t pos = 0;
    for (const Piece& p : std::span(leaf->item, leaf->count)) {
      const std::int64_t end = pos + p.length;
      if (end <= from || pos >= to) {
        Push(kept, p);
      } else {
        const auto cutFrom = static_cast<std::uint32_t>(std::max(from, pos) - pos);
        const auto cutTo = static_cast<std::uint32_t>(std::min(to, end) - pos);
        if (cutFrom > 0) Push(kept, cx.Part(p, 0, cutFrom));
        if (cx.removed) Push(*cx.removed, cx.Part(p, cutFrom, cutTo - cutFrom));
        if (cutTo < p.length) Push(kept, cx.Part(p, cutTo, p.length - cutTo));
      }
      pos = end;
    }
    Distribute(leaf, kept.data(), kept.size(), extra);
    return;
  }
  Branch* b = AsBranch(node);
  std::int64_t pos = 0;
  int first = -1, dropFrom = -1, dropped = 0;
  std::vector<Node*> split;
  for (int c = 0; c < b->count && pos < to; ++c) {
    Entry& e = b->item[c];
    const std::int64_t end = pos + e.sums.bytes;
    if (end > from) {
      if (first < 0) first = c;
      if (from <= pos && end <= to) {
        if (cx.removed) Collect(e.child, *cx.removed);
        Release(e.child);
        if (dropFrom < 0) dropFrom = c;
        ++dropped;
      } else {
        Node* child = OwnNode(e.child);
        EraseIn(child, std::max(from, pos) - pos, std::min(to, end) - pos, cx, split);
        e.sums = SumOf(child);
        if (!split.empty()) {
          // Only a range inside one child splits a piece; nothing else is removed here.
          InsertChildren(b, c + 1, split, extra);
          return;
        }
      }
    }
    pos = end;
  }
  if (dropped) RemoveChildren(b, dropFrom, dropped);
  // The children that lost bytes at either end of the range are now side by side.
  if (first >= 0) {
    Refill(b, std::min(first + 1, b->count - 1));
    Refill(b, std::min(first, b->count - 1));
  }
}

// Puts `pieces` at `at` (within the node) into the node, which is the tree's own.
void InsertIn(Node* node, std::int64_t at, const Piece* pieces, std::size_t count, Context& cx,
              std::vector<Node*>& extra) {
  if (node->leaf) {
    Leaf* leaf = AsLeaf(node);
    std::vector<Piece>& out = cx.scratch;
    out.clear();
    bool placed = false;
    auto place = [&] {
      for (std::size_t i = 0; i < count; ++i) Push(out, pieces[i]);
      placed = true;
    };
    std::int64_t pos = 0;
    for (const Piece& p : std::span(leaf->item, leaf->count)) {
      if (!placed && at <= pos) place();
      if (!placed && at < pos + p.length) {
        const auto left = static_cast<std::uint32_t>(at - pos);
        Push(out, cx.Part(p, 0, left));
        place();
        Push(out, cx.Part(p, left, p.length - left));
      } else {
        Push(out, p);
      }
      pos += p.length;
    }
    if (!placed) place();
    Distribute(leaf, out.data(), out.size(), extra);
    return;
  }
  Branch* b = AsBranch(node);
  std::int64_t pos = 0;
  int c = 0;
  // At a boundary the left child takes it: a piece ending there may grow instead.
  while (c + 1 < b->count && at > pos + b->item[c].sums.bytes) pos += b->item[c++].sums.bytes;
  Entry& e = b->item[c];
  Node* child = OwnNode(e.child);
  std::vector<Node*> split;
  InsertIn(child, at - pos, pieces, count, cx, split);
  e.sums = SumOf(child);
  InsertChildren(b, c + 1, split, extra);
}

// Packs `level` (nodes of one height) into parents until one node is left.
Node* Root(std::vector<Node*> level) {
  while (level.size() > 1) {
    std::vector<Entry> entries;
    entries.reserve(level.size());
    for (Node* n : level) entries.push_back(EntryOf(n));
    std::vector<Node*> parents;
    auto* first = new Branch;
    parents.push_back(first);
    Distribute(first, entries.data(), entries.size(), parents);
    level = std::move(parents);
  }
  return level.front();
}

}  // namespace

Node* NewLeaf() { return new Leaf; }

Piece Part(const Sources& sources, const Piece& p, std::uint32_t from, std::uint32_t length) {
  if (from == 0 && length == p.length) return p;
  const char* d = sources.data[p.source] + p.start;
  std::int64_t breaks;
  if (length <= p.length / 2)
    breaks = CountBreaks(d + from, length);
  else
    breaks =
        p.breaks - CountBreaks(d, from) - CountBreaks(d + from + length, p.length - from - length);
  return {p.source, p.start + from, static_cast<std::uint16_t>(length),
          static_cast<std::uint16_t>(breaks)};
}

void Reader::Seek(std::int64_t offset) {
  if (!leaf_ || offset < leafStart_ || offset >= leafEnd_) {
    // From the root down to the leaf that holds it.
    const Node* n = root_;
    std::int64_t pos = 0;
    std::int64_t end = n->leaf ? SumOf(n).bytes : 0;
    while (!n->leaf) {
      const Branch* b = AsBranch(n);
      int c = 0;
      for (; c + 1 < b->count && offset >= pos + b->item[c].sums.bytes; ++c)
        pos += b->item[c].sums.bytes;
      end = pos + b->item[c].sums.bytes;
      n = b->item[c].child;
    }
    leaf_ = n;
    leafStart_ = pieceStart_ = pos;
    leafEnd_ = end;
    index_ = 0;
  }
  while (offset < pieceStart_) pieceStart_ -= AsLeaf(leaf_)->item[--index_].length;
  while (offset >= pieceStart_ + Current().length)
    pieceStart_ += AsLeaf(leaf_)->item[index_++].length;
}

char Reader::At(std::int64_t offset) {
  Seek(offset);
  const Piece& p = Current();
  return sources_.data[p.source][p.start + (offset - pieceStart_)];
}

void Reader::Take(std::int64_t from, std::int64_t to, std::vector<Piece>& out) {
  while (from < to) {
    Seek(from);
    const Piece& p = Current();
    const auto a = static_cast<std::uint32_t>(from - pieceStart_);
    const auto z = static_cast<std::uint32_t>(std::min(to, pieceStart_ + p.length) - pieceStart_);
    Push(out, Part(sources_, p, a, z - a));
    from = pieceStart_ + z;
  }
}

void Push(std::vector<Piece>& v, const Piece& p) {
  if (p.length == 0) return;
  if (!v.empty()) {
    Piece& b = v.back();
    if (b.source == p.source && b.start + b.length == p.start &&
        b.length + p.length <= PieceTable::kMaxPiece) {
      b.length = static_cast<std::uint16_t>(b.length + p.length);
      b.breaks = static_cast<std::uint16_t>(b.breaks + p.breaks);
      return;
    }
  }
  v.push_back(p);
}

Node* Build(const std::vector<Piece>& pieces) {
  std::vector<Node*> leaves;
  auto* first = new Leaf;
  leaves.push_back(first);
  Distribute(first, pieces.data(), pieces.size(), leaves);
  return Root(std::move(leaves));
}

void Splice(Node*& root, const Sources& sources, std::int64_t from, std::int64_t to,
            std::vector<Piece>* removed, const Piece* pieces, std::size_t count) {
  Context cx{sources, removed, {}};
  cx.scratch.reserve(kLeafMax + 2);
  std::vector<Node*> extra;
  auto grow = [&root, &extra] {
    if (extra.empty()) return;
    extra.insert(extra.begin(), root);
    root = Root(std::move(extra));
    extra.clear();
  };
  if (from < to) {
    EraseIn(OwnNode(root), from, to, cx, extra);
    grow();
    while (!root->leaf && root->count <= 1) {
      Node* shell = root;
      root = shell->count ? AsBranch(shell)->item[0].child : new Leaf;
      FreeShell(shell);
    }
  }
  if (count > 0) {
    InsertIn(OwnNode(root), from, pieces, count, cx, extra);
    grow();
  }
}

}  // namespace platform::piecetree
