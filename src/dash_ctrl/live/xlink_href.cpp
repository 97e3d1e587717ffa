/*
 * Turns an xlink href into the URL to fetch, resolving a relative one against the MPD's URL and
 * otherwise keeping it as written.
 */
#include "dash_ctrl/live/xlink_href.h"

#include <cstdio>

#include "url_resolver.h"

namespace zavdash {
namespace {

bool is_absolute(const std::string& href) {
  return href.rfind("http://", 0) == 0 || href.rfind("https://", 0) == 0;
}

}  // namespace

void url_of_xlink_href(const std::string& mpd_url, const std::string& href,
                       char (&url)[kFetchUrlBytes]) {
  std::snprintf(url, sizeof(url), "%s", href.c_str());
  if (is_absolute(href) || mpd_url.empty()) return;
  char resolved[URL_RESOLVER_OUTPUT_SIZE] = {};
  // Zero means failure here; the href written first then stands.
  if (URIParser_get_url(mpd_url.c_str(), href.c_str(), resolved, sizeof(resolved)) == 0) return;
  std::snprintf(url, sizeof(url), "%s", resolved);
}

}  // namespace zavdash
