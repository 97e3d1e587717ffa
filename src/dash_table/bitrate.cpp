/*
 * Answers questions about bitrate from the handle's table: the picture size and level to start
 * with, the level for a wanted bandwidth, the buffer size, and whether a drop in bitrate should
 * wait. Both lookups find the period first, then let choose_video_set() settle the video set, and
 * only then read ptReSolutionInfo[handle]. During a start the starting entry overrides the
 * bandwidth asked for. The hold on a down-switch is separate: it compares the buffer with a
 * threshold and may rewrite the caller's bitrate.
 */
#include "dash_table/bitrate.h"

#include <algorithm>

#include "dash_table/resolution_table.h"
#include "dash_table/segment_timing.h"
#include "dash_table/table.h"
#include "runtime/handle.h"
#include "runtime/log.h"

namespace {

using zavdash::kSelectDone;

constexpr uint32_t kBufferSizeDone = 0;
constexpr uint32_t kBufferSizeInvalid = 4;

// A down-switch is held back while the buffer holds three first segments, within these bounds.
constexpr uint64_t kHoldSegmentCount = 3;
// std::clamp() below needs this lower bound to stay at or under the upper one.
constexpr uint64_t kHoldBufferMinMs = 12000;
constexpr uint64_t kHoldBufferMaxMs = 45000;
// Added to the previous bandwidth so that the selection, which picks the best level strictly
// below the wanted one, lands on the previous level again.
constexpr uint64_t kHoldBandwidthMarginBps = 1000;

// The minimum buffer time is shifted right by this before it multiplies the lowest bandwidth.
constexpr uint32_t kBufferSizeShift = 3;

constexpr double kLowestPlayoutRate = 1.0;

// What both lookups need: the handle's table and the period whose video sets they choose from.
struct Selection {
  uint32_t result = kSelectDone;
  IZAV_DASH_TABLE_T* table = nullptr;
  IZAV_DASH_PERIOD_T* period = nullptr;
};

// The checks run in the order in which each part is reached through the one before, and the first
// missing part sets the result. Callers must test `result` and not the pointers, since a failure
// can leave the table or even the period filled in.
Selection find_video_period(uint32_t handle, const char* function) {
  Selection selection;
  selection.table = handle < zavdash::kHandleCount ? dash_url_table[handle] : nullptr;
  if (selection.table == nullptr) {
    DASH_LOG_ERROR_AS(function, "Table can not find.\n");
    selection.result = zavdash::kSelectNoTable;
  } else if (selection.table->ptMpd == nullptr) {
    DASH_LOG_ERROR_AS(function, "MPD can not find.\n");
    selection.result = zavdash::kSelectNoPresentation;
  } else if ((selection.period = zavdash::first_period_with_tracks(
                  selection.table->ptMpd->ptPeriods, function)) == nullptr) {
    DASH_LOG_ERROR_AS(function, "Period can not find.\n");
    selection.result = zavdash::kSelectNoPeriod;
  } else if (selection.period->ptVideoAdaptationSets == nullptr) {
    DASH_LOG_ERROR_AS(function, "Adaptationset can not find.\n");
    selection.result = zavdash::kSelectNoVideo;
  }
  return selection;
}

// Chooses the video set of the handle and returns the resolution table to pick from, or null
// with the failure in `*result`.
const IZAV_DASH_RESOLUTION_INFO_T* prepared_resolution_table(uint32_t handle, const char* function,
                                                             uint32_t* result) {
  const Selection selection = find_video_period(handle, function);
  *result = selection.result;
  // A bad handle ends here with kSelectNoTable, so the array access below only sees handles in
  // range.
  if (*result != kSelectDone) return nullptr;
  *result = zavdash::choose_video_set(handle, *selection.table, *selection.period);
  // The resolution table may be read only after choose_video_set() has succeeded for this handle;
  // on failure its code is already in `*result`.
  return *result == kSelectDone ? ptReSolutionInfo[handle] : nullptr;
}

// Opening consumes the start-play flag when it was raised for this start.
void consume_start_flag(uint32_t handle, uint32_t startFlag, uint32_t atOpen) {
  // With startFlag 1 and atOpen 0 the flag is cleared; with 1 and 1, or 0 and 1, it is left as it
  // is.
  if (startFlag > atOpen) IZavDashPb_SetStartPlayFlag(handle, 0);
}

// The ratio is packed with its left part in the upper 16 bits and its right part in the lower:
// 0x00040003 is 4 to 3.
uint32_t sar_right_part(uint32_t sar) { return sar & 0xFFFF; }

// The smallest bandwidth of all video representations of the first period with tracks; 0 when
// it has none.
uint64_t lowest_video_bandwidth(IZAV_DASH_PERIOD_T* first) {
  const IZAV_DASH_PERIOD_T* const period =
      zavdash::first_period_with_tracks(first, "DashPb_Table_GetMiniBitrate");
  // Lets the first representation set the start value, so no artificial maximum is needed, and
  // tells an empty period apart from a bandwidth that is really 0. Bandwidths 3000000, 800000 and
  // 1500000 give 800000.
  bool found = false;
  uint64_t lowest = 0;
  // A missing period or array counts as zero sets, so the loop below never follows a null pointer;
  // the representations are treated the same way.
  const uint32_t sets = period == nullptr || period->ptVideoAdaptationSets == nullptr
                            ? 0
                            : period->u4VideoAdaptationSetSize;
  for (uint32_t s = 0; s < sets; s++) {
    const IZAV_DASH_ADAPTATIONSET_T& set = period->ptVideoAdaptationSets[s];
    const uint32_t reps = set.ptRepresentations == nullptr ? 0 : set.u4RepresentationSize;
    for (uint32_t r = 0; r < reps; r++) {
      const uint64_t bandwidth = set.ptRepresentations[r].u8Bandwidth;
      if (!found || bandwidth < lowest) lowest = bandwidth;
      found = true;
    }
  }
  if (!found) DASH_LOG_ERROR_AS("DashPb_Table_GetMiniBitrate", "get no mini bitrate\n");
  return lowest;
}

bool has_kind(uint32_t size, const IZAV_DASH_ADAPTATIONSET_T* sets) {
  return size != 0 && sets != nullptr;
}

// 1 when a set of `period` offers more than one audio representation.
uint32_t audio_has_levels(const IZAV_DASH_PERIOD_T& period) {
  // The array is read without a null test, so the caller must have checked it with has_kind(). Two
  // sets with one representation each still give 0: the choice has to exist within one set.
  for (uint32_t s = 0; s < period.u4AudioAdaptationSetSize; s++) {
    const IZAV_DASH_ADAPTATIONSET_T& set = period.ptAudioAdaptationSets[s];
    if (set.ptRepresentations != nullptr && set.u4RepresentationSize > 1) {
      DASH_LOG_MAIN_AS("IZavDashPb_Table_isAudioBandwidthChg",
                       "Find more than 1 audio representation, u4RepresentationSize is: %d, lang "
                       "is: %s.\n",
                       set.u4RepresentationSize, set.pu1Lang == nullptr ? "" : set.pu1Lang);
      return 1;
    }
  }
  DASH_LOG_INFO_AS("IZavDashPb_Table_isAudioBandwidthChg",
                   "Can not find more than 1 audio represention.\n");
  return 0;
}

}  // namespace

extern "C" {

uint32_t IZavDashPb_Table_Lookup_Bitrate(uint32_t handle, uint32_t startFlag, uint32_t atOpen,
                                         uint32_t* resolution, uint32_t* sar) {
  uint32_t result = kSelectDone;
  const IZAV_DASH_RESOLUTION_INFO_T* const info =
      prepared_resolution_table(handle, __func__, &result);
  if (info == nullptr) return result;
  // Outside a start the call has still chosen the video set above, but it leaves `resolution` and
  // `sar` untouched.
  if (startFlag == 0 && atOpen == 0) return kSelectDone;
  consume_start_flag(handle, startFlag, atOpen);
  const IZAV_DASH_RESOLUTION_ENTRY_T& start = zavdash::starting_entry(*info);
  DASH_LOG_INFO("Current notify browser width(%u) <-> height(%u) \n", start.u4Width,
                start.u4Height);
  DASH_LOG_INFO("Sar : left(%u) <-> right(%u) \n", start.u4Sar >> 16, sar_right_part(start.u4Sar));
  // Width goes into the upper 16 bits and height into the lower: 1920 by 1080 becomes 0x07800438.
  // The mask keeps a large height from spilling into the width.
  if (resolution != nullptr) *resolution = start.u4Width << 16 | (start.u4Height & 0xFFFF);
  if (sar != nullptr) *sar = start.u4Sar;
  return kSelectDone;
}

uint32_t IZavDashPb_Table_Lookup_Bitrate_UserSelect(uint32_t handle, uint32_t startFlag,
                                                    uint32_t atOpen, uint64_t* bitrate,
                                                    double* maxRate) {
  if (bitrate == nullptr || maxRate == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return zavdash::kSelectInvalidParam;
  }
  const Selection selection = find_video_period(handle, __func__);
  if (selection.result != kSelectDone) return selection.result;
  // Written as a negated comparison so that NaN is caught too: both 0.5 and NaN become 1.0. A
  // successful lookup overwrites the value with the chosen level's rate.
  if (!(*maxRate >= kLowestPlayoutRate)) *maxRate = kLowestPlayoutRate;
  DASH_LOG_INFO("The origional bitrate is %llu\n", static_cast<unsigned long long>(*bitrate));
  const uint32_t chosen = zavdash::choose_video_set(handle, *selection.table, *selection.period);
  if (chosen != kSelectDone) return chosen;
  const IZAV_DASH_RESOLUTION_INFO_T& info = *ptReSolutionInfo[handle];
  // At a start the wanted bitrate is ignored, and the starting entry supplies both outputs.
  if (startFlag != 0 || atOpen != 0) {
    consume_start_flag(handle, startFlag, atOpen);
    const IZAV_DASH_RESOLUTION_ENTRY_T& start = zavdash::starting_entry(info);
    *bitrate = start.u8Bandwidth;
    *maxRate = start.dMaxPlayoutRate;
    DASH_LOG_MAIN("First start playing!!!, change bandwidth to %llu\n",
                  static_cast<unsigned long long>(*bitrate));
    return kSelectDone;
  }
  // Serves as the level in use: it goes into the choice, and the change is logged only when the
  // chosen level differs from it.
  const uint64_t current = info.u8BackupBitrate;
  const IZAV_DASH_RESOLUTION_ENTRY_T& level = zavdash::level_for_bandwidth(info, current, *bitrate);
  *bitrate = level.u8Bandwidth;
  *maxRate = level.dMaxPlayoutRate;
  if (level.u8Bandwidth != current) {
    DASH_LOG_MAIN("change bandwidth to %llu\n", static_cast<unsigned long long>(*bitrate));
  }
  return kSelectDone;
}

uint32_t IZavDashPb_Table_isAudioBandwidthChg(uint32_t handle) {
  const IZAV_DASH_TABLE_T* const table =
      handle < zavdash::kHandleCount ? dash_url_table[handle] : nullptr;
  if (table == nullptr) {
    DASH_LOG_ERROR("table is NULL!!!\n");
    return 0;
  }
  if (table->ptMpd == nullptr) return 0;
  // The first period with any tracks decides, and later ones are not looked at. An empty period
  // followed by one with audio is judged by the second.
  for (const IZAV_DASH_PERIOD_T* period = table->ptMpd->ptPeriods; period != nullptr;
       period = period->ptNext) {
    const bool video = has_kind(period->u4VideoAdaptationSetSize, period->ptVideoAdaptationSets);
    const bool audio = has_kind(period->u4AudioAdaptationSetSize, period->ptAudioAdaptationSets);
    // Tested before video, so a period with both kinds is judged by its audio sets.
    if (audio) return audio_has_levels(*period);
    if (video) return 0;
    if (has_kind(period->u4SubtitleAdaptationSetSize, period->ptSubtitleAdaptationSets)) return 0;
    DASH_LOG_MAIN("period is empty \n");
  }
  return 0;
}

uint32_t IZavDashPb_Table_bufferSize(uint32_t handle, uint32_t* size) {
  DASH_LOG_INFO("index = %d \n", handle);
  if (handle >= zavdash::kHandleCount || size == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return kBufferSizeInvalid;
  }
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr) {
    DASH_LOG_ERROR("table is null\n");
    return kBufferSizeInvalid;
  }
  *size = 0;
  // `*size` is already 0 here, so a table without a presentation or a period reports success with
  // size 0.
  if (table->ptMpd == nullptr || table->ptMpd->ptPeriods == nullptr) return kBufferSizeDone;
  // The shift comes before the product and drops the remainder: a lowest bandwidth of 800000 and a
  // minimum buffer time of 2007 give 800000 * 250 = 200000000. A buffer time below 8 gives 0.
  const uint32_t lowest = static_cast<uint32_t>(lowest_video_bandwidth(table->ptMpd->ptPeriods));
  *size = lowest * (table->u4MinBufferTime >> kBufferSizeShift);
  return kBufferSizeDone;
}

void DashPb_Table_RollingDownResolution(uint32_t handle, const IZAV_DASH_TABLE_LOOKUP_T* lookup,
                                        uint64_t* bitrate) {
  if (lookup == nullptr) return;
  // Filled by position, so the values have to stay in the order of the struct's members.
  const zavdash::RollingDownRequest request{lookup->u8Bitrate, lookup->u8BufferTimeMs,
                                            lookup->u8PreBitRate, lookup->u8PreSegDurationMs};
  zavdash::rolling_down_resolution(handle, request, bitrate);
}
}

namespace zavdash {

void rolling_down_resolution(uint32_t handle, const RollingDownRequest& request,
                             uint64_t* bitrate) {
  // Only a real drop is examined; an equal or higher bitrate leaves `*bitrate` as the caller set
  // it.
  if (bitrate == nullptr || request.bitrate_bps >= request.previous_bitrate_bps) return;
  DASH_LOG_DEBUG_AS("DashPb_Table_RollingDownResolution",
                    "rolling down Resolution, u8Bitrate is %llu, u8BufferTimeMs is %llu, "
                    "u8PreBitRate is %llu u8PreSegDurationMs is %llu\n",
                    static_cast<unsigned long long>(request.bitrate_bps),
                    static_cast<unsigned long long>(request.buffer_time_ms),
                    static_cast<unsigned long long>(request.previous_bitrate_bps),
                    static_cast<unsigned long long>(request.previous_segment_ms));
  uint64_t segment_ms = 0;
  // An unknown duration counts as 0, which the clamp turns into the lower bound of 12000 ms.
  if (IZavDashPb_Table_GetSegmentDuration(handle, &segment_ms) != 0) segment_ms = 0;
  // Clamped before the product, so that a huge duration cannot wrap it.
  const uint64_t threshold_ms =
      std::clamp(std::min(segment_ms, kHoldBufferMaxMs) * kHoldSegmentCount, kHoldBufferMinMs,
                 kHoldBufferMaxMs);
  // Segments of 5000 ms give a threshold of 15000: a buffer of 14000 lets the bitrate fall, one of
  // 15000 holds it. Segments of 2000 ms give 6000, raised to 12000; segments of 20000 ms give
  // 60000, cut to 45000.
  if (threshold_ms > request.buffer_time_ms) {
    DASH_LOG_MAIN_AS("DashPb_Table_RollingDownResolution",
                     "current buffer-time(%llu) less than buffer-threshold(%llu), need rolling "
                     "down resolution \n",
                     static_cast<unsigned long long>(request.buffer_time_ms),
                     static_cast<unsigned long long>(threshold_ms));
    // `*bitrate` is not written on this path, so the lower bitrate goes ahead. When the drop is
    // held, a previous 3000000 becomes 3001000 instead.
    return;
  }
  *bitrate = request.previous_bitrate_bps + kHoldBandwidthMarginBps;
  DASH_LOG_MAIN_AS("DashPb_Table_RollingDownResolution",
                   "use the before u8Bitrate to find the rep %llu, do not rolling down the "
                   "resotuion \n",
                   static_cast<unsigned long long>(*bitrate));
}

}  // namespace zavdash
