#include "dash_ctrl/player/entry_provider.h"

#include <cstring>
#include <exception>

#include "dash_ctrl/entry_key.h"
#include "dash_ctrl/live/live_window.h"
#include "dash_ctrl/playback/notify.h"
#include "dash_ctrl/playback/release.h"
#include "dash_ctrl/player/control_thread.h"
#include "dash_ctrl/player/entry_assembly.h"
#include "dash_ctrl/player/player_callbacks.h"
#include "dash_table/audio_choice.h"
#include "dash_table/lookup.h"
#include "dash_table/mpd_queries.h"
#include "dash_table/parser_glue.h"
#include "dash_table/stream_queries.h"
#include "dash_table/table.h"
#include "dash_table/template_number.h"
#include "dash_table/timing_queries.h"
#include "runtime/log.h"
#include "runtime/message_queue.h"
#include "zavdash/dash_module.h"

namespace zavdash {

bool answer(EntryRequest& request, int32_t result) {
  request.result = result;
  return false;
}

bool end_stream(EntryRequest& request) {
  request.entry->fgEos = 1;
  return answer(request, 0);
}

bool wait_for_later(EntryRequest& request) { return answer(request, 0); }

namespace {

// The provider's lines name the provider, whichever of its steps writes them.
constexpr char kProvider[] = "DashPb_Get_Entry_Fct";
constexpr int32_t kCannotHandle = -1;
constexpr int32_t kLookupBeyondMpdEnd = 10006;
constexpr uint32_t kReuseNone = 0;
constexpr uint32_t kReuseChoice = 1;
// The period-change query records without reporting a change.
constexpr uint8_t kNoReport = 0;

// The fields that could be read, negatives as they are; the rest 0.
EntryKeyFields read_entry_key(const char* key) {
  const EntryKeyFields parsed = parse_entry_key(key);
  if (!parsed.complete()) DASH_LOG_ERROR_AS(kProvider, "sscanf error\n");
  return parsed;
}

bool track_of(uint32_t stream_type, uint32_t* track) {
  switch (stream_type) {
    case IZAV_PB_CTRL_STREAM_VIDEO:
      *track = kTrackVideo;
      return true;
    case IZAV_PB_CTRL_STREAM_AUDIO:
      *track = kTrackAudio;
      return true;
    case IZAV_PB_CTRL_STREAM_SUBTITLE:
      *track = kTrackSubtitle;
      return true;
    default:
      return false;
  }
}

bool find_playback(EntryRequest& request) {
  uint32_t handle = static_cast<uint32_t>(-1);
  if (DashPb_getHandleByPbHandle(request.player, &handle) != 0 || handle >= kHandleCount)
    return answer(request, kCannotHandle);
  request.ticket = ticket_of(handle);
  IZAV_DASH_MPD_T* presentation = nullptr;
  if (IZavDashPb_Table_getMPDByIndex(handle, &presentation) != 0 || presentation == nullptr)
    return answer(request, kCannotHandle);
  return true;
}

// Conditions under which nothing is served now, in the order they are tested.
bool may_serve(EntryRequest& request) {
  dash_ctrl_handle& playback = request.playback();
  const uint32_t handle = request.ticket.handle;
  if (playback.download_error) {
    DASH_LOG_MAIN_AS(kProvider, "[tType=%d]--Download error, set EOS\n",
                     static_cast<int>(request.track));
    request.entry->fgEos = 1;
    return answer(request, kCannotHandle);
  }
  if (g_dash_ctrl.dash_ctrl_status == 0) return answer(request, kCannotHandle);
  // The back-end is being stopped: it drops whatever it is handed now.
  if (playback.stop_under_way) {
    DASH_LOG_MAIN_AS(kProvider, "[tType=%d]--stop under way, nothing to serve\n",
                     static_cast<int>(request.track));
    return answer(request, kCannotHandle);
  }
  // The table is about to be replaced by the refresh.
  if (g_dash_live_update[handle].update_required) {
    DASH_LOG_MAIN_AS(kProvider, "Need wait MPD update first.\n");
    return answer(request, kCannotHandle);
  }
  if (IZavDashPb_Table_GetAdaptationSetNumber(handle, request.track) == 0) {
    DASH_LOG_MAIN_AS(kProvider, "AdaptationSet(tType==%d) Number is 0, should set EOS ... \n",
                     static_cast<int>(request.track));
    playback.no_track[request.track] = 1;
    return end_stream(request);
  }
  if (playback.is_stream_inactive) {
    DASH_LOG_MAIN_AS(kProvider,
                     "muilty-instance case, ignore lorq url request for inactive stream.\n");
    return wait_for_later(request);
  }
  if (g_dash_live_update[handle].inband_end[request.stream_type] == 1) {
    request.entry->fgEos = 1;
    DASH_LOG_MAIN_AS(kProvider, "InbandEvent end, should Send stop %d\n",
                     static_cast<int>(request.stream_type));
    return answer(request, 0);
  }
  return true;
}

// A pause that outlived the time-shift window restarts from the oldest time still available.
bool restart_after_long_pause(EntryRequest& request, uint64_t elapsed_s) {
  const uint32_t handle = request.ticket.handle;
  const uint64_t depth_ms = DashPb_getTimeShiftBufferDepth(handle);
  DASH_LOG_MAIN_AS(kProvider, "u8ShiftBD = %lld u8pauseElapseTm = %lld\n",
                   static_cast<long long>(depth_ms), static_cast<long long>(elapsed_s * 1000));
  if (depth_ms == kNoLiveTime || depth_ms >= elapsed_s * 1000) return true;
  if (!post_unlocked(request.lock, request.ticket, DASH_CTRL_PLAYBACK_ERROR_MSG)) {
    DASH_LOG_ERROR_AS(kProvider, "send msg DASH_CTRL_PLAYBACK_ERROR_MSG error\n");
    return answer(request, 0);
  }
  if (!ticket_current(request.ticket)) return answer(request, kCannotHandle);
  // T00 lies on the time line of the positions, which the lookup reads as well: less the time of
  // the first numbered segment it would point that far before the window.
  const uint64_t time_ms = DashPb_getT00Time(handle);
  if (IZavDashPb_ParserGlue_hasSegmentTimeLine(handle) != 0)
    DASH_LOG_MAIN_AS(kProvider, "MHP segment timeline mode something todo; u8Time %llu \n",
                     static_cast<unsigned long long>(time_ms));
  request.lookup.u8Time = time_ms;
  DASH_LOG_MAIN_AS(kProvider, "modify for live pause u8Time = %lld\n",
                   static_cast<long long>(time_ms));
  return true;
}

bool correct_for_pause(EntryRequest& request) {
  dash_ctrl_handle& playback = request.playback();
  if (playback.resume_pending[request.track] != 1) return true;
  playback.resume_pending[request.track] = 0;
  const uint64_t paused_at = playback.pause_utc_time;
  const uint64_t elapsed_s = request.now_s > paused_at ? request.now_s - paused_at : 0;
  if (elapsed_s != 0 && request.lookup.u4DashType == kTimingFromFirstStart) {
    request.lookup.u8Time += elapsed_s * 1000;
    DASH_LOG_MAIN_AS(
        kProvider,
        "HBBTV live case: resume play, we should revise u8Time [new u8Time == %llu]... \n",
        static_cast<unsigned long long>(request.lookup.u8Time));
  }
  if (playback.is_dynamic && request.lookup.u4DashType == kTimingAvailability)
    return restart_after_long_pause(request, elapsed_s);
  return true;
}

bool prepare_media_request(EntryRequest& request) {
  dash_ctrl_handle& playback = request.playback();
  if (playback.first_query_done[request.track] == 0) {
    request.lookup.au4FirstPlay[request.track] = 1;
    request.first_subtitle = request.track == kTrackSubtitle;
  }
  IZAV_PB_CTRL_DASH_SUBENTRY_T& media = request.entry->atSubEntry[0];
  std::memset(media.url, 0, sizeof(media.url));
  IZAV_DASH_TABLE_LOOKUP_T& lookup = request.lookup;
  lookup.eType = kLookupMediaUrl;
  lookup.pu1Url = media.url;
  lookup.u4UrlSize = sizeof(media.url);
  lookup.u8Time = request.time_ms;
  lookup.u8CurTime = request.now_s;
  lookup.u4CtrlState = playback.hanle_status;
  lookup.fgSeekMultiPeriod = playback.seek_done_seen != 0 ? 1 : playback.is_seeking;
  if (!correct_for_pause(request)) return false;
  if (request.track == kTrackAudio && request.audio_index != -1)
    IZavDashPb_Table_SetAudio_LookupIndex(request.ticket.handle,
                                          static_cast<uint32_t>(request.audio_index));
  return true;
}

bool look_up_media(EntryRequest& request) {
  IZAV_DASH_XLINK_ENTRY_T xlink{};
  request.media_result =
      IZavDashPb_Table_lookup(request.ticket.handle, &request.lookup, kReuseNone, &xlink);
  if (request.media_result != kLookupXlinkOnRequest) return true;
  return resolve_xlink_period(request, xlink, &request.media_result);
}

// Asked without reporting, the table notes the presentation's first period as the last reported
// one while it has noted none, and changes nothing afterwards. So the player's first position
// reports a start in a later period as the change it is, not only the position after it.
bool note_first_period(EntryRequest& request) {
  IZavDashPb_Table_IsPeriodChanged(request.ticket.handle, request.lookup.u8Time, kNoReport);
  return true;
}

// The rating is accepted when the user's age is above it and its region, if it names one,
// includes the user's. Both regions are read within their fields.
bool rating_accepted(const dash_ctrl_handle& playback, const IZAV_DASH_PARENTALRATING_T& rating) {
  if (playback.parental_age <= rating.rating_age) return false;
  char regions[sizeof(rating.rating_region) + 1] = {};
  std::memcpy(regions, rating.rating_region, sizeof(rating.rating_region));
  char wanted[sizeof(playback.parental_region) + 1] = {};
  std::memcpy(wanted, playback.parental_region, sizeof(playback.parental_region));
  return regions[0] == '\0' || std::strstr(regions, wanted) != nullptr;
}

// The period the lookup chose is checked whenever it carries a rating; the handle's rating record
// follows that period, so a former period's rating does not carry over into an unrated one.
bool check_period_rating(EntryRequest& request) {
  if (request.lookup.au1Key[0] == '\0') return true;  // no period was looked up
  const uint32_t handle = request.ticket.handle;
  const EntryKeyFields key = read_entry_key(request.lookup.au1Key);
  dash_ctrl_handle& playback = request.playback();
  IZAV_DASH_PB_PARENTAL_INFO_T& info = playback.parental_rating_info;
  IZAV_DASH_PARENTALRATING_T rating{};
  if (IZavDashPb_Table_GetCurrentPeriodParetalRating(handle, key.period, &rating) != 0) {
    std::memset(&info, 0, sizeof(info));
    return true;
  }
  const bool seen_before =
      info.parental_rating_present != 0 && std::memcmp(&info.rating, &rating, sizeof(rating)) == 0;
  std::memset(&info, 0, sizeof(info));
  info.rating = rating;
  info.parental_rating_present = 1;
  if (!seen_before)
    DASH_LOG_INFO_AS(kProvider, "parentalRatingAge %d, region is %s\n",
                     static_cast<int>(info.rating.rating_age), info.rating.rating_region);
  if (rating_accepted(playback, info.rating)) return true;
  info.parental_denied = 1;
  playback.parental_stop = 1;
  request.entry->fgEos = 1;
  DASH_LOG_ERROR_AS(kProvider, "parentalRatingAge failed in period changed\n");
  return answer(request, kCannotHandle);
}

bool accept_lookup_result(EntryRequest& request) {
  const int32_t result = request.media_result;
  if (result == kLookupOk) return true;
  DASH_LOG_INFO_AS(kProvider,
                   "lookup table failed (errcode == %d), check whether to set EOS ... \n",
                   static_cast<int>(result));
  if (!request.playback().is_dynamic) {
    DASH_LOG_MAIN_AS(kProvider, "Static case, should set EOS... \n");
    return end_stream(request);
  }
  DASH_LOG_INFO_AS(kProvider, "check Dynamic case... \n");
  if (result == kLookupInvalidParam) {
    DASH_LOG_MAIN_AS(kProvider, "invalid input param, should set EOS ... \n");
    return end_stream(request);
  }
  if (result == kLookupBeyondMpdEnd) {
    DASH_LOG_MAIN_AS(kProvider, "Segment is over MPDEndTime \n");
    return end_stream(request);
  }
  if (IZavDashPb_Table_GetAdaptationSetNumber(request.ticket.handle, request.track) == 0) {
    DASH_LOG_MAIN_AS(kProvider,
                     "[Temp Solution]AdaptationSet(tType==%d) Number is 0, should set EOS ... \n",
                     static_cast<int>(request.track));
    request.playback().no_track[request.track] = 1;
    return end_stream(request);
  }
  return wait_for_later(request);
}

bool note_first_request(EntryRequest& request) {
  if (!request.first_request()) return true;
  dash_ctrl_handle& playback = request.playback();
  const uint32_t handle = request.ticket.handle;
  playback.start_play_time = request.lookup.u8Time;
  // A pending audio choice keeps its index until the switch applies it.
  if (request.track == kTrackAudio && playback.audio_choice_pending == 0)
    g_dash_live_update[handle].req_audio_index = IZavDashPb_Ctrl_GetAudioSetIndex(handle);
  g_dash_live_update[handle].first_req_time[request.stream_type] = request.lookup.u8Time;
  DASH_LOG_MAIN_AS(kProvider, "modify for first preStoreTm Time = %lld\n",
                   static_cast<long long>(request.lookup.u8Time));
  return true;
}

// Copies the lookup's answer after making its URL absolute; false with -1 when it cannot be. An
// answer without URL adds nothing.
bool add_entry(EntryRequest& request) {
  if (request.lookup.u4FindUrl != 1) return true;
  // An empty URL would resolve to the MPD itself: it adds no entry.
  if (request.lookup.pu1Url == nullptr || request.lookup.pu1Url[0] == '\0') return true;
  if (DashPb_Handle_BaseUrl(&request.lookup, request.ticket.handle) != 0)
    return answer(request, kCannotHandle);
  DashPb_Copy_Data_To_Entry(request.ticket.handle, &request.lookup, request.entry);
  return true;
}

bool add_media_entry(EntryRequest& request) {
  if (request.lookup.u4FindUrl == 0) {
    const uint32_t handle = request.ticket.handle;
    if (request.playback().is_dynamic && IZavDashPb_ParserGlue_hasSegmentTimeLine(handle) != 0)
      return true;
    DASH_LOG_ERROR_AS(kProvider, "lookup_table.u4FindUrl == 0  return !!! ... \n");
    return end_stream(request);
  }
  const uint32_t entries_before = request.entry->u4EntryNum;
  if (!add_entry(request)) return false;
  // Only a delivered media entry makes the next request an ordinary one.
  if (request.entry->u4EntryNum > entries_before)
    request.playback().first_query_done[request.track] = 1;
  return true;
}

// The index or initialisation segment of the representation the media lookup chose.
bool add_follow_up_entry(EntryRequest& request, uint32_t url_kind) {
  if (request.entry->u4EntryNum >= IZAV_PB_CTRL_DASH_SUBENTRY_COUNT) return true;
  IZAV_PB_CTRL_DASH_SUBENTRY_T& sub = request.entry->atSubEntry[request.entry->u4EntryNum];
  std::memset(sub.url, 0, sizeof(sub.url));
  request.lookup.pu1Url = sub.url;
  request.lookup.eType = url_kind;
  if (IZavDashPb_Table_lookup(request.ticket.handle, &request.lookup, kReuseChoice, nullptr) !=
      kLookupOk)
    return answer(request, 0);
  return add_entry(request);
}

bool add_index_entry(EntryRequest& request) {
  request.playback().last_request_time[request.track] = request.lookup.u8Time;
  return add_follow_up_entry(request, kLookupIndexUrl);
}

bool add_init_entry(EntryRequest& request) { return add_follow_up_entry(request, kLookupInitUrl); }

// The back-end's own limit caps the representation's maximum playout rate.
bool report_max_playout_rate(EntryRequest& request) {
  if (!request.lookup.fgRateChange) return true;
  const uint32_t player = request.playback().pbHandle;
  uint32_t back_end_rate = 0;
  request.lock.release();
  IZavPb_Ctrl_Get(player, IZAV_PB_CTRL_GET_MAX_PLAYOUT_RATE, &back_end_rate, sizeof(back_end_rate));
  request.lock.reacquire();
  if (!ticket_current(request.ticket)) return answer(request, kCannotHandle);
  const double rate = request.lookup.dMaxPlayoutRate;
  request.playback().max_playout_rate =
      rate < static_cast<double>(back_end_rate) ? rate : static_cast<double>(back_end_rate);
  if (!post_unlocked(request.lock, request.ticket, DASH_CTRL_MAX_PLAYOUT_RATE)) {
    DASH_LOG_ERROR_AS(kProvider, "send msg DASH_CTRL_MAX_PLAYOUT_RATE error\n");
    return answer(request, 0);
  }
  if (!ticket_current(request.ticket)) return answer(request, kCannotHandle);
  return true;
}

// Selecting the subtitle track makes the back-end download its fonts.
bool select_first_subtitle(EntryRequest& request) {
  if (!request.first_subtitle) return true;
  const EntryKeyFields key = read_entry_key(request.lookup.au1Key);
  request.lock.release();
  IZavDashPb_Ctrl_SetSubtitleTrack(request.ticket.handle, static_cast<uint32_t>(key.set));
  request.lock.reacquire();
  if (!ticket_current(request.ticket)) return answer(request, kCannotHandle);
  DASH_LOG_INFO_AS(kProvider, "Set subtitle track for downlaod font \n");
  return true;
}

bool finish_request(EntryRequest& request) {
  if (request.first_request() && request.track == kTrackVideo)
    request.final_message = DASH_CTRL_START_PLAY_POS_MSG;
  return answer(request, 0);
}

// Each step either lets the request go on or settles its answer.
void serve(EntryRequest& request) {
  static_cast<void>(
      find_playback(request) && may_serve(request) && within_availability(request) &&
      set_request_timing(request) && prepare_media_request(request) && look_up_media(request) &&
      note_first_period(request) && check_period_rating(request) && accept_lookup_result(request) &&
      note_first_request(request) && add_media_entry(request) && add_index_entry(request) &&
      add_init_entry(request) && report_max_playout_rate(request) &&
      select_first_subtitle(request) && finish_request(request));
}

void post_final_message(const EntryRequest& request) {
  if (request.final_message == 0) return;
  if (!post_message(request.ticket.handle, request.final_message)) {
    if (request.final_message == DASH_CTRL_START_PLAY_POS_MSG)
      DASH_LOG_ERROR_AS(kProvider, "send msg DASH_CTRL_START_PLAY_POS_MSG error\n");
    else
      DASH_LOG_ERROR_AS(kProvider, "send play done error\n");
  }
}

int32_t provide_entry(uint32_t player, IZAV_PB_CTRL_DASH_ENTRY_T* entry, uint32_t stream_type,
                      const IZAV_PB_CTRL_DASH_ENTRY_REQ_T* req, uint64_t time_ms,
                      int32_t audio_index) {
  if (entry == nullptr) return kCannotHandle;
  std::memset(entry, 0, sizeof(*entry));
  uint32_t track = 0;
  if (!track_of(stream_type, &track)) return kCannotHandle;
  entry->u4StreamType = stream_type;
  ControllerLock lock("DashPb_Get_Entry_Fct");
  EntryRequest request(lock, entry);
  request.player = player;
  request.stream_type = stream_type;
  request.track = track;
  request.time_ms = time_ms;
  request.audio_index = audio_index;
  request.lookup.tType = track;
  if (req != nullptr) {
    request.lookup.u8Bitrate = req->u8Bitrate;
    request.lookup.u8BufferTimeMs = req->u8BufferTimeMs;
    request.lookup.u8PreBitRate = req->u8PreBitRate;
  }
  DASH_LOG_INFO_AS(kProvider, "Get_Entry_Fct original streamType(%d), u8Time(%llu).\n",
                   static_cast<int>(track), static_cast<unsigned long long>(time_ms));
  serve(request);
  lock.release();
  post_final_message(request);
  return request.result;
}

}  // namespace
}  // namespace zavdash

using namespace zavdash;

int32_t DashPb_Get_Entry_Fct(uint32_t pbHandle, IZAV_PB_CTRL_DASH_ENTRY_T* entry,
                             uint32_t streamType, const IZAV_PB_CTRL_DASH_ENTRY_REQ_T* req,
                             uint64_t timeMs, int32_t audioIndex) {
  // The back-end runs this on its own threads: a playback released from here must not close the
  // player in place.
  const BackEndCallbackScope scope;
  try {
    return provide_entry(pbHandle, entry, streamType, req, timeMs, audioIndex);
  } catch (const std::exception& failure) {
    DASH_LOG_ERROR("segment request dropped: %s\n", failure.what());
  } catch (...) {
    DASH_LOG_ERROR("segment request dropped\n");
  }
  return -1;
}
