// The scheme of the event that asks for an MPD update, in an EventStream, an InbandEventStream
// declaration or an in-band event box.
#pragma once

#include <cstring>

namespace zavdash {

inline constexpr char kMpdUpdateScheme[] = "urn:mpeg:dash:event:2012";

// Only the length of the scheme is compared, so longer texts that begin with it match. An absent
// scheme does not.
inline bool is_mpd_update_scheme(const char* scheme) {
  return scheme != nullptr &&
         std::strncmp(scheme, kMpdUpdateScheme, sizeof(kMpdUpdateScheme) - 1) == 0;
}

}  // namespace zavdash
