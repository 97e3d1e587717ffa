#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "console_capture.h"
#include "runtime/allocator.h"
#include "runtime/memory_accounting.h"

namespace zavdash::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

TEST(AllocatorTest, BlocksAreZeroFilledAndNullIsReleasable) {
  constexpr uint32_t kBytes = 4096;
  auto* block = static_cast<unsigned char*>(IZavDashPb_malloc(kBytes));
  ASSERT_NE(block, nullptr);
  const unsigned char zeros[kBytes] = {};
  EXPECT_EQ(std::memcmp(block, zeros, kBytes), 0);
  IZavDashPb_free(block);
  IZavDashPb_free(nullptr);
}

class MemoryAccountingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    read_log_level_from("5\n");
    console_output_of(IZavDashPb_Init_memUse);
  }
  void TearDown() override { IZavDashPb_close_log_file(); }
};

TEST_F(MemoryAccountingTest, InitResetsTheCountersAndTheList) {
  int block = 0;
  InsertNode(&block, 64);
  const std::string text = console_output_of([] {
    IZavDashPb_Init_memUse();
    IZavDashPb_Print_memUse();
    TraverseList();
  });
  EXPECT_EQ(malloc_mem, 0u);
  EXPECT_EQ(free_mem, 0u);
  EXPECT_EQ(mem_list_head, mem_list);
  EXPECT_EQ(mem_list_tail, mem_list);
  EXPECT_THAT(text, HasSubstr("] init mem use 0,  mem free 0\n"));
  EXPECT_THAT(text, HasSubstr("] mem use 0,  mem free 0\n"));
  EXPECT_THAT(text, HasSubstr("] mem used 0\n"));
  EXPECT_THAT(text, Not(HasSubstr("point is")));
}

TEST_F(MemoryAccountingTest, RecordedAndReleasedBlockLeavesNothingInUse) {
  int block = 0;
  InsertNode(&block, 100);
  DeleteNode(&block);
  EXPECT_EQ(malloc_mem, 100u);
  EXPECT_EQ(free_mem, 100u);
  const std::string text = console_output_of(IZavDashPb_Print_memUse);
  EXPECT_THAT(text, HasSubstr("] mem use 100,  mem free 100\n"));
  EXPECT_THAT(text, HasSubstr("] mem used 0\n"));
}

// Releasing the last entry must move the tail back, or the next record would be lost.
TEST_F(MemoryAccountingTest, ReleasingTheTailKeepsTheListWhole) {
  int first = 0, second = 0, third = 0, unknown = 0;
  InsertNode(&first, 1);
  InsertNode(&second, 2);
  DeleteNode(&second);
  DeleteNode(&unknown);
  InsertNode(&third, 3);
  EXPECT_EQ(malloc_mem, 6u);
  EXPECT_EQ(free_mem, 2u);
  const std::string text = console_output_of(TraverseList);
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "^[^\n]*] point is %p mem size is 1\n[^\n]*] point is %p mem size is 3\n$",
                static_cast<void*>(&first), static_cast<void*>(&third));
  EXPECT_THAT(text, MatchesRegex(expected));
}

}  // namespace
}  // namespace zavdash::test
