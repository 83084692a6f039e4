/*
 * Checks the piece table, an editable text with undo, snapshots and line lookup, against plain
 * strings that get the same edits. The text it holds has LF only as the second half of a CR LF
 * break, and offsets between the two count as the CR's, so the string model must snap its offsets
 * the same way. One long random run mixes the operations; the shorter tests fix single rules such
 * as piece cuts, refused input, undo grouping and the size limit. ExpectText and ExpectLines
 * compare a table with the expected string, and ASSERT_NO_FATAL_FAILURE stops a test once they
 * fail fatally.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/piecetable.h"
#include "tests/unit/piecetable_model.h"

namespace {

using platform::PieceTable;
using Edit = PieceTable::Edit;
// The size at which loaded text is cut, so breaks placed around its multiples fall on piece
// boundaries.
constexpr std::int64_t kPiece = PieceTable::kMaxPiece;
using piecetable_model::ExpectLines;
using piecetable_model::ExpectText;
using piecetable_model::RandomHeld;
using piecetable_model::Snap;

// The model keeps whole texts: s is the current one, and undo and redo hold a full copy for each
// step. The random seed is fixed and SCOPED_TRACE names the step, so a failure can be repeated.
TEST(PieceTable, MatchesAPlainStringThroughRandomEditsUndoAndRedo) {
  std::mt19937 random(19);
  auto pick = [&random](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
  };
  PieceTable t;
  std::string s = RandomHeld(random, 25 * kPiece + 123);
  t.Load(s);
  std::vector<std::string> undo, redo;
  struct Kept {
    PieceTable::Snapshot snapshot;
    std::string text;
  };
  // Up to eight snapshots, each with the text it must still give after later edits have changed
  // the table.
  std::vector<Kept> kept;
  std::int64_t mostPieces = 0;

  // One undo step of the string model: `edits` applied to it and to the table alike.
  auto action = [&](const std::function<bool()>& edits) {
    // The copy is pushed just when something changed, because an edit without effect must not add
    // an undo step to the table either. EndGroup then closes any typing or deleting run; without
    // it, the next action of the same kind could join this step and the two histories would differ
    // in length.
    const std::string before = s;
    if (edits()) {
      undo.push_back(before);
      redo.clear();
    }
    t.EndGroup();
  };
  // An edit at snapped offsets; false when it changes nothing.
  auto replace = [&](std::int64_t from, std::int64_t to, const std::string& bytes, Edit edit) {
    // The model has to snap by itself, since a plain string would let an edit split a break.
    // Taking the larger of the two ends keeps the range from running backwards.
    from = Snap(s, from);
    to = std::max(from, Snap(s, to));
    const PieceTable::Range r = t.Replace(from, to, bytes, edit);
    EXPECT_EQ(r, (PieceTable::Range{from, from + static_cast<std::int64_t>(bytes.size())}));
    s.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), bytes);
    // Putting in bytes equal to those removed still counts as a change and so as an undo step.
    return from < to || !bytes.empty();
  };
  auto randomOffset = [&] { return pick(0, static_cast<std::int64_t>(s.size())); };
  auto size = [&] { return static_cast<std::int64_t>(s.size()); };
  // The bytes of the character before or at the caret: a break is two.
  auto charBefore = [&](std::int64_t c) { return c >= 2 && s[c - 1] == '\n' ? 2 : 1; };
  // Held text has LF only after CR, so an LF at c + 1 is enough to know that a break starts at c.
  auto charAt = [&](std::int64_t c) { return c + 1 < size() && s[c + 1] == '\n' ? 2 : 1; };

  constexpr int kSteps = 20000;
  for (int step = 0; step < kSteps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // A number from 0 to 99 picks the operation, so the bounds below are cumulative percentages:
    // 30 for small replacements, 10 for typing, and so on. Undo gets 20 (55 to 74) and redo 15 (75
    // to 89), which keeps the history from just growing.
    const int what = static_cast<int>(pick(0, 99));
    if (what < 30) {
      action([&] {
        const std::int64_t from = randomOffset(), to = std::min(size(), from + pick(0, 8));
        return replace(from, to, RandomHeld(random, pick(0, 10)), Edit::Other);
      });
    } else if (what < 40) {  // typing at a caret
      action([&] {
        std::int64_t caret = Snap(s, randomOffset());
        bool changed = false;
        for (int i = static_cast<int>(pick(1, 8)); i > 0; --i) {
          const std::string c = pick(0, 5) == 0 ? "\r\n" : RandomHeld(random, 1).substr(0, 1);
          changed |= replace(caret, caret, c, Edit::Typing);
          // The caret moves past what was typed, two bytes for a break, so that the next insert
          // touches this one and joins its undo step.
          caret += static_cast<std::int64_t>(c.size());
        }
        return changed;
      });
    } else if (what < 48) {  // Backspace or Delete at a caret
      action([&] {
        std::int64_t caret = Snap(s, randomOffset());
        const bool back = pick(0, 1) == 0;
        bool changed = false;
        for (int i = static_cast<int>(pick(1, 6)); i > 0; --i) {
          if (back && caret > 0) {
            const std::int64_t n = charBefore(caret);
            changed |= replace(caret - n, caret, "", Edit::Deleting);
            // Backspace moves the caret back by what it removed, while Delete leaves it in place.
            // Both take a break as two bytes.
            caret -= n;
          } else if (!back && caret < size()) {
            changed |= replace(caret, caret + charAt(caret), "", Edit::Deleting);
          }
        }
        return changed;
      });
    } else if (what < 52) {  // several edits as one step
      action([&] {
        // The group is closed by the EndGroup in action, after the last edit.
        t.BeginGroup();
        bool changed = false;
        for (int i = static_cast<int>(pick(1, 5)); i > 0; --i) {
          const std::int64_t from = randomOffset();
          changed |= replace(from, from + pick(0, 6), RandomHeld(random, pick(0, 6)), Edit::Other);
        }
        return changed;
      });
    } else if (what < 53) {  // a large stretch removed or put back: many leaves at once
      action([&] {
        const std::int64_t from = randomOffset(), to = std::min(size(), from + pick(0, size() / 4));
        return replace(from, to, "", Edit::Other);
      });
    } else if (what < 55) {
      action([&] {
        const std::int64_t from = randomOffset();
        return replace(from, from, RandomHeld(random, pick(kPiece, 3 * kPiece)), Edit::Other);
      });
    } else if (what < 90) {  // undo (more often) or redo
      const bool undoing = what < 75;
      std::vector<std::string>& back = undoing ? undo : redo;
      // Undo and redo are the same move in opposite directions: the current text goes onto one
      // stack and the top of the other becomes current. With nothing to take back, the table must
      // return no range and the model stays as it is.
      std::vector<std::string>& forth = undoing ? redo : undo;
      const bool had = !back.empty();
      ASSERT_EQ(undoing ? t.CanUndo() : t.CanRedo(), had);
      ASSERT_EQ((undoing ? t.Undo() : t.Redo()).has_value(), had);
      if (had) {
        forth.push_back(s);
        s = back.back();
        back.pop_back();
      }
    } else if (what < 91) {
      const std::int64_t from = randomOffset();
      replace(from, std::min(size(), from + pick(0, 8)), RandomHeld(random, pick(0, 8)),
              Edit::NoUndo);
      // An edit without undo makes the stored steps useless, as their offsets belong to the text
      // before it, so both histories are emptied.
      undo.clear();
      redo.clear();
    } else if (what < 95) {
      const std::int64_t from = Snap(s, randomOffset()), to = Snap(s, randomOffset());
      // A snapshot's ends are snapped and put in order first, so the model's substring starts and
      // ends where the table's does.
      const std::int64_t a = std::min(from, to), z = std::max(from, to);
      Kept k{t.TakeSnapshot(a, z), s.substr(static_cast<std::size_t>(a), z - a)};
      if (kept.size() < 8)
        kept.push_back(std::move(k));
      else
        kept[static_cast<std::size_t>(pick(0, 7))] = std::move(k);
    } else {
      // These offsets are not snapped: Bytes gives the raw range, even when it starts or ends
      // inside a break, and nothing when from is not below to.
      const std::int64_t from = randomOffset(), to = randomOffset();
      ASSERT_EQ(t.Bytes(from, to),
                from < to ? s.substr(static_cast<std::size_t>(from), to - from) : "");
    }
    ASSERT_EQ(t.Size(), size());
    if (step % 10 == 0) {
      ASSERT_NO_FATAL_FAILURE(ExpectText(t, s));
    }
    // Comparing lines is left to each 97th step and the last one. The kept snapshots are read
    // again here, many edits after they were taken.
    if (step % 97 == 0 || step == kSteps - 1) {
      ASSERT_NO_FATAL_FAILURE(ExpectLines(t, s, step == kSteps - 1 ? 1 : 53));
      for (const Kept& k : kept) ASSERT_EQ(k.snapshot.Bytes(), k.text);
      // Loading gives little more than 25 pieces, so passing the 2048 asked for below depends on
      // the edits cutting the text up.
      mostPieces = std::max(mostPieces, t.PieceCount());
    }
  }
  // The edits cut the text into enough pieces for a tree of three levels at times.
  EXPECT_GT(mostPieces, 64 * 32);
}

TEST(PieceTable, EmptyText) {
  PieceTable t;
  ASSERT_NO_FATAL_FAILURE(ExpectText(t, ""));
  ASSERT_NO_FATAL_FAILURE(ExpectLines(t, ""));
  // A line past the last one and a range past the end are allowed; in an empty text they give
  // offset 0 and no bytes.
  EXPECT_EQ(t.LineStart(3), 0);
  EXPECT_EQ(t.Bytes(0, 10), "");
  EXPECT_EQ(t.TakeSnapshot(0, 10).Bytes(), "");
  // Nothing is there to erase, so no undo step may appear. The insert and erase that follow are a
  // step each, and the single Undo brings back just the break.
  t.Erase(0, 5);
  EXPECT_FALSE(t.CanUndo());
  t.Insert(0, "\r\n");
  t.Erase(0, 2);
  ASSERT_NO_FATAL_FAILURE(ExpectText(t, ""));
  ASSERT_NO_FATAL_FAILURE(ExpectLines(t, ""));
  t.Undo();
  ASSERT_NO_FATAL_FAILURE(ExpectText(t, "\r\n"));
  ASSERT_NO_FATAL_FAILURE(ExpectLines(t, "\r\n"));
}

// Loaded text is cut into pieces of kMaxPiece bytes: breaks that straddle or touch the cuts.
TEST(PieceTable, BreaksAtPieceBoundaries) {
  std::string s(3 * kPiece, 'x');
  s[kPiece - 1] = '\r';  // a break split by the first cut
  s[kPiece] = '\n';
  s[2 * kPiece - 2] = '\r';  // one that ends the second piece
  s[2 * kPiece - 1] = '\n';
  s[2 * kPiece] = '\r';  // one that starts the third
  s[2 * kPiece + 1] = '\n';
  s[3 * kPiece - 1] = '\r';  // a CR character at the very end
  PieceTable t;
  t.Load(s);
  ASSERT_NO_FATAL_FAILURE(ExpectText(t, s));
  ASSERT_NO_FATAL_FAILURE(ExpectLines(t, s));
  // The LF is the first byte of the second piece, so snapping has to look back into the piece
  // before it.
  EXPECT_EQ(t.Snapped(kPiece), kPiece - 1);
  EXPECT_EQ(t.Snapped(2 * kPiece + 1), 2 * kPiece);
  // The final CR has no LF after it and is an ordinary character, so the end of the text stays
  // where it is.
  EXPECT_EQ(t.Snapped(3 * kPiece), 3 * kPiece);
  // Edits right at the cuts.
  t.Insert(kPiece, "ab");  // before the split break's CR
  s.insert(kPiece - 1, "ab");
  // After the insert both breaks sit two bytes later, at 2 * kPiece to 2 * kPiece + 3. The range
  // starts on the first one's LF and snaps back to its CR, so four bytes go, as in the model.
  t.Erase(2 * kPiece + 1, 2 * kPiece + 4);  // the two breaks that met at the second cut
  s.erase(2 * kPiece, 4);
  ASSERT_NO_FATAL_FAILURE(ExpectText(t, s));
  ASSERT_NO_FATAL_FAILURE(ExpectLines(t, s));
}

// No edit separates a break's CR from its LF: an offset between them is the CR's.
TEST(PieceTable, OffsetsInsideABreakMeanItsStart) {
  struct Case {
    std::int64_t from, to;
    std::string bytes, expected;
  };
  const std::string text = "ab\r\ncd\r\n";
  const Case cases[] = {
      {3, 3, "X", "abX\r\ncd\r\n"},          // an insert between CR and LF goes before the CR
      {3, 5, "", "abd\r\n"},                 // a range starting inside starts at the CR
      {1, 3, "Z", "aZ\r\ncd\r\n"},           // one ending inside ends at the CR
      {2, 3, "", "ab\r\ncd\r\n"},            // the CR alone: nothing
      {3, 7, "", "ab\r\n"},                  // both ends inside breaks
      {7, 7, "\r\nx", "ab\r\ncd\r\nx\r\n"},  // at the last break's LF
  };
  for (const Case& c : cases) {
    PieceTable t;
    t.Load(text);
    // In the case 3..7, offset 3 is the first LF and becomes 2, and 7 is the second LF and becomes
    // 6. Bytes 2 to 5, the first break and "cd", are removed, which leaves "ab" and the last
    // break.
    t.Replace(c.from, c.to, c.bytes);
    EXPECT_EQ(std::string(t.Text()), c.expected) << c.from << ".." << c.to;
    ASSERT_NO_FATAL_FAILURE(ExpectLines(t, c.expected));
  }
}

TEST(PieceTable, RefusesWhatIsNotHeldTextAndChangesNothing) {
  PieceTable t;
  t.Load("ab\r\ncd");
  // Taken before the refused calls: a throw must leave the text, the revision and the undo history
  // as they were.
  const std::uint64_t revision = t.Revision();
  for (const char* bytes : {"\n", "x\ny", "\r\n\n", "\n\r"})
    EXPECT_THROW(t.Insert(2, bytes), std::invalid_argument) << bytes;
  EXPECT_THROW(t.Load("a\nb"), std::invalid_argument);
  EXPECT_EQ(std::string(t.Text()), "ab\r\ncd");
  EXPECT_EQ(t.Revision(), revision);
  EXPECT_FALSE(t.CanUndo());
  // Every place an LF can sit in the eight-byte words the check reads.
  for (std::size_t at = 0; at < 20; ++at) {
    // Twenty bytes make two full words and a rest of four, so the LF also passes through the tail.
    std::string bytes(20, 'x');
    bytes[at] = '\n';
    EXPECT_THROW(t.Insert(0, bytes), std::invalid_argument) << at;
    if (at > 0) {
      // With a CR in front the same LF completes a break and is accepted, also when the two bytes
      // lie in different words.
      bytes[at - 1] = '\r';
      EXPECT_NO_THROW(t.Insert(0, bytes)) << at;
    }
  }
}

// Each case edits "0123456789" and lists the text after each Undo until there is none.
TEST(PieceTable, UndoSteps) {
  struct Case {
    const char* name;
    std::function<void(PieceTable&)> edits;
    std::vector<std::string> undone;
  };
  // Each helper places its edits as a user's caret would: typing moves on by one, Backspace moves
  // back by one, and Delete stays. Runs depend on these positions, so a wrong offset would start a
  // new undo step.
  auto type = [](PieceTable& t, std::int64_t at, const std::string& chars) {
    for (char c : chars) t.Insert(at++, std::string(1, c), Edit::Typing);
  };
  auto backspaces = [](PieceTable& t, std::int64_t caret, int n) {
    for (; n > 0; --n, --caret) t.Erase(caret - 1, caret, Edit::Deleting);
  };
  auto deletes = [](PieceTable& t, std::int64_t caret, int n) {
    for (; n > 0; --n) t.Erase(caret, caret + 1, Edit::Deleting);
  };
  const Case cases[] = {
      {"a typed run is one step", [&](PieceTable& t) { type(t, 3, "abc"); }, {"0123456789"}},
      {"typing elsewhere starts another",
       [&](PieceTable& t) {
         type(t, 3, "ab");
         type(t, 8, "c");
       },
       {"012ab3456789", "0123456789"}},
      {"an ended group ends the run",
       [&](PieceTable& t) {
         type(t, 3, "ab");
         // EndGroup also ends a typing run that no BeginGroup opened, so "c" is a step of its own
         // although it directly follows "ab".
         t.EndGroup();
         type(t, 5, "c");
       },
       {"012ab3456789", "0123456789"}},
      {"typing a break joins the run",
       [&](PieceTable& t) {
         type(t, 3, "a");
         t.Insert(4, "\r\n", Edit::Typing);
         type(t, 6, "b");
       },
       {"0123456789"}},
      {"a Backspace after typing is another step",
       [&](PieceTable& t) {
         type(t, 3, "ab");
         backspaces(t, 5, 1);
       },
       {"012ab3456789", "0123456789"}},
      {"Backspaces are one step", [&](PieceTable& t) { backspaces(t, 6, 3); }, {"0123456789"}},
      {"Deletes are one step", [&](PieceTable& t) { deletes(t, 2, 3); }, {"0123456789"}},
      {"Backspace and Delete at one caret are one step",
       [&](PieceTable& t) {
         // Two Backspaces from 5 leave the caret at 3, where the Deletes begin, so the run goes
         // on.
         backspaces(t, 5, 2);
         deletes(t, 3, 2);
       },
       {"0123456789"}},
      {"a Backspace elsewhere is another step",
       [&](PieceTable& t) {
         backspaces(t, 5, 2);
         backspaces(t, 8, 1);
       },
       {"01256789", "0123456789"}},
      {"typing after deleting is another step",
       [&](PieceTable& t) {
         backspaces(t, 5, 1);
         type(t, 4, "x");
       },
       {"012356789", "0123456789"}},
      {"other edits are a step each",
       [&](PieceTable& t) {
         t.Insert(1, "a");
         t.Insert(2, "b");
       },
       {"0a123456789", "0123456789"}},
      {"a group is one step",
       [&](PieceTable& t) {
         // The edits give x123456789, then x1234789 without "56", then x1yz234789. The typing
         // inside the group makes no step of its own, and "w" comes after the end and is undone
         // first.
         t.BeginGroup();
         t.Replace(0, 1, "x");
         t.Erase(5, 7);
         type(t, 2, "yz");
         t.EndGroup();
         t.Insert(0, "w");
       },
       {"x1yz234789", "0123456789"}},
      {"an edit without undo clears the history",
       [&](PieceTable& t) {
         t.Insert(1, "a");
         t.Insert(1, "b", Edit::NoUndo);
       },
       {}},
      {"an edit after an undo drops the redo",
       [&](PieceTable& t) {
         t.Insert(1, "a");
         t.Insert(1, "b");
         t.Undo();
         t.Insert(5, "c");
         EXPECT_FALSE(t.CanRedo());
       },
       {"0a123456789", "0123456789"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PieceTable t;
    t.Load("0123456789");
    c.edits(t);
    const std::string edited(t.Text());
    std::vector<std::string> undone;
    while (t.Undo()) undone.emplace_back(t.Text());
    EXPECT_EQ(undone, c.undone);
    // Redoing until nothing is left must lead back to the edited text. Where the history was
    // cleared, both loops do nothing and the text must simply be unchanged.
    while (t.Redo()) {
    }
    EXPECT_EQ(std::string(t.Text()), edited);
  }
}

TEST(PieceTable, UndoAndRedoGiveTheRangeToSelect) {
  PieceTable t;
  t.Load("0123456789");
  t.Replace(2, 5, "abcd");
  EXPECT_EQ(t.Undo(), (PieceTable::Range{2, 5}));  // the bytes put back
  EXPECT_EQ(t.Redo(), (PieceTable::Range{2, 6}));  // the bytes put in again
  std::vector<std::array<std::int64_t, 3>> changes;
  // Set after the first undo and redo, so just the last Undo is reported: at offset 2 the four
  // bytes "abcd" go and the three old ones return.
  t.SetChangeHandler([&](std::int64_t at, std::int64_t removed, std::int64_t added) {
    changes.push_back({at, removed, added});
  });
  t.Undo();
  EXPECT_EQ(changes, (std::vector<std::array<std::int64_t, 3>>{{2, 4, 3}}));
}

TEST(PieceTable, SnapshotsKeepTheirTextThroughEditsAndTheTablesEnd) {
  // Declared outside the block so that they outlive the table and must keep its bytes alive
  // themselves.
  PieceTable::Snapshot whole, part;
  std::string before;
  {
    PieceTable t;
    std::mt19937 random(7);
    before = RandomHeld(random, 3 * kPiece);
    t.Load(before);
    // Edited before the snapshots are taken, so they cover inserted bytes as well as loaded ones.
    t.Insert(100, "typed");
    before.insert(100, "typed");
    whole = t.TakeSnapshot(0, t.Size());
    part = t.TakeSnapshot(90, 2 * kPiece);
    for (int i = 0; i < 2000; ++i) t.Replace(i * 5 % t.Size(), i * 5 % t.Size() + 3, "\r\nxy");
    t.Load("gone");
  }
  EXPECT_EQ(whole.Bytes(), before);
  EXPECT_EQ(part.Bytes(), before.substr(90, 2 * kPiece - 90));
  PieceTable::Snapshot copy = part;
  // Emptying one snapshot must not affect its copy.
  part = PieceTable::Snapshot();
  EXPECT_EQ(copy.Size(), 2 * kPiece - 90);
  EXPECT_EQ(copy.Bytes(), before.substr(90, 2 * kPiece - 90));
}

TEST(PieceTable, UneditedTextIsTheLoadedBytes) {
  auto bytes = std::make_shared<std::string>(5 * kPiece, 'a');
  PieceTable t;
  t.Load(bytes, *bytes);
  // Comparing addresses, not contents, shows that the table uses the caller's buffer. An edited
  // text needs another buffer, and after Undo the address must be the loaded one again.
  EXPECT_EQ(t.Text().data(), bytes->data());  // no copy
  t.Insert(3, "b");
  EXPECT_NE(t.Text().data(), bytes->data());
  t.Undo();
  EXPECT_EQ(t.Text().data(), bytes->data());
}

// The largest text: 2 GiB - 1 bytes of the zero page, a break at the end.
TEST(PieceTable, HoldsTheLargestText) {
  const std::size_t size = PieceTable::kMaxSize;
  // MAP_NORESERVE and untouched anonymous pages keep this cheap: pages that are just read share
  // the zero page, and writing the last three bytes gives memory to one or two pages.
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  // The deleter unmaps the memory once the last owner lets go, so the table can read it for as
  // long as it holds a share.
  std::shared_ptr<const void> owner(map,
                                    [size](const void* p) { munmap(const_cast<void*>(p), size); });
  char* bytes = static_cast<char*>(map);
  std::memcpy(bytes + size - 3, "\r\nz", 3);
  PieceTable t;
  t.Load(owner, std::string_view(bytes, size));
  EXPECT_EQ(t.Size(), PieceTable::kMaxSize);
  EXPECT_EQ(t.Breaks(), 1);
  EXPECT_EQ(t.LineStart(1), PieceTable::kMaxSize - 1);
  EXPECT_EQ(t.LineEnd(0), PieceTable::kMaxSize - 3);
  EXPECT_EQ(t.LineOf(PieceTable::kMaxSize), 1);
  EXPECT_EQ(t.Snapped(PieceTable::kMaxSize - 2), PieceTable::kMaxSize - 3);
  // The text is at its limit, so one more byte is refused, while replacing one byte by another
  // keeps the size and works.
  EXPECT_THROW(t.Insert(0, "x"), std::length_error);
  t.Replace(size - 1, size, "y");
  t.Erase(0, size / 2);
  t.Insert(0, "x");
  // Half the size, rounded down, is erased and one byte put in: 2147483647 - 1073741823 + 1 =
  // 1073741825.
  const std::int64_t edited = size - size / 2 + 1;
  EXPECT_EQ(t.Size(), edited);
  EXPECT_EQ(t.Bytes(edited - 3, edited), std::string("\r\ny"));
  EXPECT_EQ(t.At(0), 'x');
  EXPECT_EQ(t.LineOf(edited - 1), 1);
  // Two undos take back the insert and the erase but not the replacement before them, so the text
  // has its full size again and still ends in "y".
  t.Undo();
  t.Undo();
  EXPECT_EQ(t.Size(), PieceTable::kMaxSize);
  EXPECT_EQ(t.Bytes(size - 3, size), std::string("\r\ny"));
}

}  // namespace
