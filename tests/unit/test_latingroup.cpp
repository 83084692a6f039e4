// The keymap group a shortcut's key is named by: the first that types every letter a to z.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/latingroup.h"

namespace {

// A keymap as the characters its keys type at their first level, one string per group, key by
// key from key code 8; '?' for a key that types none there.
struct Keymap {
  const char* what;
  std::vector<std::string> groups;
  int latin;
};

TEST(LatinGroup, TheFirstGroupThatTypesEveryLetter) {
  const std::string qwerty = "1234567890qwertyuiopasdfghjklzxcvbnm";
  const std::string hebrew = "1234567890/'?????????????????????????";  // letters outside ASCII
  const Keymap keymaps[] = {
      {"English, Hebrew", {qwerty, hebrew}, 0},
      {"Hebrew, English", {hebrew, qwerty}, 1},
      {"Hebrew, Dvorak", {hebrew, "1234567890',.pyfgcrlaoeuidhtns;qjkxbmwvz"}, 1},
      {"the letters split over two groups", {"abcdefghijklm", "nopqrstuvwxyz"}, -1},
      {"capitals only", {"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, -1},
      {"no groups", {}, -1},
  };
  for (const Keymap& k : keymaps) {
    SCOPED_TRACE(k.what);
    std::size_t keys = 0;
    for (const std::string& g : k.groups) keys = std::max(keys, g.size());
    const auto symbolAt = [&k](std::uint32_t key, int group) -> std::uint32_t {
      const std::string& g = k.groups[std::size_t(group)];
      const std::size_t i = key - 8;
      return i < g.size() && g[i] != '?' ? std::uint32_t(g[i]) : 0;
    };
    EXPECT_EQ(platform::FirstLatinGroup(int(k.groups.size()), 8, std::uint32_t(8 + keys), symbolAt),
              k.latin);
  }
}

}  // namespace
