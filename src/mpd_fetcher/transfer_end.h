// How the fetcher thread ends the transfers that libcurl reports done.
#pragma once

#include <curl/curl.h>

namespace zavdash {

// Ends every transfer that the multi handle reports done: stores the slot's result, removes the
// easy handle from the multi handle and posts the slot's caller. Fetcher thread only, with
// g_fecther_mutex held.
void finish_done_transfers(CURLM* multi);

}  // namespace zavdash
