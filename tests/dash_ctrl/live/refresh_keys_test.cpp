// The refresh's second hand-over of keys, through the real controller state and the player
// stand-in: which keys it hands over, which it leaves to the control thread, which it keeps, and
// when protected content without keys fails the playback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/live/refresh_steps.h"
#include "dash_drm/drm_integration.h"
#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "runtime/allocator.h"
#include "support/heard_events.h"
#include "zavdash/app_events.h"
#include "zavpb_ctrl.h"
#include "zavpb_test.h"

namespace zavdash {
namespace {

constexpr uint32_t kHandle = 1;
constexpr uint32_t kProtectedKind = 2;
constexpr char kContentId[] = "urn:marlin:kid:0011";

using test::clear_events;
using test::events;
using test::record_event;

size_t encrypt_calls() {
  size_t count = 0;
  for (const zavpb::test::DrmCall& call : zavpb::test::drm_calls())
    count += call.call == "SetEncryptInfo" ? 1 : 0;
  return count;
}

class RefreshKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&g_dash_ctrl, 0, sizeof(g_dash_ctrl));
    std::memset(g_dash_live_update, 0, sizeof(g_dash_live_update));
    clear_events();
    // The reset belongs here as TearDown does none: a refusal scripted by one test, or its logged
    // calls, would otherwise reach the next one.
    zavpb::test::reset();
    ASSERT_EQ(IZavPb_Ctrl_Init(), 0);
    IZAV_PB_CTRL_OPEN_INFO_T info{};
    ASSERT_EQ(IZavPb_Ctrl_Open(&player_, 5, 2, &info), 0);
    g_dash_ctrl.dash_ctrl_status = 1;
    dash_ctrl_handle& playback = g_dash_ctrl.handles[kHandle];
    playback.generation = 7;
    playback.hanle_used = 1;
    playback.hanle_status = kStatusPlaying;
    playback.pbHandle = player_;
    // Events that the hand-over sends to the application land in the list that events() returns,
    // which is how a failed playback is observed.
    playback.notify_cb = record_event;
    build_protected_table();
  }

  void TearDown() override {
    {
      // Table and DRM record are released under the lock, and the inner block gives it up before
      // the player is closed.
      const ControllerLock lock("test");
      IZavDashPb_Table_destroy(kHandle);
      IZavDashPb_Drm_clear_CID(&drm());
    }
    IZavPb_Ctrl_Close(player_);
  }

  // A table whose one video set carries a protected DRM record.
  static void build_protected_table() {
    auto* table = static_cast<IZAV_DASH_TABLE_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_TABLE_T)));
    table->ptMpd = static_cast<IZAV_DASH_MPD_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_MPD_T)));
    IZAV_DASH_PERIOD_T* period = IZavDashPb_Table_calloc_Period();
    period->ptVideoAdaptationSets = IZavDashPb_Table_calloc_AdaptationSet(1);
    // The size must match the count given to the allocation above, since the sets are a plain
    // array without an end mark.
    period->u4VideoAdaptationSetSize = 1;
    period->ptVideoAdaptationSets[0].ptDrm = IZavDashPb_Table_calloc_DRM();
    period->ptVideoAdaptationSets[0].ptDrm->eDrmKind = kProtectedKind;
    table->ptMpd->ptPeriods = period;
    dash_url_table[kHandle] = table;
  }

  static IZavDashPb_Drm_INFO_T& drm() { return g_dash_ctrl.handles[kHandle].drm_param; }

  // Marlin keys in the record, with the content-id copy that the record owns.
  static void give_record_keys() {
    IZAV_PB_CTRL_ENCRYPT_INFO_T& info = drm().lorq_drm;
    info.eEncryptMode = IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN;
    info.ui1_valid_cnt = 1;
    // sizeof counts the terminator, so 20 bytes are copied for the 19 characters and the copy is a
    // complete C string.
    char* copy = static_cast<char*>(IZavDashPb_malloc(sizeof kContentId));
    std::memcpy(copy, kContentId, sizeof kContentId);
    drm().content_id_copies[0] = copy;
    info.uEncryptInfo.tMarlin[0].u1Valid = 1;
    // Two pointers now lead to one allocation. content_id_copies[0] is the owner and the Marlin
    // entry only borrows it, so clearing the record must free it once and drop both.
    info.uEncryptInfo.tMarlin[0].pu1ContentId = copy;
  }

  // Takes the lock, builds the job from the handle's present state and passes the held lock on. It
  // is released on return, so callers lock again before they look at the record.
  static bool hand_over() {
    ControllerLock lock("test");
    RefreshJob job = refresh_job_of(kHandle, 0);
    return hand_encryption_again(job, lock);
  }

  uint32_t player_ = 0;
};

TEST_F(RefreshKeysTest, NewKeysAreHandedOverAndTheRecordForgetsThem) {
  give_record_keys();
  ASSERT_TRUE(hand_over());
  const std::vector<zavpb::test::DrmCall> calls = zavpb::test::drm_calls();
  // Exactly two calls are expected, and in this order: the keys first, then the DRM handle.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].call, "SetEncryptInfo");
  EXPECT_EQ(calls[0].value, IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN);
  EXPECT_EQ(calls[0].content_ids, std::vector<std::string>{kContentId});
  EXPECT_EQ(calls[1].call, "SetDrmHandle");
  const ControllerLock lock("test");
  EXPECT_EQ(drm().lorq_drm.eEncryptMode, IZAV_PB_CTRL_ENCRYPT_MODE_NONE);
  EXPECT_EQ(drm().content_id_copies[0], nullptr);
  EXPECT_EQ(drm().is_EncryptSet, 1);
  // The mode handed over is remembered apart from the key record, which is back at NONE. A later
  // refresh without keys depends on this memory to keep the playback going.
  EXPECT_EQ(drm().handed_encrypt_mode, IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN);
}

// Keys that the DRM thread's flow committed are the control thread's to hand over with its code
// 7: taken here, its message would find none and tear the playback down. An answer without a flow
// brings no keys, and leaves the record's to this hand-over.
TEST_F(RefreshKeysTest, OnlyTheAnswerOfAFlowKeepsTheKeysForTheControlThread) {
  for (const uint8_t answer : {IZAV_DASH_DRM_ANSWER_OF_FLOW, IZAV_DASH_DRM_ANSWER_NO_FLOW}) {
    SCOPED_TRACE(int{answer});
    const bool waits = answer == IZAV_DASH_DRM_ANSWER_OF_FLOW;
    // The log is not emptied between the two rounds, so each round is measured against its own
    // starting count.
    const size_t calls_before = encrypt_calls();
    give_record_keys();
    drm().answer_pending = answer;
    // Leaving the keys for the control thread is no failure, so both rounds return true.
    ASSERT_TRUE(hand_over());
    EXPECT_EQ(encrypt_calls(), calls_before + (waits ? 0 : 1));
    const ControllerLock lock("test");
    EXPECT_EQ(drm().lorq_drm.eEncryptMode,
              waits ? IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN : IZAV_PB_CTRL_ENCRYPT_MODE_NONE);
    // While the keys wait, the owned copy must still be the very pointer that the Marlin entry
    // borrows. After a hand-over it is null.
    EXPECT_EQ(drm().content_id_copies[0],
              waits ? drm().lorq_drm.uEncryptInfo.tMarlin[0].pu1ContentId : nullptr);
    // Frees the copy that the waiting round kept. Without this the next give_record_keys would
    // overwrite its only owner and leak it.
    IZavDashPb_Drm_clear_CID(&drm());
  }
}

// A refresh without keys: protected content keeps those handed over before, else it fails.
TEST_F(RefreshKeysTest, WithoutNewKeysOnlyAPlaybackThatNeverHadAnyFails) {
  // The row that fails has to stay last: it releases the playback, and a row after it would find
  // none to work on.
  const struct {
    const char* name;
    uint32_t handed_mode;
    uint8_t application_instance;
    bool kept;
  } cases[] = {
      {"keys handed over before", IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN, 0, true},
      {"the application's instance", IZAV_PB_CTRL_ENCRYPT_MODE_NONE, 1, true},
      {"never any keys", IZAV_PB_CTRL_ENCRYPT_MODE_NONE, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      const ControllerLock lock("test");
      drm().handed_encrypt_mode = c.handed_mode;
      // The flag is derived from the mode so that the record is consistent: the row with the
      // application's instance has mode NONE and flag 0, and survives through is_ApsetDRM alone.
      drm().is_EncryptSet = c.handed_mode != IZAV_PB_CTRL_ENCRYPT_MODE_NONE ? 1 : 0;
      drm().is_ApsetDRM = c.application_instance;
    }
    clear_events();
    EXPECT_EQ(hand_over(), c.kept);
    // None of the rows reaches the player with keys, so the running count stays at 0 over the
    // whole loop.
    EXPECT_EQ(encrypt_calls(), 0u);
    const ControllerLock lock("test");
    if (c.kept) {
      EXPECT_TRUE(events().empty());
      // A kept playback must come out with the flag it went in with: 1 for the first row, 0 for
      // the second.
      EXPECT_EQ(drm().is_EncryptSet, c.handed_mode != IZAV_PB_CTRL_ENCRYPT_MODE_NONE ? 1 : 0);
      EXPECT_EQ(g_dash_ctrl.handles[kHandle].hanle_used, 1);
      continue;
    }
    const std::vector<test::HeardEvent> seen = events();
    // The application hears of the failure once, not once for the missing keys and again for the
    // release.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED);
    EXPECT_EQ(seen[0].datum, IZAV_DASH_PB_OPEN_FAILED_STREAM);
    EXPECT_EQ(g_dash_ctrl.handles[kHandle].hanle_used, 0) << "the playback is released";
  }
}

TEST_F(RefreshKeysTest, KeysTheBackEndRefusesFailThePlayback) {
  give_record_keys();
  // Only the first of the two player calls is refused, which is enough to fail the hand-over.
  zavpb::test::refuse_call("SetEncryptInfo", -1, false);
  EXPECT_FALSE(hand_over());
  const std::vector<test::HeardEvent> seen = events();
  ASSERT_EQ(seen.size(), 1u);
  // A refusal ends like missing keys do: the same event and datum, and a released record, although
  // the playback was already playing.
  EXPECT_EQ(seen[0].code, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED);
  EXPECT_EQ(seen[0].datum, IZAV_DASH_PB_OPEN_FAILED_STREAM);
  const ControllerLock lock("test");
  EXPECT_EQ(g_dash_ctrl.handles[kHandle].hanle_used, 0);
}

}  // namespace
}  // namespace zavdash
