// Resolution of the on-load xlinks of a freshly downloaded MPD file: list, download, merge, until
// a listing finds none. The downloads run without the controller mutex, on copies of what they
// need; the listing and the merge run with it, on the playback they were started for. The first
// listing, which for most MPDs finds nothing, reads a copy of the file without the mutex: it
// parses the whole document, and a day of live content takes long enough to hold up the other
// playbacks.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/live/document_copy.h"
#include "dash_ctrl/live/live_refresh.h"
#include "dash_ctrl/live/xlink_href.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_fetcher/fetcher.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr const char kFunction[] = "DashPb_Xlink_OnLoad_check";
constexpr uint32_t kXlinkResolved = 0;
constexpr uint32_t kXlinkFailed = 1;
constexpr uint32_t kXlinkEntriesPerCycle = 10;
// A remote element that links on to itself, or a chain without end, stops here.
constexpr uint32_t kMostXlinkCycles = 16;
// A slot busy with another transfer of the same playback (an on-request xlink) is tried again.
constexpr int kBusySlotAttempts = 50;
constexpr std::chrono::milliseconds kBusySlotPause{20};

enum HttpParamIndex { kProxy = 0, kUserAgent = 1, kCookie = 2 };

// What the downloads need, copied under the mutex, so that a Close that frees the playback's
// strings meanwhile cannot pull them away.
struct XlinkJob {
  uint32_t handle = 0;
  uint32_t generation = 0;
  std::string mpd_url;
  std::string mpd_file;
  std::string proxy, user_agent, cookie;
  bool has_proxy = false, has_user_agent = false, has_cookie = false;
};

void copy_param(const char* text, std::string& out, bool& present) {
  present = text != nullptr;
  if (present) out = text;
}

XlinkJob job_of(uint32_t handle) {
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  XlinkJob job;
  job.handle = handle;
  job.generation = playback.generation;
  job.mpd_url.assign(playback.mpd_url, strnlen(playback.mpd_url, sizeof(playback.mpd_url)));
  job.mpd_file.assign(playback.mpd_file, strnlen(playback.mpd_file, sizeof(playback.mpd_file)));
  copy_param(playback.http_param[kProxy], job.proxy, job.has_proxy);
  copy_param(playback.http_param[kUserAgent], job.user_agent, job.has_user_agent);
  copy_param(playback.http_param[kCookie], job.cookie, job.has_cookie);
  return job;
}

bool still_same_playback(const XlinkJob& job) {
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[job.handle];
  return playback.hanle_used != 0 && playback.generation == job.generation;
}

int fetch_entry(const XlinkJob& job, IZAV_DASH_XLINK_ENTRY_T& entry, int32_t index) {
  char url[kFetchUrlBytes];
  url_of_xlink_href(job.mpd_url, std::string(entry.href, strnlen(entry.href, sizeof(entry.href))),
                    url);
  int result = kFetchRefused;
  for (int attempt = 0; attempt < kBusySlotAttempts && result == kFetchRefused; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kBusySlotPause);
    result = mpd_fecther_add_source(
        job.handle, url, job.has_user_agent ? job.user_agent.c_str() : nullptr,
        job.has_proxy ? job.proxy.c_str() : nullptr, job.has_cookie ? job.cookie.c_str() : nullptr,
        entry.local_path, index);
  }
  return result;
}

// Without the mutex.
void download_entries(const XlinkJob& job, IZAV_DASH_XLINK_ENTRY_T* entries, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const bool fetched = fetch_entry(job, entries[i], static_cast<int32_t>(i)) == kFetchDone;
    entries[i].fetched = fetched ? 1 : 0;
    if (!fetched) DASH_LOG_MAIN_AS(kFunction, "xlink href download failed\n");
    DASH_LOG_INFO_AS(kFunction, "xlink_href path is: %s \n", entries[i].local_path);
  }
}

enum class Cycle { kNoneLeft, kMerged, kFailed };

// True when a listing of a copy of the file, without the mutex, finds no on-load xlink in it.
// Anything else leaves the answer to the listing under the mutex.
bool none_listed_without_lock(XlinkJob& job, IZAV_DASH_XLINK_ENTRY_T* entries,
                              ControllerLock& lock) {
  DocumentCopy document(job.mpd_file);
  if (!document.copied()) return false;
  std::memset(entries, 0, sizeof(IZAV_DASH_XLINK_ENTRY_T) * kXlinkEntriesPerCycle);
  uint32_t count = kXlinkEntriesPerCycle;
  lock.release();
  const bool listed =
      IZavDashPb_ParserGlue_Xlink_OnLoad_Build(job.handle, document.path(), entries, &count) == 0;
  lock.reacquire();
  return listed && count == 0 && still_same_playback(job);
}

Cycle run_cycle(XlinkJob& job, IZAV_DASH_XLINK_ENTRY_T* entries, uint32_t cycle) {
  ControllerLock lock(kFunction);
  if (!still_same_playback(job)) return Cycle::kFailed;
  // One pair of lines for the cycle's listing, whichever of the two gave its answer.
  DASH_LOG_INFO_AS(kFunction, "xlink onload ParserGlue begin\n");
  if (cycle == 0 && none_listed_without_lock(job, entries, lock)) {
    DASH_LOG_INFO_AS(kFunction, "xlink onload ParserGlue end\n");
    return Cycle::kNoneLeft;
  }
  if (!still_same_playback(job)) return Cycle::kFailed;
  std::memset(entries, 0, sizeof(IZAV_DASH_XLINK_ENTRY_T) * kXlinkEntriesPerCycle);
  uint32_t count = kXlinkEntriesPerCycle;
  if (IZavDashPb_ParserGlue_Xlink_OnLoad_Build(job.handle, job.mpd_file.data(), entries, &count) !=
      0)
    return Cycle::kFailed;
  DASH_LOG_INFO_AS(kFunction, "xlink onload ParserGlue end\n");
  if (count == 0) return Cycle::kNoneLeft;
  if (count > kXlinkEntriesPerCycle) count = kXlinkEntriesPerCycle;
  lock.release();
  download_entries(job, entries, count);
  lock.reacquire();
  if (!still_same_playback(job)) return Cycle::kFailed;
  if (IZavDashPb_ParserGlue_Merge_OnLoad_Xlink(job.handle, job.mpd_file.data(), entries, count) !=
      0) {
    DASH_LOG_ERROR_AS(kFunction, "merge xlink fail!!\n");
    return Cycle::kFailed;
  }
  return Cycle::kMerged;
}

uint32_t resolve_on_load(XlinkJob& job) {
  IZAV_DASH_XLINK_ENTRY_T entries[kXlinkEntriesPerCycle];
  for (uint32_t cycle = 0; cycle < kMostXlinkCycles; ++cycle) {
    const Cycle outcome = run_cycle(job, entries, cycle);
    if (outcome == Cycle::kNoneLeft) return kXlinkResolved;
    if (outcome == Cycle::kFailed) return kXlinkFailed;
  }
  DASH_LOG_ERROR_AS(kFunction, "xlink onload cycles exceed %u\n", kMostXlinkCycles);
  return kXlinkFailed;
}

}  // namespace
}  // namespace zavdash

extern "C" uint32_t DashPb_Xlink_OnLoad_check(uint32_t handle) {
  if (IZavDashPb_Invalid_Handle(handle) != 0) return zavdash::kXlinkFailed;
  try {
    zavdash::XlinkJob job;
    {
      zavdash::ControllerLock lock(zavdash::kFunction);
      job = zavdash::job_of(handle);
    }
    return zavdash::resolve_on_load(job);
  } catch (...) {
    return zavdash::kXlinkFailed;
  }
}
