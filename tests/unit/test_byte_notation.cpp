// The byte notation of the test tables.
#include "tests/support/byte_notation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::Bytes;
using testing_support::Notation;

TEST(ByteNotation, SpellsBytesAndReadsBack) {
  struct Case {
    const char* notation;
    std::string bytes;
  };
  const Case cases[] = {
      {"", ""},
      {"ab␣{E0}{e1}", std::string("ab \xE0\xE1")},
      {"{00}{0D}{0A}", std::string("\0\r\n", 3)},
      // Not a byte group: kept as written.
      {"{E}", "{E}"},
      {"{EG}", "{EG}"},
      {"{E0", "{E0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bytes(c.notation), c.bytes) << c.notation;
    EXPECT_EQ(Bytes(Notation(c.bytes)), c.bytes) << c.notation;
  }
  EXPECT_EQ(Notation(std::string("a \xE0{\r")), "a␣{E0}{7B}{0D}");
}

}  // namespace
