// The period, adaptation-set and representation numbers of the entry that a stream plays now,
// read back from the entry key that the entry provider gave the back-end.
#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/entry_key.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/live/period_memory.h"
#include "dash_table/audio_choice.h"
#include "runtime/log.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

constexpr int32_t kLargestId = 1000;
constexpr uint32_t kKeyBytes = 1024;

// The callers are told to come without the controller mutex; one that holds it anyway is not
// made to deadlock on it.
class LockUnlessHeld {
 public:
  LockUnlessHeld() : taken_(!controller_held_by_this_thread()) {
    if (taken_) lock_controller("DashPb_getCurrentID");
  }
  ~LockUnlessHeld() {
    if (taken_) unlock_controller("DashPb_getCurrentID");
  }
  LockUnlessHeld(const LockUnlessHeld&) = delete;
  LockUnlessHeld& operator=(const LockUnlessHeld&) = delete;

 private:
  bool taken_;
};

struct StreamIds {
  uint32_t period = 0;
  uint32_t set = 0;
  uint32_t representation = 0;
};

uint32_t entry_key_item(uint32_t type) {
  if (type == IZAV_PB_CTRL_STREAM_VIDEO) return IZAV_PB_CTRL_GET_VIDEO_ENTRY_KEY;
  if (type == IZAV_PB_CTRL_STREAM_SUBTITLE) return IZAV_PB_CTRL_GET_SUBTITLE_ENTRY_KEY;
  if (type != IZAV_PB_CTRL_STREAM_AUDIO)
    DASH_LOG_INFO_AS("DashPb_getCurrentID", "get_type failed ,default audio ... \n");
  return IZAV_PB_CTRL_GET_AUDIO_ENTRY_KEY;
}

// An entry of a table that refreshes have replaced keeps its set and representation; its period
// is found again by id, through the periods of the table that the entry came from.
void carry_over_refresh(uint32_t handle, uint32_t type, StreamIds& ids) {
  const LockUnlessHeld lock;
  if (type >= kPlayerStreamSlots || g_dash_ctrl.handles[handle].stream_ids_stale[type] == 0) return;
  uint32_t period = 0;
  if (find_period_again(handle, type, ids.period, &period))
    ids.period = period;
  else
    ids = StreamIds{};
}

// False when the back-end answered an empty key.
bool read_entry_key(uint32_t handle, uint32_t type, StreamIds& ids) {
  uint32_t player = 0;
  {
    const LockUnlessHeld lock;
    player = g_dash_ctrl.handles[handle].pbHandle;
  }
  char key[kKeyBytes] = {};
  if (IZavPb_Ctrl_Get(player, entry_key_item(type), key, sizeof(key)) != 0) {
    DASH_LOG_ERROR_AS("DashPb_getCurrentID", "IZavPb_Ctrl_getEntryKey error\n");
    ids = StreamIds{};
    return true;
  }
  key[kKeyBytes - 1] = '\0';
  if (key[0] == '\0') return false;
  // What could be read is taken; the caller's values stay for the rest.
  const EntryKeyFields read = parse_entry_key(key);
  if (!read.complete()) DASH_LOG_ERROR_AS("DashPb_getCurrentID", "sscanf error\n");
  if (read.read >= 1) ids.period = static_cast<uint32_t>(read.period);
  if (read.read >= 2) ids.set = static_cast<uint32_t>(read.set);
  if (read.read >= 3) ids.representation = static_cast<uint32_t>(read.representation);
  carry_over_refresh(handle, type, ids);
  return true;
}

void refuse_unlikely_ids(uint32_t type, StreamIds& ids) {
  const bool unlikely = static_cast<int32_t>(ids.period) > kLargestId ||
                        static_cast<int32_t>(ids.set) > kLargestId ||
                        static_cast<int32_t>(ids.representation) > kLargestId;
  if (unlikely) ids = StreamIds{};
  const int t = static_cast<int>(type);
  const int p = static_cast<int>(ids.period), s = static_cast<int>(ids.set),
            r = static_cast<int>(ids.representation);
  if (unlikely)
    DASH_LOG_ERROR_AS("DashPb_getCurrentID",
                      "eType = %d -- curPeriodId = %d curAdaptationSetId = %d "
                      "curRepresentationId = %d\n",
                      t, p, s, r);
  else
    DASH_LOG_INFO_AS("DashPb_getCurrentID",
                     "eType = %d -- curPeriodId = %d curAdaptationSetId = %d "
                     "curRepresentationId = %d\n",
                     t, p, s, r);
}

}  // namespace
}  // namespace zavdash

extern "C" uint32_t DashPb_getCurrentID(uint32_t handle, uint32_t status, uint32_t type,
                                        uint32_t* period, uint32_t* adaptationSet,
                                        uint32_t* representation) {
  constexpr uint32_t kWritten = 1;
  constexpr uint32_t kNotWritten = 0;
  DASH_LOG_INFO("Begin.\n");
  if (IZavDashPb_Invalid_Handle(handle) != 0 || period == nullptr || adaptationSet == nullptr ||
      representation == nullptr)
    return kNotWritten;
  zavdash::StreamIds ids{*period, *adaptationSet, *representation};
  if (status == zavdash::kStatusOpenDone) {
    DASH_LOG_INFO("open status ... \n");
    const zavdash::LockUnlessHeld lock;
    IZavDashPb_Table_getpreSetedID(handle, type, &ids.period, &ids.set, &ids.representation);
  } else if (!zavdash::read_entry_key(handle, type, ids)) {
    return kNotWritten;
  }
  zavdash::refuse_unlikely_ids(type, ids);
  *period = ids.period;
  *adaptationSet = ids.set;
  *representation = ids.representation;
  return kWritten;
}
