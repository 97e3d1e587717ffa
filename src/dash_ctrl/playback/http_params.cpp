/*
 * Copies the HTTP and TLS options of an opening into module memory, then hands the HTTP strings to
 * the player back-end. The copying fills an array of four strings indexed by HttpString; the
 * hand-over walks a table of back-end calls over the same array, and the release frees it. A null
 * entry means that the option was absent, which is no error in any of the three steps.
 */
#include "dash_ctrl/playback/http_params.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dash_ctrl/controller_lock.h"
#include "runtime/allocator.h"
#include "runtime/common_ssl.h"
#include "runtime/handle.h"
#include "runtime/log.h"
#include "runtime/tls_settings.h"

namespace zavdash {
namespace {

// The prefixes end at the colon and the text follows without a space: "Foo/1.0" becomes
// "User-Agent:Foo/1.0".
constexpr char kUserAgentPrefix[] = "User-Agent:";
constexpr char kCookiePrefix[] = "Cookie:";
constexpr uint32_t kNoAuthenticationFlags = 0;
const char kOpen[] = "IZavDashPb_Ctrl_Open";
const char kSetHttpParam[] = "DashPb_Set_HttpParam";

// `prefix` directly followed by `text`, NUL-terminated, from the module allocator; or null.
char* joined_copy(const char* prefix, const char* text) {
  const size_t prefix_length = std::strlen(prefix);
  const size_t text_length = std::strlen(text);
  // The extra byte holds the terminator: "Cookie:" with "a=1" takes 7 + 3 + 1 = 11 bytes.
  const size_t bytes = prefix_length + text_length + 1;
  auto* copy = static_cast<char*>(IZavDashPb_malloc(static_cast<uint32_t>(bytes)));
  if (copy == nullptr) return nullptr;
  std::snprintf(copy, bytes, "%s%s", prefix, text);
  return copy;
}

// An absent text passes, as no header line is made from it.
bool clean_header_text(const char* text) {
  return text == nullptr || std::strpbrk(text, "\r\n") == nullptr;
}

// One copy step: a present option is copied into `target`; false when that failed, after the
// error line.
bool copy_option(const char* prefix, const char* option, char*& target, const char* failure) {
  // An absent option counts as success and leaves `target` untouched, so callers can chain the
  // steps and stop at the first failed allocation.
  if (option == nullptr) return true;
  target = joined_copy(prefix, option);
  if (target != nullptr) return true;
  DASH_LOG_ERROR_AS(kOpen, "%s", failure);
  return false;
}

bool take_tls(const IZAV_DASH_PB_OPEN_PARAM_T& options, char* strings[]) {
  if (!copy_option("", options.pu1ClientCert, g_common_ssl.pu1ClientCert,
                   "SSL pu1ClientCert malloc failed ... \n"))
    return false;
  // The root certificate is copied twice, since the two copies have different owners: one belongs
  // to g_common_ssl, the other to the playback's strings, which DashPb_Free_HttpParam frees.
  if (options.pu1RootCert != nullptr) {
    if (!copy_option("", options.pu1RootCert, g_common_ssl.pu1RootCert,
                     "SSL pu1RootCert malloc failed ... \n") ||
        !copy_option("", options.pu1RootCert, strings[kHttpCaFile],
                     "pu1CaFile malloc failed ... \n"))
      return false;
    DASH_LOG_INFO_AS(kOpen, "CaFile is set,%s\n", options.pu1RootCert);
  }
  return copy_option("", options.pu1ClientCertKey, g_common_ssl.pu1ClientCertKey,
                     "SSL pu1ClientCertKey malloc failed ... \n");
}

bool take_http(const IZAV_DASH_PB_OPEN_PARAM_T& options, char* strings[]) {
  if (!copy_option("", options.pu1Proxy, strings[kHttpProxy],
                   "SSL pu1Proxy malloc failed ... \n") ||
      !copy_option(kUserAgentPrefix, options.pu1UserAgent, strings[kHttpUserAgentLine],
                   "SSL pu1UserAgent malloc failed ... \n"))
    return false;
  if (options.pu1Cookie == nullptr) return true;
  // The cookie is a secret of the playback: only its length is logged.
  DASH_LOG_MAIN_AS(kOpen, "cookieKywdLen %d, pu1Cookie %d \n",
                   static_cast<int>(std::strlen(kCookiePrefix)),
                   static_cast<int>(std::strlen(options.pu1Cookie)));
  return copy_option(kCookiePrefix, options.pu1Cookie, strings[kHttpCookieLine],
                     "SSL pu1Cookie malloc failed ... \n");
}

// Building a std::string from a null pointer is undefined, so an absent option becomes an empty
// one.
std::string text_or_empty(const char* text) { return text == nullptr ? std::string() : text; }

// Gives the server authentication call the signature that the hand-over table needs, by wrapping
// the CA file in its parameter struct.
int32_t authenticate_server(uint32_t pb_handle, const char* ca_file) {
  const IZAV_DASH_PB_HTTPS_AUTH_T authentication{ca_file, kNoAuthenticationFlags};
  return IZavPb_Ctrl_HttpsAuthenticateServer(pb_handle, &authentication);
}

// One HTTP string and the back-end call that takes it, in the order of the hand-over.
struct HttpHandOver {
  int index;
  int32_t (*hand_over)(uint32_t pb_handle, const char* text);
  const char* present_line;  // logged before the call; null for none
  const char* refusal_line;
};

// The rows run from top to bottom. User agent and cookie share one back-end call because their
// strings already carry the header name.
constexpr HttpHandOver kHttpHandOvers[] = {
    {kHttpProxy, IZavPb_Ctrl_SetHttpProxy, nullptr, "set http param Proxy to lorz error\n"},
    {kHttpUserAgentLine, IZavPb_Ctrl_CustomizeHttpReqHdr, nullptr,
     "set http param useragent to lorz error\n"},
    {kHttpCookieLine, IZavPb_Ctrl_CustomizeHttpReqHdr, nullptr,
     "set http param cookie to lorz error\n"},
    {kHttpCaFile, authenticate_server, "http param CaFile exist!\n",
     "set http param CAFILE to lorz error\n"},
};

// The mutex is held only while the back-end handle is read, so the hand-over calls that follow run
// without it.
uint32_t player_of(uint32_t handle) {
  const ControllerLock lock(kSetHttpParam);
  return g_dash_ctrl.handles[handle].pbHandle;
}

}  // namespace

bool header_texts_are_clean(const IZAV_DASH_PB_OPEN_PARAM_T& options) {
  return clean_header_text(options.pu1UserAgent) && clean_header_text(options.pu1Cookie);
}

uint32_t take_http_and_tls(uint32_t handle, const IZAV_DASH_PB_OPEN_PARAM_T& options,
                           char* strings[kHttpStringCount]) {
  // TLS copies come first, and a failure there skips the HTTP strings. The playback's own TLS
  // settings are stored only after all copies have succeeded.
  if (!take_tls(options, strings) || !take_http(options, strings))
    return IZAV_DASH_PB_ERROR_CODE_NO_RESOURCE;
  TlsSettings tls;
  tls.client_cert = text_or_empty(options.pu1ClientCert);
  tls.root_cert = text_or_empty(options.pu1RootCert);
  tls.client_key = text_or_empty(options.pu1ClientCertKey);
  store_playback_tls(handle, tls);
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

}  // namespace zavdash

extern "C" {

uint32_t DashPb_Set_HttpParam(char* const httpParam[4], uint32_t handle) {
  if (httpParam == nullptr || IZavDashPb_Invalid_Handle(handle) != 0) {
    DASH_LOG_ERROR("parameter invalid\n");
    return IZAV_DASH_PB_ERROR_CODE_FAIL;
  }
  const uint32_t pb_handle = zavdash::player_of(handle);
  for (const zavdash::HttpHandOver& row : zavdash::kHttpHandOvers) {
    const char* text = httpParam[row.index];
    if (text == nullptr) continue;
    if (row.present_line != nullptr) DASH_LOG_INFO("%s", row.present_line);
    // A refusal ends the hand-over, but strings accepted before it are not withdrawn: when the
    // cookie is refused, proxy and user agent have already been handed over and the CA file is not
    // tried.
    if (row.hand_over(pb_handle, text) != 0) {
      DASH_LOG_ERROR("%s", row.refusal_line);
      return IZAV_DASH_PB_ERROR_CODE_FAIL;
    }
  }
  return IZAV_DASH_PB_ERROR_CODE_OK;
}

void DashPb_Free_HttpParam(char* httpParam[4]) {
  if (httpParam == nullptr) return;
  for (int index = 0; index < zavdash::kHttpStringCount; ++index) {
    IZavDashPb_free(httpParam[index]);
    // Nulling each entry keeps a second call from freeing the same string again.
    httpParam[index] = nullptr;
  }
}
}
