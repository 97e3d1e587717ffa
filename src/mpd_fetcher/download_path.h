// The names of the fetcher's files in the download directory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zavdash {

// Writes the path of a slot's download into `buffer` of `size` bytes: "download.mpd<pid>_<slot>"
// in the download directory, and for an xlink index of 0 or more "_xlink" with at most the first
// two lower-case hexadecimal digits of the index, so that indexes 0 to 255 give distinct names.
// False when the path does not fit.
bool make_download_path(char* buffer, size_t size, uint32_t slot, int32_t xlink_index);

}  // namespace zavdash
