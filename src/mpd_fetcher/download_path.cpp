#include "mpd_fetcher/download_path.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "runtime/paths.h"

namespace zavdash {
namespace {

constexpr size_t kXlinkDigits = 2;
constexpr size_t kHexDigitsOfInt32 = 8;

// "" for an MPD, else "_xlink" and the index's first two hexadecimal digits.
std::string xlink_suffix(int32_t xlink_index) {
  if (xlink_index < 0) return {};
  char digits[kHexDigitsOfInt32 + 1];
  std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(xlink_index));
  digits[kXlinkDigits] = '\0';
  return std::string("_xlink") + digits;
}

}  // namespace

bool make_download_path(char* buffer, size_t size, uint32_t slot, int32_t xlink_index) {
  const std::string directory = rooted_path(kDownloadDirectory);
  const std::string suffix = xlink_suffix(xlink_index);
  const int length = std::snprintf(buffer, size, "%sdownload.mpd%d_%u%s", directory.c_str(),
                                   static_cast<int>(getpid()), slot, suffix.c_str());
  return length > 0 && static_cast<size_t>(length) < size;
}

}  // namespace zavdash
