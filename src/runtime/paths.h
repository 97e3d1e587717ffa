// The module's fixed paths. When ZAVDASH_ROOT is set, each gets it as a prefix, so that tests run
// side by side and nobody needs root; unset, they are the television's own.
#pragma once

#include <string>

namespace zavdash {

inline constexpr char kWritableDirectory[] = "/data/vendor/3rd_rw";
inline constexpr char kDownloadDirectory[] = "/mnt/vendor/tmp/mpd/";

// `fixed_path` behind the prefix of ZAVDASH_ROOT, or unchanged when that is unset or empty.
std::string rooted_path(const std::string& fixed_path);

}  // namespace zavdash
