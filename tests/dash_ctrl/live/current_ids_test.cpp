// The current stream ids read back from the entry key that the back-end reports, and carried
// over a refresh that replaced the table the entry came from. The back-end's reading is scripted
// here: only the key matters.
#include <cstdio>
#include <cstring>
#include <string>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/live/period_memory.h"
#include "dash_ctrl/playback/release.h"
#include "table/table_test_fixture.h"
#include "zavpb_ctrl.h"

namespace {

std::string g_key;
int32_t g_get_result = 0;
uint32_t g_item = 0;

}  // namespace

extern "C" int32_t IZavPb_Ctrl_Get(uint32_t /*pbHandle*/, uint32_t item, void* value,
                                   uint32_t size) {
  g_item = item;
  std::snprintf(static_cast<char*>(value), size, "%s", g_key.c_str());
  return g_get_result;
}

namespace zavdash::test {
namespace {

constexpr uint32_t kPlaying = kStatusPlaying;
constexpr uint32_t kVideo = 2, kAudio = 3, kSubtitle = 4;

struct Ids {
  uint32_t period = 7, set = 7, representation = 7;
  bool operator==(const Ids& o) const {
    return period == o.period && set == o.set && representation == o.representation;
  }
};

Ids current(uint32_t type, uint32_t written = 1) {
  Ids ids;
  EXPECT_EQ(
      DashPb_getCurrentID(kHandle, kPlaying, type, &ids.period, &ids.set, &ids.representation),
      written);
  return ids;
}

std::string periods(const std::string& ids_and_starts) { return static_mpd(ids_and_starts); }

std::string period(const char* id, const char* start) {
  return period_with(std::string("id=\"") + id + "\" start=\"" + start + "\" duration=\"PT100S\"",
                     video_set(kNumberTemplate + representation()));
}

class CurrentIdsTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    std::memset(&g_dash_ctrl.handles[kHandle], 0, sizeof(dash_ctrl_handle));
    g_get_result = 0;
  }
  void TearDown() override {
    forget_period_ids(kHandle);
    TableTest::TearDown();
  }
  // What the live refresh does around a table update.
  uint32_t refresh(const std::string& mpd) {
    remember_period_ids(kHandle);
    const uint32_t result = update(mpd);
    for (uint8_t& stale : g_dash_ctrl.handles[kHandle].stream_ids_stale) stale = 1;
    return result;
  }
};

TEST_F(CurrentIdsTest, KeyGivesTheThreeNumbers) {
  const struct {
    const char* key;
    int32_t result;
    Ids ids;
  } cases[] = {
      {"0-2-5", 0, {0, 2, 5}},  {"3-1001-0", 0, {0, 0, 0}},  // not a plausible id
      {"", 0, {7, 7, 7}},        // nothing played yet: the caller's values stay, result 0
      {"0-2-5", -1, {0, 0, 0}},  // the back-end could not answer
      {"4-1", 0, {4, 1, 7}},     // what could be read is taken
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    g_key = c.key;
    g_get_result = c.result;
    EXPECT_TRUE(current(kVideo, c.key[0] == '\0' ? 0 : 1) == c.ids);
  }
}

TEST_F(CurrentIdsTest, EachStreamTypeAsksForItsOwnKey) {
  g_key = "1-1-1";
  const struct {
    uint32_t type;
    uint32_t item;
  } cases[] = {{kVideo, IZAV_PB_CTRL_GET_VIDEO_ENTRY_KEY},
               {kAudio, IZAV_PB_CTRL_GET_AUDIO_ENTRY_KEY},
               {kSubtitle, IZAV_PB_CTRL_GET_SUBTITLE_ENTRY_KEY},
               {9, IZAV_PB_CTRL_GET_AUDIO_ENTRY_KEY}};
  for (const auto& c : cases) {
    current(c.type);
    EXPECT_EQ(g_item, c.item) << c.type;
  }
}

TEST_F(CurrentIdsTest, AfterARefreshThePeriodIsFoundAgainById) {
  ASSERT_EQ(build(periods(period("first", "PT0S") + period("second-period-id", "PT100S"))), 0u);
  ASSERT_EQ(refresh(periods(period("second-period-id", "PT100S") + period("third", "PT200S"))), 0u);
  g_key = "1-0-2";
  EXPECT_TRUE(current(kVideo) == (Ids{0, 0, 2}));
  // The period of the entry is gone: nothing is known.
  g_key = "0-0-2";
  EXPECT_TRUE(current(kVideo) == (Ids{0, 0, 0}));
  // Once an entry of the new table was handed over, the key is taken as it is.
  g_dash_ctrl.handles[kHandle].stream_ids_stale[kVideo] = 0;
  EXPECT_TRUE(current(kVideo) == (Ids{0, 0, 2}));
}

// An entry that stays in play over two refreshes is found through the periods of its own table,
// not those of the table in between; one handed over in between through that one's.
TEST_F(CurrentIdsTest, OverTwoRefreshesThePeriodIsFoundThroughTheEntrysTable) {
  ASSERT_EQ(build(periods(period("a", "PT0S") + period("b", "PT100S"))), 0u);
  ASSERT_EQ(refresh(periods(period("b", "PT100S") + period("c", "PT200S"))), 0u);
  // Audio is handed an entry of the second table; video plays on from the first.
  g_dash_ctrl.handles[kHandle].stream_ids_stale[kAudio] = 0;
  ASSERT_EQ(refresh(periods(period("z", "PT0S") + period("b", "PT100S") + period("c", "PT200S"))),
            0u);
  g_key = "1-0-2";  // video: "b" of the first table; audio: "c" of the second
  EXPECT_TRUE(current(kVideo) == (Ids{1, 0, 2}));
  EXPECT_TRUE(current(kAudio) == (Ids{2, 0, 2}));
}

// The former playback's refresh left its entries' period ids noted and their stream ids stale; the
// release leaves neither to the playback that takes the slot next.
TEST_F(CurrentIdsTest, ANewPlaybackOnTheSlotReadsItsOwnKeyBeforeItsFirstRefresh) {
  ASSERT_EQ(build(periods(period("a", "PT0S") + period("b", "PT100S"))), 0u);
  ASSERT_EQ(refresh(periods(period("b", "PT100S") + period("c", "PT200S"))), 0u);
  {
    const ControllerLock lock("test");
    g_dash_ctrl.handles[kHandle].hanle_used = 1;
    ASSERT_TRUE(release_playback(kHandle, "test"));
  }
  ASSERT_EQ(IZavDashPb_ParserGlue_CreateResource(kHandle), 0u);
  IZavDashPb_Table_init_TrackIndex(kHandle);
  ASSERT_EQ(build(periods(period("x", "PT0S") + period("y", "PT100S"))), 0u);
  g_key = "1-0-2";
  EXPECT_TRUE(current(kVideo) == (Ids{1, 0, 2}));
}

}  // namespace
}  // namespace zavdash::test
