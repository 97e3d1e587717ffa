// The control thread through the real message queue: which ids it drops, the stop message's
// outcome for each status and when the playback changes during the back-end's stop, the restore
// message, the exit, messages left behind by a closed playback, and the posts of the back-end's
// callback threads: one pending seek-range and due-event message, and none waiting on a full
// queue.
#include "dash_ctrl/player/control_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/playback/release.h"
#include "runtime/message_queue.h"
#include "support/heard_events.h"
#include "support/wait.h"
#include "zavdash/app_events.h"
#include "zavpb_ctrl.h"
#include "zavpb_test.h"

namespace zavdash {
namespace {

using test::clear_events;
using test::events;
using test::HeardEvent;
using test::record_event;

void post(int32_t id, uint32_t handle) {
  const IZavDashPb_MSG_T message{id, handle};
  ASSERT_EQ(IZavDashPb_MSGSND(0, &message), 0);
}

// A running control thread over a cleared controller state, with one playback in use.
class ControlThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&g_dash_ctrl, 0, sizeof(g_dash_ctrl));
    clear_events();
    ASSERT_EQ(IZavDashPb_MSG_Init(), 0);
    ASSERT_EQ(sem_init(&g_dash_ctrl.ctrl_sem, 0, 0), 0);
    ASSERT_EQ(IZavPb_Ctrl_Init(), 0);
    ASSERT_EQ(IZavPb_Ctrl_Open(&player_, 5, 2, &open_info_), 0);
    g_dash_ctrl.dash_ctrl_status = 1;
    dash_ctrl_handle& playback = g_dash_ctrl.handles[0];
    playback.hanle_used = 1;
    playback.open_message_taken = 1;
    playback.notify_cb = record_event;
    playback.pbHandle = player_;
    ASSERT_EQ(pthread_create(&thread_, nullptr, DashPb_Thread_Main, nullptr), 0);
    sem_wait(&g_dash_ctrl.ctrl_sem);
    ASSERT_EQ(g_dash_ctrl.ctrl_thread_failed, 0);
  }

  void TearDown() override {
    // The live refresh thread clears its id as it ends.
    const pthread_t live = g_dash_ctrl.live_thread;
    post(DASH_CTRL_EXIT_MSG, 0);
    // The live refresh thread posts the semaphore once the exit has reached it.
    sem_wait(&g_dash_ctrl.ctrl_sem);
    pthread_join(thread_, nullptr);
    pthread_join(live, nullptr);
    sem_destroy(&g_dash_ctrl.ctrl_sem);
    {
      // Later tests of the program begin with a module that is not initialised.
      const ControllerLock lock("test");
      std::memset(&g_dash_ctrl.handles, 0, sizeof(g_dash_ctrl.handles));
      g_dash_ctrl.dash_ctrl_status = 0;
    }
    IZavPb_Ctrl_Close(player_);
    IZavPb_Ctrl_Terminate();
    zavpb::test::reset();
    IZavDashPb_MSG_Terminate();
  }

  // Every message posted before has been handled once handle 0's restore event has arrived;
  // other handles' restore events do not count.
  void drain() {
    post(DASH_CTRL_RESTORE_STATE_MSG, 0);
    ASSERT_TRUE(test::wait_until([] {
      for (const HeardEvent& event : events())
        if (event.handle == 0 && event.code == IZAV_DASH_PB_CTRL_EVENT_TOTAL_TIME) return true;
      return false;
    }));
  }

  void set_status(uint32_t status, uint32_t saved) {
    const ControllerLock lock("test");
    g_dash_ctrl.handles[0].hanle_status = status;
    g_dash_ctrl.handles[0].saved_status = saved;
  }

  std::pair<uint32_t, uint32_t> status() {
    const ControllerLock lock("test");
    return {g_dash_ctrl.handles[0].hanle_status, g_dash_ctrl.handles[0].saved_status};
  }

  std::vector<uint32_t> codes_before_drain(uint32_t handle = 0) {
    std::vector<uint32_t> codes;
    for (const HeardEvent& event : events()) {
      if (event.handle == 0 && event.code == IZAV_DASH_PB_CTRL_EVENT_TOTAL_TIME) break;
      if (event.handle == handle) codes.push_back(event.code);
    }
    return codes;
  }

  pthread_t thread_{};
  uint32_t player_ = 0;
  IZAV_PB_CTRL_OPEN_INFO_T open_info_{};
};

TEST_F(ControlThreadTest, IdsWithoutHandlerAreDroppedAndTheNextMessageIsHandled) {
  for (int32_t id : {0, 7, 20, 0x1001, -1, -4096}) post(id, 0);
  drain();
  EXPECT_TRUE(codes_before_drain().empty());
}

TEST_F(ControlThreadTest, RestoreReportsTheCurrentDuration) {
  {
    const ControllerLock lock("test");
    g_dash_ctrl.handles[0].presentation_duration = 123456;
  }
  drain();
  ASSERT_FALSE(events().empty());
  EXPECT_EQ(events().back().datum, 123456u);
}

struct StopCase {
  const char* name;
  uint32_t status;
  uint32_t saved;
  bool refused;  // the back-end refuses the stop
  std::vector<uint32_t> events;
  uint32_t status_after;
};

TEST_F(ControlThreadTest, StopMessageByStatus) {
  const StopCase cases[] = {
      {"requested",
       kStatusStopRequested,
       kStatusPlaying,
       false,
       {IZAV_DASH_PB_CTRL_EVENT_STOP_DONE},
       kStatusStopped},
      {"playing",
       kStatusPlaying,
       kStatusPlaying,
       false,
       {IZAV_DASH_PB_CTRL_EVENT_STOP_DONE},
       kStatusStopped},
      {"refused while paused",
       kStatusStopRequested,
       kStatusPaused,
       true,
       {IZAV_DASH_PB_CTRL_EVENT_STOP_FAILED},
       kStatusPaused},
      {"already stopped", kStatusStopped, kStatusStopped, false, {}, kStatusStopped},
      {"opening", kStatusOpening, kStatusOpening, false, {}, kStatusOpening},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear_events();
    set_status(c.status, c.saved);
    if (c.refused) zavpb::test::refuse_call("Stop", -1, false);
    post(DASH_CTRL_STOP_MSG, 0);
    drain();
    EXPECT_EQ(codes_before_drain(), c.events);
    EXPECT_EQ(status().first, c.status_after);
  }
}

// While the back-end stops, another thread changes the playback. The application still hears the
// outcome of its request, unless the slot now holds another playback; the status is written only
// when nobody else wrote one.
TEST_F(ControlThreadTest, StopOutcomeWhenThePlaybackChangesMeanwhile) {
  const struct {
    const char* name;
    bool refused;
    uint32_t status_written;  // by the other thread
    bool replaced;            // the slot holds another playback
    std::vector<uint32_t> events;
    uint32_t status_after;
  } cases[] = {
      {"stopped synchronously",
       false,
       kStatusStopped,
       false,
       {IZAV_DASH_PB_CTRL_EVENT_STOP_DONE},
       kStatusStopped},
      {"refused, paused meanwhile",
       true,
       kStatusPaused,
       false,
       {IZAV_DASH_PB_CTRL_EVENT_STOP_FAILED},
       kStatusPaused},
      {"replaced", false, kStatusOpening, true, {}, kStatusOpening},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_events();
    set_status(kStatusStopRequested, kStatusPlaying);
    zavpb::test::close_gate("Stop");
    if (c.refused) zavpb::test::refuse_call("Stop", -1, false);
    post(DASH_CTRL_STOP_MSG, 0);
    ASSERT_TRUE(test::wait_until([] { return zavpb::test::held_count("Stop") == 1; }));
    {
      const ControllerLock lock("test");
      g_dash_ctrl.handles[0].hanle_status = c.status_written;
      if (c.replaced) g_dash_ctrl.handles[0].generation++;
    }
    zavpb::test::open_gate("Stop");
    drain();
    EXPECT_EQ(codes_before_drain(), c.events);
    EXPECT_EQ(status().first, c.status_after);
  }
}

// A playback closed with messages still queued, and the slot opened again: until the control
// thread takes the new playback's open message, whatever reaches it for the slot is the former
// playback's. Slot 1 is that new playback; slot 2 is an opened one that hears the same messages.
TEST_F(ControlThreadTest, MessagesBeforeTheOpenMessageIsTakenAreDropped) {
  for (uint32_t handle : {1u, 2u}) {
    const ControllerLock lock("test");
    dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
    playback.hanle_used = 1;
    playback.open_message_taken = handle == 2 ? 1 : 0;
    playback.hanle_status = handle == 2 ? kStatusPlaying : kStatusOpening;
    playback.notify_cb = record_event;
    playback.pbHandle = player_;
  }
  const int32_t messages[] = {
      DASH_CTRL_PLAYBACK_ERROR_MSG,        DASH_CTRL_PLAY_DONE_MSG,
      DASH_CTRL_BITRATE_CHANGE_MSG,        DASH_CTRL_MAX_PLAYOUT_RATE,
      DASH_CTRL_START_PLAY_POS_MSG,        DASH_CTRL_PARENTALRATING_ERROR_MSG,
      DASH_CTRL_RESTORE_STATE_MSG,         DASH_CTRL_STOP_MSG,
      DASH_CTRL_LIVE_PLAY_REPORT_ERROR_MSG};
  for (uint32_t handle : {1u, 2u})
    for (int32_t id : messages) post(id, handle);
  drain();
  EXPECT_TRUE(codes_before_drain(1).empty());
  const std::vector<uint32_t> heard = {
      IZAV_DASH_PB_CTRL_EVENT_PLAYBACK_ERROR,  IZAV_DASH_PB_CTRL_EVENT_PLAY_DONE,
      IZAV_DASH_PB_CTRL_EVENT_BITRATE_CHANGED, IZAV_DASH_PB_CTRL_EVENT_MAX_PLAYOUT_RATE,
      IZAV_DASH_PB_CTRL_EVENT_CUR_TIME,        IZAV_DASH_PB_CTRL_EVENT_DECODE_ERROR,
      IZAV_DASH_PB_CTRL_EVENT_TOTAL_TIME,      IZAV_DASH_PB_CTRL_EVENT_STOP_DONE};
  EXPECT_EQ(codes_before_drain(2), heard);
  const ControllerLock lock("test");
  EXPECT_EQ(g_dash_ctrl.handles[1].hanle_status, kStatusOpening);
}

// A back-end callback posts while the queue is full and the control thread waits in that
// player's Stop, which in turn waits for the callback: the post must return at once.
TEST_F(ControlThreadTest, CallbackPostsIntoAFullQueueWithoutWaiting) {
  constexpr int kRingSlots = 20;
  constexpr int32_t kFiller = 0;  // an id without handler
  set_status(kStatusPlaying, kStatusPlaying);
  zavpb::test::close_gate("Stop");
  post(DASH_CTRL_STOP_MSG, 0);
  ASSERT_TRUE(test::wait_until([] { return zavpb::test::held_count("Stop") == 1; }));
  for (int i = 0; i < kRingSlots; ++i) post(kFiller, 0);
  std::atomic<int> returned{0};
  std::thread callback([&returned] {
    const BackEndCallbackScope scope;
    if (post_message(0, DASH_CTRL_PLAY_DONE_MSG)) ++returned;
    if (post_once(0, DASH_CTRL_SEEK_RANGE_MSG)) ++returned;
  });
  EXPECT_TRUE(test::wait_until([&returned] { return returned == 2; }));
  zavpb::test::open_gate("Stop");
  callback.join();
  drain();
  EXPECT_EQ(codes_before_drain(), (std::vector<uint32_t>{IZAV_DASH_PB_CTRL_EVENT_STOP_DONE,
                                                         IZAV_DASH_PB_CTRL_EVENT_PLAY_DONE}));
}

TEST_F(ControlThreadTest, StopForAFreedSlotOrABadHandleRaisesNothing) {
  {
    const ControllerLock lock("test");
    g_dash_ctrl.handles[1].hanle_status = kStatusPlaying;  // a stale status of a freed slot
  }
  post(DASH_CTRL_STOP_MSG, 1);
  post(DASH_CTRL_STOP_MSG, 4);
  drain();
  EXPECT_TRUE(codes_before_drain().empty());
  const ControllerLock lock("test");
  EXPECT_EQ(g_dash_ctrl.handles[1].hanle_status, kStatusFree);
}

TEST_F(ControlThreadTest, NoBackEndCallUnderTheControllerMutex) {
  zavpb::test::set_lock_probe([] { return controller_held_by_this_thread(); });
  set_status(kStatusPlaying, kStatusPlaying);
  post(DASH_CTRL_STOP_MSG, 0);
  drain();
  EXPECT_EQ(zavpb::test::lock_violations(), 0) << zavpb::test::last_violation();
}

// Without a receiving thread: what the queue holds after repeated posts.
TEST(PostOnce, OneSeekRangeAndOneEventCheckPendingPerHandle) {
  ASSERT_EQ(IZavDashPb_MSG_Init(), 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(post_once(0, DASH_CTRL_SEEK_RANGE_MSG));
    EXPECT_TRUE(post_once(0, DASH_CTRL_STREAMEVENT_CHECK_MSG));
    EXPECT_TRUE(post_once(1, DASH_CTRL_SEEK_RANGE_MSG));
  }
  EXPECT_TRUE(post_once(0, DASH_CTRL_PLAY_DONE_MSG));
  EXPECT_TRUE(post_once(0, DASH_CTRL_PLAY_DONE_MSG));
  std::vector<std::pair<int32_t, uint32_t>> queued;
  IZavDashPb_MSG_T message{};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(IZavDashPb_MSGRCV(0, &message, 0), 0);
    queued.emplace_back(message.msgtype, message.handle);
  }
  const std::vector<std::pair<int32_t, uint32_t>> expected = {{DASH_CTRL_SEEK_RANGE_MSG, 0},
                                                              {DASH_CTRL_STREAMEVENT_CHECK_MSG, 0},
                                                              {DASH_CTRL_SEEK_RANGE_MSG, 1},
                                                              {DASH_CTRL_PLAY_DONE_MSG, 0},
                                                              {DASH_CTRL_PLAY_DONE_MSG, 0}};
  EXPECT_EQ(queued, expected);
  IZavDashPb_MSG_Terminate();
}

}  // namespace
}  // namespace zavdash
