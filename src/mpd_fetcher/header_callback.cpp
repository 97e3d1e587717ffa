// The header callback of a fetcher transfer: it keeps the "Date:" value (shared by all slots) and
// the slot's cookie, and logs where the transfer is redirected. Header names are matched at the
// start of the line, ignoring case, as HTTP defines them. Runs inside curl_multi_perform on the
// fetcher thread, which holds g_fecther_mutex.
#include <strings.h>

#include <cstring>
#include <string_view>

#include "mpd_fetcher/fetcher.h"
#include "mpd_fetcher/fetcher_log.h"
#include "mpd_fetcher/fetcher_state.h"
#include "runtime/allocator.h"

namespace zavdash {
namespace {

constexpr size_t kLongestHeaderLine = 4095;
constexpr size_t kShortestLocationLine = 11;
constexpr size_t kLongestLocationLine = 1032;
constexpr std::string_view kDateName = "Date:";
constexpr std::string_view kLocationName = "Location:";
constexpr std::string_view kSetCookieName = "Set-Cookie:";
constexpr std::string_view kCookieName = "Cookie:";
constexpr std::string_view kGmt = "GMT";

bool has_name(std::string_view line, std::string_view name) {
  return line.size() >= name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0;
}

// The field value: what follows the name, without the blanks before it or the line end after it.
std::string_view value_of(std::string_view line, std::string_view name) {
  std::string_view value = line.substr(name.size());
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
  return value;
}

void keep_date(std::string_view line) {
  char* const kept = g_fecther_ctx.date_str;
  std::memset(kept, 0, kDateTextBytes);
  const std::string_view value = value_of(line, kDateName);
  const size_t gmt = value.find(kGmt);
  if (gmt == std::string_view::npos) {
    FETCHER_LOG_ERROR(kHeaderFunction, "the Time String subLen illegal!\n");
    return;
  }
  value.copy(kept, gmt + kGmt.size());
  FETCHER_LOG_INFO(kHeaderFunction, "date: %s\n", kept);
  // Signed: a date that the parser refuses, or that a 32-bit time_t cannot hold, reads as -1.
  const int64_t seconds = static_cast<int64_t>(curl_getdate(kept, nullptr));
  FETCHER_LOG_MAIN(kHeaderFunction, "date: %lld\n", static_cast<long long>(seconds));
}

// The final URL is taken from libcurl when the transfer ends; each hop is only logged.
void log_location(std::string_view line) {
  if (line.size() < kShortestLocationLine || line.size() > kLongestLocationLine) {
    FETCHER_LOG_ERROR(kHeaderFunction, "redirect error\n");
    return;
  }
  const std::string_view value = value_of(line, kLocationName);
  FETCHER_LOG_MAIN(kHeaderFunction, "redirect url: %.*s %d\n", static_cast<int>(value.size()),
                   value.data(), static_cast<int>(value.size()));
}

// Keeps "Cookie:" and the rest of the line up to its end, so that it can be sent back as a header
// line. Only its length is logged: a cookie is a secret.
void keep_cookie(FetcherSlot& slot, std::string_view line) {
  size_t end = line.find('\r');
  if (end == std::string_view::npos) end = line.find('\n');
  if (end == std::string_view::npos) return;
  const std::string_view rest = line.substr(kSetCookieName.size(), end - kSetCookieName.size());
  const size_t length = kCookieName.size() + rest.size();
  char* const kept = static_cast<char*>(IZavDashPb_malloc(static_cast<uint32_t>(length + 1)));
  if (kept == nullptr) {
    FETCHER_LOG_ERROR(kHeaderFunction, "cookie malloc failed\n");
    return;
  }
  kCookieName.copy(kept, kCookieName.size());
  rest.copy(kept + kCookieName.size(), rest.size());
  forget_cookie(slot);
  slot.cookie = kept;
  slot.is_cookie_set = 1;
  FETCHER_LOG_MAIN(kHeaderFunction, "get cookie: %u bytes\n", static_cast<unsigned>(length));
}

}  // namespace
}  // namespace zavdash

extern "C" size_t mpd_fecther_http_header_write(char* line, size_t size, size_t nitems,
                                                void* easy) {
  const size_t length = size * nitems;
  if (length > zavdash::kLongestHeaderLine) {
    DASH_LOG_ERROR("the libcurl callback header data length over 4 bytes!\n");
    return length;
  }
  const int index = mpd_get_handle_by_curl(static_cast<CURL*>(easy));
  if (index < 0) {
    DASH_LOG_ERROR("mpd_get_handle_by_curl error\n");
    return length;
  }
  const std::string_view text(line, length);
  if (zavdash::has_name(text, zavdash::kDateName)) {
    zavdash::keep_date(text);
  } else if (zavdash::has_name(text, zavdash::kLocationName)) {
    zavdash::log_location(text);
  } else if (zavdash::has_name(text, zavdash::kSetCookieName)) {
    zavdash::keep_cookie(zavdash::g_fecther_ctx.slots[index], text);
  }
  return length;
}
