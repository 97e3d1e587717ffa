// Transfers side by side, and what ends them early: a stop, a stall, terminate.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <string>

#include "mpd_fetcher/fetch_fixture.h"

namespace zavdash::test {
namespace {

// Slow enough to be still running when the test acts, yet finite.
ScriptedAnswer slow_document() {
  ScriptedAnswer scripted = answer(200, std::string(2000, 'd'));
  scripted.chunk_bytes = 100;
  scripted.chunk_interval = std::chrono::milliseconds(50);
  return scripted;
}

bool ends_soon(std::future<Fetch>& pending) {
  return pending.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

TEST_F(FetcherTest, AStopEndsOnlyItsOwnSlot) {
  constexpr uint32_t kStopped = 2;
  std::array<std::future<Fetch>, kFetcherSlots> pending;
  OriginServer server;
  server.serve("/slow", slow_document());
  server.serve("/drip", dripping());
  for (uint32_t slot = 0; slot < kFetcherSlots; ++slot)
    pending[slot] = fetch_async(slot, server.url(slot == kStopped ? "/drip" : "/slow"));
  ASSERT_TRUE(wait_until(
      [&] { return server.request_count("/slow") == 3 && server.request_count("/drip") == 1; }));

  EXPECT_EQ(mpd_fecther_stop_download(kStopped), 0);
  for (uint32_t slot = 0; slot < kFetcherSlots; ++slot) {
    SCOPED_TRACE(slot);
    const Fetch done = pending[slot].get();
    EXPECT_EQ(done.result, slot == kStopped ? kFetchFailed : kFetchDone);
    if (slot != kStopped) {
      EXPECT_EQ(read_file(done.path), std::string(2000, 'd'));
    }
  }
}

// The thread is woken by whatever asks it to end a transfer. In the tests below the transfers to
// end get no answer, and a transfer beside them outlasts libcurl's own early timers, so that
// afterwards only that request can wake the thread before the default stall time-out of 30 s.
// Each wait gives up well before that.
TEST_F(FetcherTest, ABusySlotIsRefusedUntilItsTransferIsStopped) {
  std::future<Fetch> pending;
  OriginServer server;
  server.serve("/silent", silence());
  server.serve("/slow", slow_document());
  pending = fetch_async(0, server.url("/silent"));
  ASSERT_TRUE(wait_until([&] { return server.request_count("/silent") == 1; }));
  EXPECT_EQ(fetch(0, server.url("/slow")).result, kFetchRefused);
  ASSERT_EQ(fetch(1, server.url("/slow")).result, kFetchDone);

  EXPECT_EQ(mpd_fecther_stop_download(0), 0);
  ASSERT_TRUE(ends_soon(pending));
  EXPECT_EQ(pending.get().result, kFetchFailed);
  EXPECT_EQ(fetch(0, server.url("/slow")).result, kFetchDone);
}

TEST_F(FetcherTest, SetTimeoutEndsAStalledTransfer) {
  std::future<Fetch> pending;
  OriginServer server;
  server.serve("/silent", silence());
  server.serve("/slow", slow_document());
  pending = fetch_async(3, server.url("/silent"));
  ASSERT_TRUE(wait_until([&] { return server.request_count("/silent") == 1; }));
  ASSERT_EQ(fetch(2, server.url("/slow")).result, kFetchDone);

  mpd_fecther_set_timeout(3);
  ASSERT_TRUE(ends_soon(pending));
  EXPECT_EQ(pending.get().result, kFetchFailed);
  EXPECT_EQ(g_fecther_timeout[3].load(), 0);
  EXPECT_EQ(g_fecther_timeout[2].load(), kDefaultStallTimeoutSeconds);
}

TEST_F(FetcherTest, SemPostEndsAWaitingRequest) {
  std::future<Fetch> pending;
  OriginServer server;
  server.serve("/silent", silence());
  server.serve("/slow", slow_document());
  pending = fetch_async(1, server.url("/silent"));
  ASSERT_TRUE(wait_until([&] { return server.request_count("/silent") == 1; }));
  ASSERT_EQ(fetch(0, server.url("/slow")).result, kFetchDone);

  mpd_fecther_sent_sempost(1);
  ASSERT_TRUE(ends_soon(pending));
  EXPECT_EQ(pending.get().result, kFetchFailed);
  EXPECT_EQ(fetch(1, server.url("/slow")).result, kFetchDone);
}

TEST_F(FetcherTest, TerminateEndsTheTransfersInFlight) {
  std::array<std::future<Fetch>, 2> pending;
  std::future<int> terminated;
  OriginServer server;
  server.serve("/silent", silence());
  server.serve("/slow", slow_document());
  for (uint32_t slot = 0; slot < pending.size(); ++slot)
    pending[slot] = fetch_async(slot, server.url("/silent"));
  ASSERT_TRUE(wait_until([&] { return server.request_count("/silent") == 2; }));
  ASSERT_EQ(fetch(3, server.url("/slow")).result, kFetchDone);

  terminated = std::async(std::launch::async, [] { return mpd_fecther_terminate(); });
  ASSERT_EQ(terminated.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(terminated.get(), 0);
  for (std::future<Fetch>& request : pending) EXPECT_EQ(request.get().result, kFetchFailed);
  EXPECT_EQ(fetch(0, server.url("/slow")).result, kFetcherNotLaunched);
  EXPECT_EQ(downloading.load(), 0u);
}

}  // namespace
}  // namespace zavdash::test
