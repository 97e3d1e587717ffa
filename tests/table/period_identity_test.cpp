// Live periods are told apart by their whole ids, or by their starts when they have none, while
// the application is still given the id cut to its nine characters.
#include <gtest/gtest.h>

#include <string>

#include "dash_table/mpd_queries.h"
#include "dash_table/timing_queries.h"
#include "table_test_fixture.h"

namespace zavdash::test {
namespace {

constexpr uint8_t kReportChange = 1;

// Two ids that agree in the nine characters the application is given.
constexpr char kFirstId[] = "programme-0417-part-a";
constexpr char kSecondId[] = "programme-0417-part-b";
constexpr char kGivenId[] = "programme";

std::string live_period(const std::string& id, const char* start) {
  const std::string id_attribute = id.empty() ? "" : "id=\"" + id + "\" ";
  return period_with(id_attribute + "start=\"" + start + "\"", kVideoSet);
}

std::string live_mpd(const std::string& periods) {
  return mpd_text(std::string("profiles=\"") + kLiveProfile +
                      "\" type=\"dynamic\" availabilityStartTime=\"1970-01-01T00:00:00Z\" "
                      "minimumUpdatePeriod=\"PT2S\"",
                  "<BaseURL>http://live.example/</BaseURL>" + periods);
}

class PeriodIdentityTest : public TableTest {
 protected:
  // Builds the live table and lets the duration query mark the table dynamic.
  void build_live(const std::string& periods) {
    ASSERT_EQ(build(live_mpd(periods)), 0u);
    uint64_t duration_ms = 0;
    ASSERT_EQ(IZavDashPb_Table_GetTotalDuration(kHandle, &duration_ms), 0u);
    ASSERT_EQ(dash_url_table[kHandle]->is_dynamic, 1u);
  }
};

TEST_F(PeriodIdentityTest, ALivePeriodChangeIsSeenByTheWholeId) {
  const struct {
    const char* name;
    std::string first;
    std::string second;
    uint32_t changed;
  } cases[] = {
      {"ids alike in their first nine characters", kFirstId, kSecondId, 1},
      {"no ids, other starts", "", "", 1},
      {"an id and none", kFirstId, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build_live(live_period(c.first, "PT0S") + live_period(c.second, "PT10S"));
    EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 0, 0), 0u) << "notes the first period";
    EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 15000, kReportChange), c.changed);
    EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 16000, kReportChange), 0u);
    reopen();
  }
}

TEST_F(PeriodIdentityTest, TheApplicationIsGivenTheIdCutToItsField) {
  build_live(live_period(kFirstId, "PT0S") + live_period(kSecondId, "PT10S"));
  ASSERT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 0, 0), 0u);
  ASSERT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 15000, kReportChange), 1u);
  EXPECT_STREQ(dash_track_index[kHandle].last_period_id, kGivenId);
  EXPECT_STREQ(dash_track_index[kHandle].last_period_whole_id, kSecondId);

  char text[1024] = {};
  ASSERT_EQ(IZavDashPb_Table_getPeriodID(kHandle, 1, text), 0u);
  EXPECT_STREQ(text, kGivenId);
  IZAV_DASH_PB_MPD_INFO_T info = {};
  ASSERT_EQ(IZavDashPb_Table_getMPDInfo(kHandle, &info), 0u);
  EXPECT_STREQ(info.atPeriodInfo[0].au1PeriodId, kGivenId);
  EXPECT_STREQ(info.atPeriodInfo[1].au1PeriodId, kGivenId);
}

TEST_F(PeriodIdentityTest, AnUpdateKeepsTheReportedPeriodByItsWholeId) {
  build_live(live_period(kFirstId, "PT0S") + live_period(kSecondId, "PT10S"));
  ASSERT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 0, 0), 0u);
  ASSERT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 15000, kReportChange), 1u);

  // The refreshed MPD still starts with the period whose id shares the reported one's beginning.
  ASSERT_EQ(update(live_mpd(live_period(kFirstId, "PT0S") + live_period(kSecondId, "PT10S") +
                            live_period("programme-0418", "PT20S"))),
            0u);
  const IZAV_DASH_PERIOD_T* const reported = dash_track_index[kHandle].last_period;
  ASSERT_NE(reported, nullptr);
  EXPECT_EQ(reported->u8StartTimeMs, 10000u);
  EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 15000, kReportChange), 0u);
  EXPECT_EQ(IZavDashPb_Table_IsPeriodChanged(kHandle, 25000, kReportChange), 1u);
}

}  // namespace
}  // namespace zavdash::test
