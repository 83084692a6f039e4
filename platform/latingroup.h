#pragma once
// The keymap group that a shortcut's key is named by: the first that types every letter a to z.
// X11 and xkbcommon share the values of key symbols: a letter's symbol is its lower-case ASCII
// code, and 0x20 to 0x7E are the ASCII characters.
#include <bitset>
#include <cstdint>
#include <functional>

namespace platform {

// The key symbol of a key at the first level of a group, 0 where it has none.
using SymbolAt = std::function<std::uint32_t(std::uint32_t key, int group)>;

// The first of `groups` groups in which the keys minKey to maxKey type every letter a to z at
// their first level; -1 when none does.
inline int FirstLatinGroup(int groups, std::uint32_t minKey, std::uint32_t maxKey,
                           const SymbolAt& symbolAt) {
  for (int group = 0; group < groups; ++group) {
    std::bitset<26> letters;
    for (std::uint64_t key = minKey; key <= maxKey; ++key) {
      const std::uint32_t sym = symbolAt(std::uint32_t(key), group);
      if (sym >= 'a' && sym <= 'z') letters.set(sym - 'a');
    }
    if (letters.all()) return group;
  }
  return -1;
}

// The ASCII character of a key symbol, or 0 when the symbol is none.
inline char AsciiOfSymbol(std::uint32_t sym) {
  return sym >= 0x20 && sym <= 0x7E ? static_cast<char>(sym) : 0;
}

}  // namespace platform
