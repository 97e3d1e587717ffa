// The application's stream choices in place of the bit-rate adaptation: an initial stream, which
// the segment lookup takes for the next request of its kind only, and a fixed quality, which it
// takes for every request. For one kind each clears the other. The index is not checked here: the
// lookup ignores and clears one that names no stream.
#include "dash_ctrl/tracks/track_frame.h"
#include "dash_table/track_index.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

using StreamChoiceSetter = uint32_t (*)(uint32_t, int32_t);

uint32_t set_stream_choice(const char* function, uint32_t handle, int32_t index,
                           StreamChoiceSetter setter) {
  DASH_LOG_INFO_AS(function, "handle = %d, index = %d\n", handle, index);
  const TrackFrame frame(function, handle, Requires{}, kInvalidInAny);
  if (frame.refused()) return frame.result();
  return failed_unless_done(function, setter(handle, index));
}

}  // namespace
}  // namespace zavdash

using zavdash::set_stream_choice;

uint32_t IZavDashPb_Ctrl_SetInitialAudioStream(uint32_t handle, int32_t index) {
  return set_stream_choice(__func__, handle, index, IZavDashPb_Table_setInitialAudioStream);
}

uint32_t IZavDashPb_Ctrl_SetInitialVideoStream(uint32_t handle, int32_t index) {
  return set_stream_choice(__func__, handle, index, IZavDashPb_Table_setInitialVideoStream);
}

uint32_t IZavDashPb_Ctrl_SetFixedAudioMediaQuality(uint32_t handle, int32_t index) {
  return set_stream_choice(__func__, handle, index, IZavDashPb_Table_setFixedAudioMediaQuality);
}

uint32_t IZavDashPb_Ctrl_SetFixedVideoMediaQuality(uint32_t handle, int32_t index) {
  return set_stream_choice(__func__, handle, index, IZavDashPb_Table_setFixedVideoMediaQuality);
}
