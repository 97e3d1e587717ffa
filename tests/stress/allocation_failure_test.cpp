// Each allocation of an open, a play and a live refresh fails in turn. Every time the caller hears
// of it by a result or an event, or the operation still ends well and the playback shows no harm
// (the module goes without what it could not keep, or tries again later); nothing crashes, the
// handle closes, and a new playback opens and plays to its end. Under ASan the process ends
// without a leak.
//
// A good run counts the allocations of the operation; then allocation n = 1, 2, ... of that count
// fails. Other threads allocate too, so the count is that of the whole module while the operation
// runs. A close allocates nothing; every playback here is closed after its failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/memory_accounting.h"
#include "stress/playback_fixture.h"
#include "support/heard_events.h"

namespace zavdash::stress {
namespace {

class AllocationFailureTest : public PlaybackTest {
 protected:
  void TearDown() override {
    stop_failing_allocations();
    PlaybackTest::TearDown();
  }

  // One operation whose allocations fail in turn. `operation` answers how it ended; when it ended
  // well although an allocation failed, `unharmed` shows on the same playback that the failure
  // cost nothing. `prepare` and `finish` run around it with nothing failing.
  struct Case {
    std::function<void()> prepare;
    std::function<Outcome()> operation;
    std::function<bool()> unharmed;
    std::function<void()> finish;
  };

  void fail_each_allocation(const Case& tried) {
    tried.prepare();
    fail_allocation_at(0);
    const Outcome good = tried.operation();
    const uint64_t count = counted_allocations();
    stop_failing_allocations();
    ASSERT_EQ(good.result, kOk);
    ASSERT_TRUE(good.ended && !said_so(good)) << test::event_text();
    ASSERT_TRUE(tried.unharmed()) << test::event_text();
    tried.finish();
    ASSERT_GT(count, 0u);
    RecordProperty("allocations", std::to_string(count));
    for (uint64_t failing = 1; failing <= count; ++failing) {
      tried.prepare();
      fail_allocation_at(failing);
      const Outcome outcome = tried.operation();
      const bool failed = counted_allocations() >= failing;
      stop_failing_allocations();
      EXPECT_TRUE(outcome.ended) << "allocation " << failing << ": no end; events "
                                 << test::event_text();
      if (failed && !said_so(outcome)) {
        EXPECT_TRUE(tried.unharmed())
            << "allocation " << failing << " of " << count << " failed unheard and harmed; events "
            << test::event_text();
      }
      tried.finish();
      expect_a_playback_works();
      if (HasFailure()) return;
    }
  }
};

TEST_F(AllocationFailureTest, OpenOfAStaticMpd) {
  fail_each_allocation({[] {}, [&] { return open_of(static_url()); },
                        [&] { return plays_to_the_end(handle_); }, [&] { release_playback(); }});
}

// A live open builds a segment record, with its own URL, for each entry of the timeline.
TEST_F(AllocationFailureTest, OpenOfALiveMpd) {
  fail_each_allocation({[] {}, [&] { return open_of(live_url()); },
                        [&] { return refreshes(handle_); }, [&] { release_playback(); }});
}

TEST_F(AllocationFailureTest, PlayToTheEnd) {
  fail_each_allocation(
      {[&] { open_playback(static_url()); },
       [&] {
         media_downloads_ = 0;
         return awaited(IZAVDashPb_Ctrl_Play(handle_, 0, 0), IZAV_DASH_PB_CTRL_EVENT_EOS);
       },
       [&] { return media_downloads_ == whole_play_downloads_; }, [&] { release_playback(); }});
}

TEST_F(AllocationFailureTest, RefreshOfALiveMpd) {
  fail_each_allocation({[&] { open_playback(live_url()); }, [&] { return refresh_of(handle_); },
                        [&] { return refreshes(handle_); }, [&] { release_playback(); }});
}

}  // namespace
}  // namespace zavdash::stress
