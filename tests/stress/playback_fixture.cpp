/*
 * Drives one playback at a time against a loopback origin and turns what the module reports into
 * an Outcome. Each asking helper clears the recorded events, starts its operation and then waits
 * for a success event or a failure event, so an event left from an earlier step cannot answer for
 * the new one. SetUp must finish before any open, because it prepares the origin, the download
 * counter and the module. Media downloads are counted by a callback while a playback runs and
 * compared with the number of chunk files on disk.
 */
#include "stress/playback_fixture.h"

#include <ctime>
#include <filesystem>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "e2e/e2e_media.h"
#include "support/heard_events.h"
#include "zavdrm_test.h"
#include "zavpb_test.h"
#include "zavpb_tools.h"

namespace zavdash::stress {
namespace {

constexpr uint32_t kTag = 1;  // Open refuses a tag of 0
constexpr long kHttpOk = 200;

// A minute before now, as an MPD writes a date-time.
std::string a_minute_ago_utc() {
  const std::time_t then = std::time(nullptr) - 60;
  std::tm parts{};
  gmtime_r(&then, &parts);
  char text[32] = {};
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace

const std::set<uint32_t> kFailureEvents = {
    IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED,    IZAV_DASH_PB_CTRL_EVENT_DECODE_ERROR,
    IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR, IZAV_DASH_PB_CTRL_EVENT_FATAL_ERROR,
    IZAV_DASH_PB_CTRL_EVENT_DRM_ERROR,      IZAV_DASH_PB_CTRL_EVENT_MPD_DOWNLOAD_ERROR,
    IZAV_DASH_PB_CTRL_EVENT_EMPTY_MPD,      IZAV_DASH_PB_CTRL_EVENT_STOP_FAILED};

uint32_t wait_for_outcome(uint32_t success) {
  std::set<uint32_t> outcomes = kFailureEvents;
  outcomes.insert(success);
  return test::wait_for_first_of(outcomes);
}

// A wait that ran out leaves event 0, which is not in the set, so silence gives false here;
// `ended` tells it apart from success.
bool said_so(const Outcome& outcome) {
  return outcome.result != kOk || kFailureEvents.count(outcome.event) != 0;
}

// The timeline holds one segment and five repeats of 10000/1000 = 10 s, 60 s in all, which reaches
// from the start a minute ago to about now. The 600 s update period keeps scheduled refreshes out
// of a short test. The padding stands before the root element, so a reader must get past all of it
// to reach the MPD.
std::string live_mpd(size_t padding_bytes) {
  return "<?xml version=\"1.0\"?><!-- " + std::string(padding_bytes, 'x') +
         " --><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"dynamic\" "
         "availabilityStartTime=\"" +
         a_minute_ago_utc() +
         "\" minimumUpdatePeriod=\"PT600S\" timeShiftBufferDepth=\"PT30S\" minBufferTime=\"PT2S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\"><Period id=\"p0\" start=\"PT0S\">"
         "<AdaptationSet id=\"1\" mimeType=\"video/mp4\" codecs=\"avc1.4d401f\">"
         "<SegmentTemplate timescale=\"1000\" initialization=\"v-init.mp4\" "
         "media=\"v-$Time$.m4s\"><SegmentTimeline><S t=\"0\" d=\"10000\" r=\"5\"/>"
         "</SegmentTimeline></SegmentTemplate>"
         "<Representation id=\"v0\" bandwidth=\"800000\" width=\"640\" height=\"360\"/>"
         "</AdaptationSet></Period></MPD>";
}

// The update fields are shared with the module, so they change under its lock before the signal
// wakes a waiter. `handle` indexes the table directly and must be below kNoHandle.
void ask_for_refresh(uint32_t handle) {
  const ControllerLock lock("ask_for_refresh");
  IZAV_DASH_PB_LIVE_UPDATE_T& live = g_dash_live_update[handle];
  live.update_period = 0;
  live.update_required = 1;
  pthread_cond_signal(&g_dash_live_cond);
}

void PlaybackTest::SetUp() {
  zavpb::test::reset();
  zavdrm_test_reset();
  zavpb::tools::set_fast_clock(true);
  zavpb::tools::report_downloads([this](const zavpb::tools::Download& download) {
    if (download.kind == zavpb::tools::DownloadKind::kMedia && download.http_status == kHttpOk)
      media_downloads_++;
  });
  const e2e::Media& media = e2e::make_media("number", 4,
                                            {"-f", "dash", "-seg_duration", "1", "-use_template",
                                             "1", "-use_timeline", "0", "manifest.mpd"});
  e2e::serve_folder(origin_, "/static", media.folder);
  // Each name that starts with "chunk-" adds 1; initialization segments and the manifest add 0.
  for (const auto& file : std::filesystem::directory_iterator(media.folder))
    whole_play_downloads_ += file.path().filename().string().rfind("chunk-", 0) == 0;
  ASSERT_GT(whole_play_downloads_, 0u);
  origin_.serve("/live.mpd", e2e::answer_of(live_mpd()));
  e2e::wait_until_serving(origin_);
  ASSERT_EQ(IZavDashPb_Ctrl_Init(), kOk);
}

void PlaybackTest::TearDown() {
  // Terminate runs while the callback is still in place; the callback captures `this`, so it has
  // to be dropped before the fixture is destroyed.
  EXPECT_EQ(IZavDashPb_Ctrl_Terminate(), kOk);
  zavpb::tools::report_downloads({});
}

std::string PlaybackTest::static_url() const { return origin_.url("/static/manifest.mpd"); }
std::string PlaybackTest::live_url() const { return origin_.url("/live.mpd"); }

uint32_t PlaybackTest::open(const std::string& url, uint32_t* handle) {
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  return IZavDashPb_Ctrl_Open(handle, test::record_event, url.c_str(), kTag, &options,
                              IZAV_DASH_PB_MPD_ANCHOR_T{});
}

uint32_t PlaybackTest::opened(const std::string& url) {
  test::clear_events();
  uint32_t handle = kNoHandle;
  EXPECT_EQ(open(url, &handle), kOk);
  EXPECT_EQ(wait_for_outcome(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE),
            static_cast<uint32_t>(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE))
      << test::event_text();
  return handle;
}

void PlaybackTest::release(uint32_t handle) {
  if (handle >= kNoHandle) return;
  // The result is ignored because the handle may have nothing to stop; only Close has to succeed.
  IZavDashPb_Ctrl_Stop(handle);
  EXPECT_EQ(IZavDashPb_Ctrl_Close(handle), kOk);
}

// The count must match exactly: with 8 chunk files, 7 whole downloads fail, and so do 9, even when
// EOS arrives.
bool PlaybackTest::plays_to_the_end(uint32_t handle) {
  test::clear_events();
  media_downloads_ = 0;
  const Outcome outcome = awaited(IZAVDashPb_Ctrl_Play(handle, 0, 0), IZAV_DASH_PB_CTRL_EVENT_EOS);
  return outcome.event == IZAV_DASH_PB_CTRL_EVENT_EOS && media_downloads_ == whole_play_downloads_;
}

void PlaybackTest::expect_a_playback_works() {
  const uint32_t handle = opened(static_url());
  EXPECT_TRUE(plays_to_the_end(handle)) << test::event_text();
  release(handle);
}

Outcome PlaybackTest::open_of(const std::string& url) {
  test::clear_events();
  handle_ = kNoHandle;
  const Outcome outcome = awaited(open(url, &handle_), IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE);
  // A refused open leaves nothing to close, so release_playback then does nothing. After an
  // accepted open that ends in OPEN_FAILED the handle stays and still has to be released.
  if (outcome.result != kOk) handle_ = kNoHandle;
  return outcome;
}

// A refused call counts as ended with event 0, without waiting; an accepted one that stays silent
// until the limit has OK, event 0 and `ended` false.
Outcome PlaybackTest::awaited(uint32_t result, uint32_t success) {
  Outcome outcome;
  outcome.result = result;
  if (result != kOk) {
    outcome.ended = true;
    return outcome;
  }
  outcome.event = wait_for_outcome(success);
  outcome.ended = outcome.event != 0;
  return outcome;
}

Outcome PlaybackTest::refresh_of(uint32_t handle) {
  test::clear_events();
  ask_for_refresh(handle);
  // The request itself returns no result, so OK is passed in and the event alone decides.
  return awaited(kOk, IZAV_DASH_PB_CTRL_EVENT_MPD_UPDATED);
}

bool PlaybackTest::refreshes(uint32_t handle) {
  const Outcome outcome = refresh_of(handle);
  return outcome.ended && !said_so(outcome);
}

void PlaybackTest::open_playback(const std::string& url) {
  handle_ = opened(url);
  test::clear_events();
}

void PlaybackTest::release_playback() {
  release(handle_);
  handle_ = kNoHandle;
}

}  // namespace zavdash::stress
