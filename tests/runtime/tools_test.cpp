#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "runtime/circle_list.h"
#include "runtime/handle.h"
#include "runtime/random.h"
#include "runtime/string_split.h"

namespace zavdash::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override { read_log_level_from("6\n"); }
  void TearDown() override { IZavDashPb_close_log_file(); }
};

TEST_F(ToolsTest, HandleCheckAcceptsOnlyTheFourPlaybacks) {
  const struct {
    uint32_t handle;
    uint32_t invalid;
  } cases[] = {{0, 0}, {3, 0}, {4, 1}, {static_cast<uint32_t>(-1), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handle);
    uint32_t invalid = 2;
    const std::string text =
        console_output_of([&] { invalid = IZavDashPb_Invalid_Handle(c.handle); });
    EXPECT_EQ(invalid, c.invalid);
    if (c.invalid == 0) {
      EXPECT_THAT(text, IsEmpty());
    } else {
      EXPECT_THAT(text, MatchesRegex(R"(\[DASH_CTRL\]rror:\[IZavDashPb_Invalid_Handle\]\[[0-9]+\] )"
                                     "invalid handle\n"));
    }
  }
}

TEST_F(ToolsTest, StartPlayFlagIsKeptPerHandleAsOneByte) {
  IZavDashPb_SetStartPlayFlag(1, 1);
  IZavDashPb_SetStartPlayFlag(2, 0x101);
  IZavDashPb_SetStartPlayFlag(3, 0x100);
  EXPECT_EQ(IZavDashPb_ReadStartPlayFlag(0), 0u);
  EXPECT_EQ(IZavDashPb_ReadStartPlayFlag(1), 1u);
  EXPECT_EQ(IZavDashPb_ReadStartPlayFlag(2), 1u);
  EXPECT_EQ(IZavDashPb_ReadStartPlayFlag(3), 0u);
  IZavDashPb_SetStartPlayFlag(1, 0);
  EXPECT_EQ(IZavDashPb_ReadStartPlayFlag(1), 0u);
}

TEST_F(ToolsTest, RandomNumberFillsTheAskedBytes) {
  uint8_t bytes[64] = {};
  ASSERT_EQ(IZavDashPb_get_random_number(bytes, sizeof bytes), 1u);
  const uint8_t zeros[sizeof bytes] = {};
  EXPECT_NE(std::memcmp(bytes, zeros, sizeof bytes),
            0);  // 2^-512 odds of a false failure
  uint8_t untouched[4] = {1, 2, 3, 4};
  EXPECT_EQ(IZavDashPb_get_random_number(untouched, 0), 1u);
  EXPECT_THAT(untouched, ElementsAre(1, 2, 3, 4));
}

// A read that fails reports it; the message has no line end.
TEST_F(ToolsTest, FailedRandomReadIsReported) {
  uint32_t result = 1;
  const std::string text =
      console_output_of([&result] { result = IZavDashPb_get_random_number(nullptr, 4); });
  EXPECT_EQ(result, 0u);
  EXPECT_THAT(text, EndsWith("] failed to get random number from /dev/urandom"));
}

std::vector<uint8_t> blob(uint8_t seed, size_t length) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; i++) bytes[i] = static_cast<uint8_t>(seed + i);
  return bytes;
}

TEST_F(ToolsTest, CircleListKeepsTheLatestBlobs) {
  CircleList list;
  for (uint8_t seed = 0; seed <= CircleList::MAX_LEN; seed++) {
    const std::vector<uint8_t> bytes = blob(seed * 7, 8);
    list.pushData(bytes.data(), bytes.size());
  }
  EXPECT_EQ(list.checkDataExist(blob(0, 8).data(), 8), 0);
  for (uint8_t seed = 1; seed <= CircleList::MAX_LEN; seed++)
    EXPECT_EQ(list.checkDataExist(blob(seed * 7, 8).data(), 8), 1) << int{seed};
  list.clearList();
  EXPECT_EQ(list.checkDataExist(blob(7, 8).data(), 8), 0);
}

TEST_F(ToolsTest, CircleListMatchesAStoredPrefix) {
  CircleList list;
  const std::vector<uint8_t> stored = blob(40, 20);
  const std::vector<uint8_t> shorter = blob(90, 10);
  list.pushData(stored.data(), stored.size());
  list.pushData(shorter.data(), shorter.size());
  list.pushData(nullptr, 5);
  EXPECT_EQ(list.checkDataExist(stored.data(), 10), 1);
  EXPECT_EQ(list.checkDataExist(blob(90, 20).data(), 20), 0);
  EXPECT_EQ(list.checkDataExist(blob(41, 10).data(), 10), 0);
  EXPECT_EQ(list.checkDataExist(stored.data(), 0), 1);
  EXPECT_EQ(list.checkDataExist(nullptr, 4), 1);
}

// The equal-length query sees neither a stored blob's prefix nor a longer query.
TEST_F(ToolsTest, CircleListMatchesAWholeBlobOnlyWithItsLength) {
  CircleList list;
  const std::vector<uint8_t> stored = blob(40, 20);
  list.pushData(stored.data(), stored.size());
  EXPECT_EQ(list.checkDataEqual(stored.data(), 20), 1);
  EXPECT_EQ(list.checkDataEqual(stored.data(), 10), 0);
  EXPECT_EQ(list.checkDataEqual(blob(40, 21).data(), 21), 0);
  EXPECT_EQ(list.checkDataEqual(nullptr, 4), 1);
}

// Blobs are shown as text up to their first zero byte and never past their length.
TEST_F(ToolsTest, CircleListPrintsEachBlobAsText) {
  CircleList list;
  EXPECT_THAT(console_output_of([&list] { list.printListForDebug(); }), IsEmpty());
  list.pushData("ab\0cd", 5);
  list.pushData("xyz", 3);
  const std::string text = console_output_of([&list] { list.printListForDebug(); });
  EXPECT_THAT(text, HasSubstr("] current drmHeader list is : \n"));
  EXPECT_THAT(text, HasSubstr("]   ab \n"));
  EXPECT_THAT(text, EndsWith("]   xyz \n"));
}

TEST(StringSplitTest, DropsEmptyPieces) {
  const struct {
    const char* text;
    const char* delimiters;
    std::vector<std::string> pieces;
  } cases[] = {
      {"16:9", ":", {"16", "9"}}, {"::16::9:", ":", {"16", "9"}},
      {"16:", ":", {"16"}},       {"a b,c", " ,", {"a", "b", "c"}},
      {"::::", ":", {}},          {"", ":", {}},
      {"16:9", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at \"" + c.delimiters + "\"");
    EXPECT_THAT(Dash_Tool_StringSplit(c.text, c.delimiters), ElementsAreArray(c.pieces));
  }
}

}  // namespace
}  // namespace zavdash::test
