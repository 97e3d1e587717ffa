// The DRM thread's answer waits while the message queue is full, and the control thread, which
// empties the queue, may meanwhile run a flow in place for the same playback: that flow must not
// wait for the thread's post.
#include <atomic>
#include <chrono>
#include <thread>

#include "dash_drm/drm_fixture.h"
#include "support/wait.h"

namespace zavdash::test {
namespace {

constexpr int kQueueCapacity = 20;
constexpr std::chrono::seconds kInPlaceLimit{5};

using DrmAnswerPostTest = DrmTest;

TEST_F(DrmAnswerPostTest, AFlowInPlaceRunsWhileTheThreadWaitsToPostItsAnswer) {
  build_table("");
  const IZavDashPb_MSG_T filler{0, 0};
  for (int message = 0; message < kQueueCapacity; message++) IZavDashPb_MSGSND(0, &filler);
  ASSERT_EQ(IZavPb_DrmThread_run(kHandle, &drm(), 1, playback().mpd_url, 0), 0u);
  // The answer is committed; the thread now waits for room in the queue.
  ASSERT_TRUE(wait_until([&] {
    const ControllerLock lock("test");
    return drm().answer_pending != 0;
  }));

  std::atomic<bool> ran{false};
  std::thread in_place([&] {
    IZavDashPb_Drm_DRMflow(kHandle, &drm(), 1, 0);
    ran = true;
  });
  EXPECT_TRUE(wait_until([&] { return ran.load(); }, kInPlaceLimit));

  for (int message = 0; message < kQueueCapacity; message++) receive();
  EXPECT_EQ(receive().handle, kHandle);
  in_place.join();
}

}  // namespace
}  // namespace zavdash::test
