// The HTTP strings of a playback and their hand-over to its player back-end, and the TLS settings
// that Open takes from the options.
#pragma once

#include <cstdint>

#include "zavdash/dash_module.h"

extern "C" {

// Hands the present strings to the playback's back-end: proxy, user-agent line, cookie line, CA
// file. 0 when all were accepted, 1 at the first refusal or for invalid arguments. Called without
// the controller mutex.
uint32_t DashPb_Set_HttpParam(char* const httpParam[4], uint32_t handle);
// Frees the four strings and nulls them. Under the controller mutex.
void DashPb_Free_HttpParam(char* httpParam[4]);
}

namespace zavdash {

// Positions of the HTTP strings.
enum HttpString : int {
  kHttpProxy = 0,
  kHttpUserAgentLine = 1,
  kHttpCookieLine = 2,
  kHttpCaFile = 3,
  kHttpStringCount = 4,
};

// False when a text that becomes a request header line holds CR or LF.
bool header_texts_are_clean(const IZAV_DASH_PB_OPEN_PARAM_T& options);

// Makes the HTTP strings into `strings` (all null on entry) and the TLS settings of the options:
// the playback's own, and the copies in g_common_ssl. 0, or IZAV_DASH_PB_ERROR_CODE_NO_RESOURCE
// when a copy cannot be made; what was made stays for the caller's release. Under the mutex.
uint32_t take_http_and_tls(uint32_t handle, const IZAV_DASH_PB_OPEN_PARAM_T& options,
                           char* strings[kHttpStringCount]);

}  // namespace zavdash
