// A playing playback as the back-end's callbacks find it: the controller state of one handle
// filled as the open flow leaves it, its table built by the real builder from MPD text, the
// message queue running, and the application's events heard.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/player/player_callbacks.h"
#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "dash_table/template_number.h"
#include "dash_table/track_index.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_parser/parsed_mpd.h"
#include "runtime/message_queue.h"
#include "support/heard_events.h"
#include "support/queued_messages.h"

namespace zavdash::test {

// The slot used in each per-handle array here: the controller record, the live-update record, the
// parser instance and the table.
inline constexpr uint32_t kPlaybackHandle = 2;
inline constexpr uint32_t kPlayer = 77;
inline constexpr char kMpdUrl[] = "http://origin.test/a/b/manifest.mpd";

class PlaybackFixture : public ::testing::Test {
 protected:
  // Table-driven tests call TearDown and SetUp again for each case, so this has to start from
  // zeroed records and can't rely on running once per test. No table exists yet when it returns; a
  // test that needs one calls build.
  void SetUp() override {
    clear_events();
    ASSERT_EQ(IZavDashPb_MSG_Init(), 0);
    std::memset(&g_dash_ctrl.handles[kPlaybackHandle], 0, sizeof(dash_ctrl_handle));
    std::memset(&g_dash_live_update[kPlaybackHandle], 0, sizeof(IZAV_DASH_PB_LIVE_UPDATE_T));
    g_dash_ctrl.dash_ctrl_status = 1;
    dash_ctrl_handle& record = playback();
    record.hanle_used = 1;
    record.hanle_status = kStatusPlaying;
    record.pbHandle = kPlayer;
    // Events identify the playback by a pointer to this field, while entry requests name it by
    // kPlayer, so both must be filled.
    record.pb_tag = kPlaybackHandle;
    record.notify_cb = record_event;
    std::strcpy(record.mpd_url, kMpdUrl);
    ASSERT_EQ(IZavDashPb_ParserGlue_CreateResource(kPlaybackHandle), 0u);
    IZavDashPb_Table_init_TrackIndex(kPlaybackHandle);
    reset_template_numbers(kPlaybackHandle);
  }
  void TearDown() override {
    {
      ControllerLock lock("test");
      // The list heads lie inside the record and only the nodes behind them are freed. This must
      // come before the memset below, which would wipe the pointers and leak the nodes.
      for (IZAV_DASH_INBANDEVENTMSG_T& head : playback().inband_msg_lists) {
        IZavDashPb_Table_free_InbandEventMsg(head.ptNext);
        head.ptNext = nullptr;
      }
    }
    IZavDashPb_Table_destroy(kPlaybackHandle);
    IZavDashPb_ParserGlue_DeleteResource(kPlaybackHandle);
    std::memset(&g_dash_ctrl.handles[kPlaybackHandle], 0, sizeof(dash_ctrl_handle));
    g_dash_ctrl.dash_ctrl_status = 0;
    IZavDashPb_MSG_Terminate();
  }

  static dash_ctrl_handle& playback() { return g_dash_ctrl.handles[kPlaybackHandle]; }

  // Needs the parser resource that SetUp creates. A failed assertion here returns from build only,
  // and the calling test carries on without a table.
  void build(const std::string& text) {
    std::string path = write_mpd_file(text);
    ControllerLock lock("test");
    ASSERT_EQ(IZavDashPb_Table_build(kPlaybackHandle, path.data()), 0u);
  }

  static std::vector<uint32_t> heard_events() { return event_codes(); }
  // The code and datum of each event heard.
  static std::vector<std::pair<uint32_t, uint64_t>> heard() {
    std::vector<std::pair<uint32_t, uint64_t>> heard;
    for (const HeardEvent& event : events()) heard.emplace_back(event.code, event.datum);
    return heard;
  }
};

// Static, two-second segments by number, one video and one audio set.
inline std::string two_track_mpd(const std::string& base_urls = "") {
  // 8 s in 2 s segments gives numbers 1 to 4, so time 2000 ms falls in v_2.m4s. The base_urls text
  // becomes a child of MPD ahead of the Period and so applies to both sets; left empty, URLs
  // resolve against the MPD's own.
  return "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "mediaPresentationDuration=\"PT8S\" minBufferTime=\"PT2S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\">" +
         base_urls +
         "<Period id=\"p0\" start=\"PT0S\">"
         "<AdaptationSet mimeType=\"video/mp4\"><SegmentTemplate media=\"v_$Number$.m4s\" "
         "initialization=\"v_init.mp4\" duration=\"2\" startNumber=\"1\"/>"
         "<Representation id=\"v\" bandwidth=\"1000000\"/></AdaptationSet>"
         "<AdaptationSet mimeType=\"audio/mp4\" lang=\"en\"><SegmentTemplate "
         "media=\"a_$Number$.m4s\" initialization=\"a_init.mp4\" duration=\"2\" "
         "startNumber=\"1\"/><Representation id=\"a\" bandwidth=\"128000\"/></AdaptationSet>"
         "</Period></MPD>";
}

}  // namespace zavdash::test
