#include <gtest/gtest.h>

#include "app/km_filename.h"

namespace {

TEST(FileName, ExtensionRuleAndLastComponent) {
  struct Case {
    const char* name;
    bool hasExtension;
    const char* last;
  };
  const Case cases[] = {
      {"notes", false, "notes"},
      {"notes.txt", true, "notes.txt"},
      {"notes.", true, "notes."},  // a trailing full stop counts
      {"/home/u/notes", false, "notes"},
      {"/home/u.v/notes", false, "notes"},  // a dot in a folder name does not
      {"/home/u/.profile", true, ".profile"},
      {"dir/", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(km_filename::HasExtension(c.name), c.hasExtension) << c.name;
    EXPECT_EQ(km_filename::LastComponent(c.name), c.last) << c.name;
  }
}

}  // namespace
