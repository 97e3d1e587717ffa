/*
 * Duplicates a std::string into a freshly allocated C string and stores the pointer as the last
 * step, once both checks have passed.
 */
#include "mpd_builder/copy_string.h"

#include <cstring>

#include "runtime/allocator.h"
#include "runtime/log.h"

namespace {
constexpr uint32_t kCopied = 0;
constexpr uint32_t kNotCopied = 3;
}  // namespace

uint32_t mpeg_dash_copy_string(const std::string& source, char** target) {
  if (target == nullptr || source.empty() || *target != nullptr) {
    MPD_LOG_ERROR("error parameter\n");
    return kNotCopied;
  }
  char* copy = static_cast<char*>(IZavDashPb_malloc(static_cast<uint32_t>(source.size() + 1)));
  if (copy == nullptr) {
    MPD_LOG_ERROR("no memory\n");
    return kNotCopied;
  }
  // The length includes the terminator: a source of 4 characters copies 5 bytes.
  std::memcpy(copy, source.c_str(), source.size() + 1);
  *target = copy;
  return kCopied;
}
