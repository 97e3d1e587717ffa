// The download URL of an xlink's href, shared by the on-load and the on-request downloads.
#pragma once

#include <string>

#include "mpd_fetcher/fetcher.h"

namespace zavdash {

// An absolute href is taken as it stands; any other is resolved against `mpd_url`, so that it is
// not taken for a host name. Without an MPD URL, or when the resolution fails, the href is taken
// as it stands. The entry keeps its href as listed: the merge finds the element by it.
void url_of_xlink_href(const std::string& mpd_url, const std::string& href,
                       char (&url)[kFetchUrlBytes]);

}  // namespace zavdash
