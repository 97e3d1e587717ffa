// What the fetcher kept from the response headers, read out by other threads.
#include <cstring>

#include "mpd_fetcher/fetcher.h"
#include "mpd_fetcher/fetcher_log.h"
#include "mpd_fetcher/fetcher_state.h"
#include "runtime/allocator.h"

namespace zavdash {
namespace {

constexpr char kGetCookieFunction[] = "mpd_fetcher_get_cookie";

// A fresh copy for the caller, so that no later header or stop can change the text under it.
bool copy_cookie(const FetcherSlot& slot, char** cookie) {
  *cookie = nullptr;
  if (slot.cookie == nullptr) return true;
  const size_t length = std::strlen(slot.cookie);
  *cookie = static_cast<char*>(IZavDashPb_malloc(static_cast<uint32_t>(length + 1)));
  if (*cookie == nullptr) return false;
  std::memcpy(*cookie, slot.cookie, length);
  return true;
}

int get_cookie(uint32_t index, char** cookie) {
  if (cookie == nullptr || index >= kFetcherSlots) {
    FETCHER_LOG_ERROR(kGetCookieFunction, "Invalid param.\n");
    return 1;
  }
  const std::lock_guard<std::mutex> lock(g_fecther_mutex);
  const FetcherSlot& slot = g_fecther_ctx.slots[index];
  if (!slot.is_cookie_set) {
    FETCHER_LOG_MAIN(kGetCookieFunction, "Has no set Cookie.\n");
    return 1;
  }
  if (copy_cookie(slot, cookie)) return 0;
  FETCHER_LOG_ERROR(kGetCookieFunction, "cookie malloc failed\n");
  return 1;
}

}  // namespace
}  // namespace zavdash

extern "C" {

int mpd_fetcher_get_cookie(uint32_t slot, char** cookie) {
  try {
    return zavdash::get_cookie(slot, cookie);
  } catch (...) {
    DASH_LOG_ERROR("LOCK fail.\n");
    return 1;
  }
}

int mpd_fecther_getDatestring_from_header(void) {
  try {
    const std::lock_guard<std::mutex> lock(zavdash::g_fecther_mutex);
    if (zavdash::g_fecther_ctx.date_str[0] != '\0') return 0;
  } catch (...) {
    DASH_LOG_ERROR("LOCK fail.\n");
    return 1;
  }
  DASH_LOG_MAIN("Do not have date in mpd header\n");
  return 1;
}

int mpd_fetcher_get_ipAddreass(char* out) {
  if (out == nullptr) {
    DASH_LOG_ERROR("Invalid param.\n");
    return 1;
  }
  try {
    const std::lock_guard<std::mutex> lock(zavdash::g_fecther_mutex);
    const char* const address = zavdash::g_fecther_ctx.ip_address;
    if (address[0] != '\0') {
      std::memcpy(out, address, zavdash::kIpAddressBytes);
      return 0;
    }
  } catch (...) {
    DASH_LOG_ERROR("LOCK fail.\n");
    return 1;
  }
  DASH_LOG_MAIN("Has no ip address.\n");
  return 1;
}
}
