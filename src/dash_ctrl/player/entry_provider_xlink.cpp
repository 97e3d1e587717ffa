// A period that the MPD links with actuate onRequest is fetched when the back-end first asks for
// a segment in it. The download runs without the controller mutex, on copies of what it needs;
// the merge and the table update run under it, for the same playback only.
#include <cstring>
#include <string>

#include "dash_ctrl/live/xlink_href.h"
#include "dash_ctrl/playback/notify.h"
#include "dash_ctrl/playback/release.h"
#include "dash_ctrl/player/entry_provider.h"
#include "dash_ctrl/player/table_settings.h"
#include "dash_table/lookup.h"
#include "dash_table/table.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_fetcher/fetcher.h"
#include "runtime/log.h"
#include "zavdash/app_events.h"

namespace zavdash {
namespace {

constexpr char kProvider[] = "DashPb_Get_Entry_Fct";
constexpr int32_t kCannotHandle = -1;
// Any index of 0 or more keeps the element's file apart from the MPD file.
constexpr int32_t kOnRequestXlinkIndex = 0;
// The open-failed reason for a remote period that could not be fetched.
constexpr uint64_t kXlinkDownloadFailed = 0x13;
enum HttpParamSlot { kProxySlot = 0, kUserAgentSlot = 1, kCookieSlot = 2 };

// What the download needs, copied while the mutex is held.
struct XlinkDownload {
  char url[kFetchUrlBytes] = {};
  char path[kFetchPathBytes] = {};
  std::string user_agent, proxy, cookie;
  bool has_user_agent = false, has_proxy = false, has_cookie = false;
};

void keep(const char* text, std::string* copy, bool* present) {
  *present = text != nullptr;
  if (*present) *copy = text;
}

XlinkDownload download_of(const dash_ctrl_handle& playback, const IZAV_DASH_XLINK_ENTRY_T& xlink) {
  XlinkDownload download;
  url_of_xlink_href(
      std::string(playback.mpd_url, strnlen(playback.mpd_url, sizeof(playback.mpd_url))),
      std::string(xlink.href, strnlen(xlink.href, sizeof(xlink.href))), download.url);
  keep(playback.http_param[kUserAgentSlot], &download.user_agent, &download.has_user_agent);
  keep(playback.http_param[kProxySlot], &download.proxy, &download.has_proxy);
  keep(playback.http_param[kCookieSlot], &download.cookie, &download.has_cookie);
  return download;
}

int fetch(uint32_t handle, XlinkDownload& download) {
  return mpd_fecther_add_source(
      handle, download.url, download.has_user_agent ? download.user_agent.c_str() : nullptr,
      download.has_proxy ? download.proxy.c_str() : nullptr,
      download.has_cookie ? download.cookie.c_str() : nullptr, download.path, kOnRequestXlinkIndex);
}

// The remote period cannot be had: the playback ends, as an opening that failed.
bool give_up_playback(EntryRequest& request) {
  notify_unlocked(request.lock, request.ticket, IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED,
                  kXlinkDownloadFailed);
  DASH_LOG_ERROR_AS(kProvider, "Open fail!!\n");
  if (!ticket_current(request.ticket)) return answer(request, 0);
  g_dash_live_update[request.ticket.handle].busy = 0;
  release_playback(request.ticket.handle, kProvider);
  return answer(request, 0);
}

bool merge_into_table(EntryRequest& request, IZAV_DASH_XLINK_ENTRY_T& xlink) {
  const uint32_t handle = request.ticket.handle;
  char* mpd_file = request.playback().mpd_file;
  if (IZavDashPb_ParserGlue_Merge_OnRequest_Xlink(handle, mpd_file, &xlink) != 0 ||
      IZavDashPb_Table_update(handle, mpd_file) != 0) {
    DASH_LOG_ERROR_AS(kProvider, "merge xlink fail!!\n");
    return answer(request, kCannotHandle);
  }
  renew_table_settings(handle);
  return true;
}

}  // namespace

bool resolve_xlink_period(EntryRequest& request, IZAV_DASH_XLINK_ENTRY_T& xlink,
                          int32_t* lookup_result) {
  XlinkDownload download = download_of(request.playback(), xlink);
  request.lock.release();
  const int fetched = fetch(request.ticket.handle, download);
  request.lock.reacquire();
  if (!ticket_current(request.ticket)) return answer(request, kCannotHandle);
  // The slot is busy with the playback's own MPD refresh: ask again later.
  if (fetched == kFetchRefused) return wait_for_later(request);
  if (fetched != kFetchDone) return give_up_playback(request);
  std::memcpy(xlink.local_path, download.path, sizeof(xlink.local_path));
  xlink.local_path[sizeof(xlink.local_path) - 1] = '\0';
  xlink.fetched = 1;
  DASH_LOG_INFO_AS(kProvider, "xlink_href path is: %s \n", xlink.local_path);
  if (!merge_into_table(request, xlink)) return false;
  // Without an xlink entry a second on-request answer counts as a failed lookup.
  *lookup_result = IZavDashPb_Table_lookup(request.ticket.handle, &request.lookup, 0, nullptr);
  return true;
}

}  // namespace zavdash
