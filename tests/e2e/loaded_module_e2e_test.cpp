// The module loaded as the framework loads it (by dlopen, through its descriptor and operation
// table only): openings closed at every point and failed openings leave no slot, player, thread or
// memory behind, and four playbacks run side by side while one of them is closed.
#include <arpa/inet.h>
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/e2e_media.h"
#include "support/heard_events.h"
#include "support/origin_server.h"
#include "support/wait.h"
#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"
#include "zavpb_test.h"

namespace zavdash::e2e {
namespace {

using test::OriginServer;
using test::ScriptedAnswer;

enum Slot : uint32_t { kInit = 0, kTerminate = 1, kOpen = 2, kClose = 3, kPlay = 6, kStop = 9 };

constexpr uint32_t kOk = IZAV_DASH_PB_ERROR_CODE_OK;
constexpr std::chrono::seconds kHeldBack{120};  // longer than any test; the server's end ends it

// The result only says whether the opening was accepted. How it ends comes later as an event with
// `tag`: a missing MPD, for instance, still gives kOk here and then OPEN_FAILED. The options and
// the anchor are all zero.
uint32_t open(const std::string& url, uint32_t tag, uint32_t* handle) {
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  return operation_of<decltype(&IZavDashPb_Ctrl_Open)>(kOpen)(
      handle, test::record_event, url.c_str(), tag, &options, IZAV_DASH_PB_MPD_ANCHOR_T{});
}

// Linux keeps one entry per thread of the process in this directory; the names that start with a
// dot are "." and "..", not threads. The count covers the whole process, the origin's threads
// included, so it only means something against an earlier count taken with the same origin
// running.
size_t thread_count() {
  size_t count = 0;
  DIR* tasks = opendir("/proc/self/task");
  while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
  closedir(tasks);
  return count;
}

const std::vector<std::string> kTemplateByNumber = {
    "-f", "dash", "-seg_duration", "1", "-use_template", "1", "-use_timeline", "0", "manifest.mpd"};

class LoadedModuleTest : public testing::Test {
 public:
  // The ffmpeg presentation of four one-second segments, served under /number.
  std::string serve_number() {
    const Media& media = make_media("number", 4, kTemplateByNumber);
    serve_folder(origin_, "/number", media.folder);
    return origin_.url("/number/manifest.mpd");
  }

 protected:
  // The order matters for the count. The module is loaded and the origin answers before the
  // threads are counted, so what these two started belongs to the baseline. Init comes after it,
  // so a thread that Init or a playback starts is a surplus that must be gone after Terminate.
  void SetUp() override {
    zavpb::test::reset();
    test::clear_events();
    loaded_module_table();
    wait_until_serving(origin_);
    threads_before_ = thread_count();
    ASSERT_EQ(init(), kOk);
  }

  // Nothing of the playbacks is left: Terminate finds no claimed record, the module's and the
  // players' threads are gone, and a new opening after a new start gets the first handle.
  void expect_nothing_left() {
    EXPECT_EQ(terminate(), kOk);
    // Polled instead of read once, since a thread that is ending can still be listed for a moment.
    EXPECT_TRUE(test::wait_until([&] { return thread_count() == threads_before_; }))
        << thread_count() << " threads, " << threads_before_ << " before Init";
    ASSERT_EQ(init(), kOk);
    // 99 is neither the expected handle nor a tag of the playbacks under test, so the 0 below
    // proves that Open wrote the handle, and the event waited for can't be one of theirs.
    uint32_t handle = 99;
    ASSERT_EQ(open(origin_.url("/missing.mpd"), 99, &handle), kOk);
    EXPECT_EQ(handle, 0u);
    EXPECT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED, 99));
    // A failed opening keeps its handle until it is closed, so the Terminate that follows would
    // otherwise still find it claimed.
    close(handle);
    EXPECT_EQ(terminate(), kOk);
    EXPECT_TRUE(test::wait_until([&] { return thread_count() == threads_before_; }))
        << thread_count() << " threads, " << threads_before_ << " before Init";
  }

  OriginServer origin_;
  size_t threads_before_ = 0;
};

// ---- Closing an opening, and failed openings ----------------------------------------------------

struct ClosePoint {
  // Ends up in the test's name, so it must be unique in the table and hold only letters, digits
  // and underscores.
  const char* name;
  // Opens with `tag` and brings the opening to the point; answers the handle.
  std::function<uint32_t(LoadedModuleTest&, OriginServer&, uint32_t tag)> reach;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of the point where it
// would otherwise dump the bytes of the struct.
void PrintTo(const ClosePoint& point, std::ostream* out) { *out << point.name; }

class CloseTest : public LoadedModuleTest, public testing::WithParamInterface<ClosePoint> {};

// Uses EXPECT because an ASSERT can't stand in a function that returns a value. If Open writes no
// handle, 99 comes back and the test goes on with it.
uint32_t opened(const std::string& url, uint32_t tag) {
  uint32_t handle = 99;
  EXPECT_EQ(open(url, tag, &handle), kOk);
  return handle;
}

uint32_t until_event(const std::string& url, uint32_t tag, uint32_t event) {
  const uint32_t handle = opened(url, tag);
  EXPECT_TRUE(test::wait_for_event(event, tag)) << "no event " << event;
  return handle;
}

TEST_P(CloseTest, LeavesNothingBehind) {
  constexpr uint32_t kTag = 7;
  const uint32_t handle = GetParam().reach(*this, origin_, kTag);
  EXPECT_EQ(close(handle), kOk);
  // Comes after Close, so that Close still meets a gate that the point has shut, and before the
  // fresh opening in expect_nothing_left.
  zavpb::test::reset();
  expect_nothing_left();
}

const ClosePoint kClosePoints[] = {
    {"BeforeTheMpdArrives",
     [](LoadedModuleTest&, OriginServer& origin, uint32_t tag) {
       ScriptedAnswer held = answer_of("<MPD/>");
       held.delay = kHeldBack;
       origin.serve("/held.mpd", held);
       const uint32_t handle = opened(origin.url("/held.mpd"), tag);
       // Without this wait Close could come before the request was even sent; once it is counted,
       // the opening is waiting for an answer that is held back.
       EXPECT_TRUE(test::wait_until([&] { return origin.request_count("/held.mpd") == 1; }));
       return handle;
     }},
    {"WhileThePlayerOpens",
     [](LoadedModuleTest& test, OriginServer&, uint32_t tag) {
       // Shut before the opening starts, or the player could be through its Open before the gate
       // is there. The held count of 1 then proves that the call is under way when Close comes.
       zavpb::test::close_gate("Open");
       const uint32_t handle = opened(test.serve_number(), tag);
       EXPECT_TRUE(test::wait_until([] { return zavpb::test::held_count("Open") == 1; }));
       return handle;
     }},
    {"AfterTheOpeningIsDone",
     [](LoadedModuleTest& test, OriginServer&, uint32_t tag) {
       return until_event(test.serve_number(), tag, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE);
     }},
    {"WhilePlayingAfterStop",
     [](LoadedModuleTest& test, OriginServer&, uint32_t tag) {
       const uint32_t handle =
           until_event(test.serve_number(), tag, IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE);
       EXPECT_EQ(play(handle), kOk);
       EXPECT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_PLAY_DONE, tag));
       EXPECT_EQ(stop(handle), kOk);
       return handle;
     }},
    {"AfterTheMpdIsMissing",
     [](LoadedModuleTest&, OriginServer& origin, uint32_t tag) {
       return until_event(origin.url("/nothing.mpd"), tag, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED);
     }},
    {"AfterTheMpdIsNoMpd",
     [](LoadedModuleTest&, OriginServer& origin, uint32_t tag) {
       origin.serve("/junk.mpd", answer_of("this is not XML"));
       // An MPD that does not parse is told as a decode error; the playback stays to be closed.
       return until_event(origin.url("/junk.mpd"), tag, IZAV_DASH_PB_CTRL_EVENT_DECODE_ERROR);
     }},
    {"AfterTheOriginRefuses",
     [](LoadedModuleTest&, OriginServer&, uint32_t tag) {
       std::string url;
       {
         // The server ends with the inner block, so the URL names a port where nothing listens any
         // more and the connection fails, unlike the 404 of a missing file.
         const OriginServer gone;
         url = gone.url("/gone.mpd");
       }
       return until_event(url, tag, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED);
     }},
    {"AfterThePlayerRefusesToOpen",
     [](LoadedModuleTest& test, OriginServer&, uint32_t tag) {
       // Set before the opening starts. The MPD and its segments are good, so the failure waited
       // for comes from the player's refusal.
       zavpb::test::refuse_call("Open", -1, true);
       return until_event(test.serve_number(), tag, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED);
     }},
};

// A full test name reads Openings/CloseTest.LeavesNothingBehind/BeforeTheMpdArrives.
INSTANTIATE_TEST_SUITE_P(Openings, CloseTest, testing::ValuesIn(kClosePoints),
                         [](const testing::TestParamInfo<ClosePoint>& info) {
                           return info.param.name;
                         });

// ---- Four playbacks side by side ----------------------------------------------------------------

TEST_F(LoadedModuleTest, FourPlayRunAtOnceAndClosingOneLeavesTheOthersPlaying) {
  const Media& media = make_media("number", 4, kTemplateByNumber);
  const std::vector<std::string> names = {"a", "b", "c", "d"};
  std::vector<uint32_t> handles;
  for (uint32_t tag = 1; tag <= names.size(); tag++) {
    // The same media is served under a path per playback, so the origin counts the requests of
    // each apart. Tags run from 1 and the vectors from 0: tag 3 is names[2], served under /c.
    serve_folder(origin_, "/" + names[tag - 1], media.folder);
    uint32_t handle = 99;
    ASSERT_EQ(open(origin_.url("/" + names[tag - 1] + "/manifest.mpd"), tag, &handle), kOk);
    handles.push_back(handle);
  }
  for (uint32_t tag = 1; tag <= names.size(); tag++) {
    ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE, tag)) << tag;
    ASSERT_EQ(play(handles[tag - 1]), kOk);
  }
  // All four have to be playing before one is closed; otherwise the close could fall into the
  // start of another playback.
  for (uint32_t tag = 1; tag <= names.size(); tag++) {
    ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_PLAY_DONE, tag)) << tag;
  }
  constexpr uint32_t kClosedTag = 2;
  EXPECT_EQ(stop_and_close(handles[kClosedTag - 1]), kOk);
  // Taken once Close has returned and compared after the other three reached their end, which
  // gives a stray event of the closed playback that long to show up.
  const size_t events_at_close = test::count_events_of(kClosedTag);
  for (uint32_t tag = 1; tag <= names.size(); tag++) {
    if (tag == kClosedTag) continue;
    EXPECT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_EOS, tag)) << tag;
    EXPECT_EQ(test::count_events(IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR, tag), 0u) << tag;
    // Exactly one request each: 0 would be a skipped segment, 2 a repeated one. Tag 4 with number
    // 3 checks /d/chunk-stream0-00003.m4s; the four fixed zeros fit one-digit numbers only.
    for (int number = 1; number <= 4; number++) {
      EXPECT_EQ(origin_.request_count("/" + names[tag - 1] + "/chunk-stream0-0000" +
                                      std::to_string(number) + ".m4s"),
                1u)
          << names[tag - 1] << " segment " << number;
    }
  }
  EXPECT_EQ(test::count_events_of(kClosedTag), events_at_close) << "events after Close";
  EXPECT_EQ(test::count_events(IZAV_DASH_PB_CTRL_EVENT_EOS, kClosedTag), 0u);
  // The closed handle is left out, as it was given back above. The others must be closed before
  // expect_nothing_left, whose first Terminate expects no claimed playback.
  for (uint32_t tag = 1; tag <= names.size(); tag++) {
    if (tag != kClosedTag) {
      EXPECT_EQ(stop_and_close(handles[tag - 1]), kOk);
    }
  }
  expect_nothing_left();
}

}  // namespace
}  // namespace zavdash::e2e
