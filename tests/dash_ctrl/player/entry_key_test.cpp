// The entry key as the back-end hands it back: whatever text it holds is read within the range
// of the fields, and as far as it goes.
#include "dash_ctrl/entry_key.h"

#include <gtest/gtest.h>

#include <climits>

namespace zavdash::test {
namespace {

TEST(EntryKey, ReadsAsFarAsTheKeyGoes) {
  const struct {
    const char* key;
    EntryKeyFields expected;
  } cases[] = {
      {"0-2-5", {0, 2, 5, 3}},
      {"1-2-3 and more", {1, 2, 3, 3}},
      {"3--1-2", {3, -1, 2, 3}},  // a negative set is read as it stands
      {" 4- 1- 6", {4, 1, 6, 3}},
      {"4-1", {4, 1, 0, 2}},
      {"4 -1-6", {4, 0, 0, 1}},  // the parting '-' follows the number at once
      {"4-x-6", {4, 0, 0, 1}},
      {"", {0, 0, 0, 0}},
      {"-", {0, 0, 0, 0}},
      // Beyond the range of int: cut to it, not undefined.
      {"99999999999-1--99999999999", {INT_MAX, 1, INT_MIN, 3}},
      {nullptr, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key != nullptr ? c.key : "(null)");
    const EntryKeyFields read = parse_entry_key(c.key);
    EXPECT_EQ(read.period, c.expected.period);
    EXPECT_EQ(read.set, c.expected.set);
    EXPECT_EQ(read.representation, c.expected.representation);
    EXPECT_EQ(read.read, c.expected.read);
    EXPECT_EQ(read.complete(), c.expected.read == kEntryKeyFields);
  }
}

}  // namespace
}  // namespace zavdash::test
