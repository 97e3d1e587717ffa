#include "dash_table/reporting_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dash_table/table.h"
#include "runtime/allocator.h"
#include "support/table_records.h"

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 3;

class ReportingQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IZAV_DASH_TABLE_T* const table = zeroed<IZAV_DASH_TABLE_T>();
    table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
    dash_url_table[kHandle] = table;
  }
  void TearDown() override { IZavDashPb_Table_destroy(kHandle); }

  static IZAV_DASH_MPD_T& presentation() { return *dash_url_table[kHandle]->ptMpd; }

  char url_[kReportingUrlBufferSize] = {};
};

TEST_F(ReportingQueriesTest, ReportingUrlAndProbability) {
  presentation().u4Probability = 500;
  presentation().pu1ReportingUrl = owned("http://report.example/dvb");
  uint32_t probability = 0;
  EXPECT_EQ(IZavDashPb_Table_getProbability(kHandle, &probability), 0u);
  EXPECT_EQ(probability, 500u);
  EXPECT_EQ(IZavDashPb_Table_getReportingUrl(kHandle, url_), 0u);
  EXPECT_STREQ(url_, "http://report.example/dvb");
}

TEST_F(ReportingQueriesTest, WithoutReportingTheUrlIsMissingAndTheBufferUntouched) {
  uint32_t probability = 7;
  EXPECT_EQ(IZavDashPb_Table_getProbability(kHandle, &probability), 0u);
  EXPECT_EQ(probability, 0u);
  std::strcpy(url_, "kept");
  EXPECT_EQ(IZavDashPb_Table_getReportingUrl(kHandle, url_), 1u);
  EXPECT_STREQ(url_, "kept");
}

TEST_F(ReportingQueriesTest, LongUrlsAreCutToTheBuffer) {
  const std::string long_url = "http://report.example/" + std::string(1500, 'x');
  presentation().pu1ReportingUrl = owned(long_url);
  presentation().pu1UTCTimingUrl = owned(long_url);
  EXPECT_EQ(IZavDashPb_Table_getReportingUrl(kHandle, url_), 0u);
  EXPECT_EQ(std::string(url_), long_url.substr(0, kReportingUrlBufferSize - 1));
  std::memset(url_, 'z', sizeof url_);
  uint8_t is_head = 9;
  EXPECT_EQ(DashPb_Table_getUTCTimingUrl(kHandle, url_, &is_head), 0u);
  EXPECT_EQ(std::string(url_), long_url.substr(0, kReportingUrlBufferSize - 1));
}

TEST_F(ReportingQueriesTest, UtcTimingUrlWithItsHeaderFlag) {
  for (uint8_t header : {uint8_t{1}, uint8_t{0}}) {
    IZavDashPb_free(presentation().pu1UTCTimingUrl);
    presentation().pu1UTCTimingUrl = owned("http://time.example/now");
    presentation().fgHeader = header;
    uint8_t is_head = 9;
    EXPECT_EQ(DashPb_Table_getUTCTimingUrl(kHandle, url_, &is_head), 0u);
    EXPECT_STREQ(url_, "http://time.example/now");
    EXPECT_EQ(is_head, header);
  }
}

TEST_F(ReportingQueriesTest, MissingThingsGiveEachQueryItsOwnResult) {
  uint8_t is_head = 0;
  uint32_t probability = 0;
  EXPECT_EQ(DashPb_Table_getUTCTimingUrl(kHandle, url_, &is_head), 1u) << "no UTC timing URL";
  EXPECT_EQ(DashPb_Table_getUTCTimingUrl(kHandle, nullptr, &is_head), 10001u);
  EXPECT_EQ(DashPb_Table_getUTCTimingUrl(kHandleCount, url_, &is_head), 10001u);
  EXPECT_EQ(IZavDashPb_Table_getReportingUrl(kHandle, nullptr), 4u);
  EXPECT_EQ(IZavDashPb_Table_getProbability(kHandle, nullptr), 4u);
  EXPECT_EQ(IZavDashPb_Table_getReportingUrl(kHandleCount, url_), 4u);
  EXPECT_EQ(IZavDashPb_Table_getProbability(kHandleCount, &probability), 4u);

  // A table whose presentation is gone.
  IZavDashPb_free(dash_url_table[kHandle]->ptMpd);
  dash_url_table[kHandle]->ptMpd = nullptr;
  EXPECT_EQ(DashPb_Table_getUTCTimingUrl(kHandle, url_, &is_head), 1u);
  EXPECT_EQ(IZavDashPb_Table_getReportingUrl(kHandle, url_), 4u);
  EXPECT_EQ(IZavDashPb_Table_getProbability(kHandle, &probability), 4u);

  // No table at all.
  IZavDashPb_Table_destroy(kHandle);
  EXPECT_EQ(DashPb_Table_getUTCTimingUrl(kHandle, url_, &is_head), 1u);
  EXPECT_EQ(IZavDashPb_Table_getReportingUrl(kHandle, url_), 4u);
  EXPECT_EQ(IZavDashPb_Table_getProbability(kHandle, &probability), 4u);
}

}  // namespace
}  // namespace zavdash::test
