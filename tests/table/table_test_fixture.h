// What the end-to-end table tests share: a playback whose table is built by the real builder
// from MPD text, and player requests made the way the entry provider makes them. Each test
// releases the table and the parser instance, so the address sanitizer build reports whatever
// they leak.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "dash_table/lookup.h"
#include "dash_table/lookup_record.h"
#include "dash_table/parser_glue.h"
#include "dash_table/table.h"
#include "dash_table/template_number.h"
#include "dash_table/track_index.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_parser/parsed_mpd.h"
#include "runtime/clock.h"

namespace zavdash::test {

inline constexpr uint32_t kHandle = 1;
// The entry provider's search modes: live presentations use the standard search, static ones
// the plain search by time.
inline constexpr uint32_t kLiveSearch = 0;
inline constexpr uint32_t kStaticSearch = 2;

inline std::string video_set(const std::string& content) {
  return "<AdaptationSet mimeType=\"video/mp4\">" + content + "</AdaptationSet>";
}

inline std::string representation(const std::string& content = "") {
  return "<Representation id=\"v\" bandwidth=\"1000000\">" + content + "</Representation>";
}

// The handle's clock now, in whole seconds.
inline uint64_t handle_clock_s() {
  int64_t now_s = 0;
  IZavDashPb_time_update(kHandle, &now_s);
  return now_s > 0 ? static_cast<uint64_t>(now_s) : 0;
}

// The xs:dateTime text of a Unix time: a live availability start near the handle clock, so that
// what a window holds is still there.
inline std::string utc_text_of(uint64_t unix_s) {
  const time_t time = static_cast<time_t>(unix_s);
  struct tm parts {};
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// Two-second segments by number, the initialisation named after the representation.
inline const std::string kNumberTemplate =
    "<SegmentTemplate media=\"v_$Number$.m4s\" initialization=\"$RepresentationID$_init.mp4\" "
    "duration=\"2\" startNumber=\"1\"/>";

struct Fetch {
  std::string url;
  uint32_t range_start;
  uint32_t range_end;
};

inline void expect_fetch(const Fetch& fetch, const char* url, uint32_t range_start,
                         uint32_t range_end) {
  EXPECT_EQ(fetch.url, url);
  EXPECT_EQ(fetch.range_start, range_start);
  EXPECT_EQ(fetch.range_end, range_end);
}

// Where the playback stands when it asks for a segment.
struct Play {
  uint64_t now_s = 0;  // the handle's clock
  bool first_play = false;
  bool seek_across_periods = false;
};

class TableTest : public ::testing::Test {
 protected:
  // As the open operation leaves a playback.
  void SetUp() override {
    ASSERT_EQ(IZavDashPb_ParserGlue_CreateResource(kHandle), 0u);
    IZavDashPb_Table_init_TrackIndex(kHandle);
    reset_template_numbers(kHandle);
  }
  void TearDown() override {
    EXPECT_EQ(IZavDashPb_Table_destroy(kHandle), 0);
    EXPECT_EQ(IZavDashPb_ParserGlue_DeleteResource(kHandle), 0u);
    // With no slot left pointing at them, whatever the release missed shows as a leak.
    EXPECT_EQ(dash_url_table[kHandle], nullptr);
    EXPECT_EQ(dash_update_table[kHandle], nullptr);
    EXPECT_EQ(ptReSolutionInfo[kHandle], nullptr);
    EXPECT_EQ(g_parser_inst[kHandle], nullptr);
  }

  // Releases the table and starts a new playback on the handle, as close and open do.
  void reopen() {
    EXPECT_EQ(IZavDashPb_Table_destroy(kHandle), 0);
    IZavDashPb_Table_init_TrackIndex(kHandle);
    reset_template_numbers(kHandle);
  }

  uint32_t build(const std::string& text) {
    std::string path = write_mpd_file(text);
    return IZavDashPb_Table_build(kHandle, path.data());
  }
  uint32_t update(const std::string& text) {
    std::string path = write_mpd_file(text, "update.mpd");
    return IZavDashPb_Table_update(kHandle, path.data());
  }

  // The media lookup of a fresh player request.
  int32_t media(uint64_t time_ms, const Play& play = {}, uint32_t type = kTrackVideo) {
    std::memset(&lookup_, 0, sizeof(lookup_));
    lookup_.tType = type;
    lookup_.eType = kLookupMediaUrl;
    lookup_.u8Time = time_ms;
    lookup_.u8Bitrate = 1000000;
    lookup_.u4DashType = table_facts(kHandle).dynamic ? kLiveSearch : kStaticSearch;
    lookup_.u8CurTime = play.now_s;
    lookup_.au4FirstPlay[type] = play.first_play ? 1 : 0;
    lookup_.fgSeekMultiPeriod = play.seek_across_periods ? 1 : 0;
    return lookup(0);
  }
  // The index or initialisation lookup that follows the media lookup in the same request.
  int32_t follow_up(uint32_t kind) {
    lookup_.eType = kind;
    return lookup(1);
  }
  Fetch fetch() const { return {url_, lookup_.u4RangeStart, lookup_.u4RangeEnd}; }
  std::string url() const { return url_; }

  IZAV_DASH_TABLE_LOOKUP_T lookup_{};

 private:
  int32_t lookup(uint32_t reuse) {
    std::memset(url_, 0, sizeof(url_));
    lookup_.pu1Url = url_;
    lookup_.u4UrlSize = sizeof(url_);
    IZAV_DASH_XLINK_ENTRY_T xlink{};
    return IZavDashPb_Table_lookup(kHandle, &lookup_, reuse, &xlink);
  }

  char url_[1024]{};
};

}  // namespace zavdash::test
