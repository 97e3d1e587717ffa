#include "dash_table/drm_queries.h"

#include <cstring>

#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "runtime/allocator.h"
#include "runtime/bounded_copy.h"
#include "runtime/handle.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

enum DrmKind : uint32_t {
  kDrmNone = 0,
  kDrmMarlin = 2,
  kDrmKindThree = 3,  // the other kind that a thumbnail adaptation set may carry
};

enum TrackKind : size_t { kVideo, kAudio, kSubtitle, kThumbnail, kTrackKindCount };
enum Level : size_t { kAdaptationSet, kRepresentation, kLevelCount };

// The content-id line of each kind and level, as the key-flow logs have always shown it.
constexpr const char* kContentIdLines[kTrackKindCount][kLevelCount] = {
    {"video adapt Marlin contentid info is %s \n", "video rep Marlin contentid info is %s \n"},
    {"audio adapt Marlin contentid info is %s \n", "audio rep Marlin contentid info is %s \n"},
    {"subtitle adapt Marlin contentid info is %s \n", "subtile rep Marlin contentid info is %s \n"},
    {"thumbnail adapt Marlin contentid info is %s \n",
     "thumbnail rep Marlin contentid info is %s \n"},
};

struct AdaptationSets {
  uint32_t count;
  IZAV_DASH_ADAPTATIONSET_T* sets;
};

AdaptationSets sets_of_kind(const IZAV_DASH_PERIOD_T& period, size_t kind) {
  switch (kind) {
    case kVideo:
      return {period.u4VideoAdaptationSetSize, period.ptVideoAdaptationSets};
    case kAudio:
      return {period.u4AudioAdaptationSetSize, period.ptAudioAdaptationSets};
    case kSubtitle:
      return {period.u4SubtitleAdaptationSetSize, period.ptSubtitleAdaptationSets};
    default:
      return {period.u4ThumbnailAdaptationSetSize, period.ptThumbnailAdaptationSets};
  }
}

// Calls `visit(drm, kind, level)` for every DRM record of the presentation in walk order until it
// answers false; false when the walk was cut short.
template <typename Visit>
bool walk_drm_records(const IZAV_DASH_PERIOD_T* period, Visit&& visit) {
  for (; period != nullptr; period = period->ptNext) {
    for (size_t kind = 0; kind < kTrackKindCount; ++kind) {
      const AdaptationSets sets = sets_of_kind(*period, kind);
      for (uint32_t i = 0; sets.sets != nullptr && i < sets.count; ++i) {
        const IZAV_DASH_ADAPTATIONSET_T& set = sets.sets[i];
        if (set.ptDrm != nullptr && !visit(*set.ptDrm, kind, kAdaptationSet)) return false;
        for (uint32_t r = 0; set.ptRepresentations != nullptr && r < set.u4RepresentationSize;
             ++r) {
          const IZAV_DASH_DRM_T* drm = set.ptRepresentations[r].ptDrm;
          if (drm != nullptr && !visit(*drm, kind, kRepresentation)) return false;
        }
      }
    }
  }
  return true;
}

const IZAV_DASH_PERIOD_T* first_period(uint32_t handle) {
  const IZAV_DASH_TABLE_T* table = dash_url_table[handle];
  if (table == nullptr || table->ptMpd == nullptr) return nullptr;
  return table->ptMpd->ptPeriods;
}

// Thumbnail adaptation sets carry no descriptor count of their own worth testing, and only the
// Marlin kinds of them are handed out.
bool takes_part(const IZAV_DASH_DRM_T& drm, size_t kind, size_t level) {
  if (drm.eDrmKind == kDrmNone) return false;
  if (kind != kThumbnail) return drm.u4ContentProtectionSize != 0;
  if (level == kRepresentation) return true;
  return drm.eDrmKind == kDrmMarlin || drm.eDrmKind == kDrmKindThree;
}

void free_pair(IZAV_DASH_DRM_INFO_T& pair) {
  IZavDashPb_Table_free_Marlin_DRM(pair.ptMarlin, 1);
  IZavDashPb_Table_free_PlayReady20_DRM(pair.ptPlayReady20, 1);
  pair = IZAV_DASH_DRM_INFO_T{};
}

IZAV_DASH_MARLIN_DRM_T* copy_content_id(const char* contentId) {
  IZAV_DASH_MARLIN_DRM_T* copy = IZavDashPb_Table_calloc_Marlin_DRM(1);
  if (copy == nullptr) return nullptr;
  copy->pau1ContentIds = static_cast<char(*)[kContentIdSize]>(IZavDashPb_malloc(kContentIdSize));
  if (copy->pau1ContentIds == nullptr) {
    IZavDashPb_Table_free_Marlin_DRM(copy, 1);
    return nullptr;
  }
  copy->u4ContentIdSize = 1;
  copy_bounded(copy->pau1ContentIds[0], contentId);
  return copy;
}

IZAV_DASH_PLAYREADY20_DRM_T* copy_header(const IZAV_DASH_PLAYREADY20_DRM_T& part) {
  IZAV_DASH_PLAYREADY20_DRM_T* copy = IZavDashPb_Table_calloc_PlayReady20_DRM(1);
  if (copy == nullptr) return nullptr;
  copy->pu1Header = static_cast<uint8_t*>(IZavDashPb_malloc(part.u4HeaderLen));
  if (copy->pu1Header == nullptr) {
    IZavDashPb_Table_free_PlayReady20_DRM(copy, 1);
    return nullptr;
  }
  copy->u4HeaderLen = part.u4HeaderLen;
  std::memcpy(copy->pu1Header, part.pu1Header, part.u4HeaderLen);
  return copy;
}

bool has_content_id(const IZAV_DASH_MARLIN_DRM_T* parts, uint32_t j) {
  return parts != nullptr && parts[j].u4ContentIdSize != 0 && parts[j].pau1ContentIds != nullptr;
}

bool has_header(const IZAV_DASH_PLAYREADY20_DRM_T* parts, uint32_t j) {
  return parts != nullptr && parts[j].u4HeaderLen != 0 && parts[j].pu1Header != nullptr;
}

// True when fill_pair would fill a pair from the record.
bool yields_pair(const IZAV_DASH_DRM_T& drm) {
  for (uint32_t j = 0; j < drm.u4ContentProtectionSize; ++j)
    if (has_content_id(drm.ptMarlin, j) || has_header(drm.ptPlayReady20, j)) return true;
  return false;
}

// Fills `pair` from every descriptor of one record; a later descriptor's copy replaces an earlier
// one. False when memory ran short.
bool fill_pair(const IZAV_DASH_DRM_T& drm, size_t kind, size_t level, IZAV_DASH_DRM_INFO_T& pair) {
  for (uint32_t j = 0; j < drm.u4ContentProtectionSize; ++j) {
    if (has_content_id(drm.ptMarlin, j)) {
      const char* contentId = drm.ptMarlin[j].pau1ContentIds[0];
      DASH_LOG_MAIN_AS("IZavDashPb_Table_getDRMInfo", kContentIdLines[kind][level], contentId);
      IZAV_DASH_MARLIN_DRM_T* copy = copy_content_id(contentId);
      if (copy == nullptr) return false;
      IZavDashPb_Table_free_Marlin_DRM(pair.ptMarlin, 1);
      pair.ptMarlin = copy;
    }
    if (has_header(drm.ptPlayReady20, j)) {
      IZAV_DASH_PLAYREADY20_DRM_T* copy = copy_header(drm.ptPlayReady20[j]);
      if (copy == nullptr) return false;
      IZavDashPb_Table_free_PlayReady20_DRM(pair.ptPlayReady20, 1);
      pair.ptPlayReady20 = copy;
    }
  }
  return true;
}

// The pairs of IZavDashPb_Table_getDRMInfo, filled record by record in walk order.
struct PairFilling {
  IZAV_DASH_DRM_INFO_T* pairs;
  uint32_t filled = 0;
  bool out_of_memory = false;
  bool too_many = false;  // a record past the capacity would have filled a pair

  // False when the walk stops.
  bool take(const IZAV_DASH_DRM_T& drm, size_t kind, size_t level) {
    if (!takes_part(drm, kind, level)) return true;
    if (filled == kDrmInfoPairCapacity) {
      too_many = yields_pair(drm);
      return !too_many;
    }
    IZAV_DASH_DRM_INFO_T& pair = pairs[filled];
    if (!fill_pair(drm, kind, level, pair)) {
      out_of_memory = true;
      return false;
    }
    if (pair.ptMarlin != nullptr || pair.ptPlayReady20 != nullptr) ++filled;
    return true;
  }

  // Releases what was filled, with the pair that memory ran short in.
  void release() {
    const uint32_t touched = out_of_memory && filled < kDrmInfoPairCapacity ? filled + 1 : filled;
    for (uint32_t i = 0; i < touched; ++i) free_pair(pairs[i]);
  }
};

}  // namespace
}  // namespace zavdash

extern "C" {

uint32_t IZavDashPb_Table_DrmExist(uint32_t handle) {
  DASH_LOG_INFO("index = %d\n", handle);
  if (handle >= zavdash::kHandleCount) {
    DASH_LOG_ERROR("invalid param\n");
    return 4;
  }
  const bool none = zavdash::walk_drm_records(
      zavdash::first_period(handle),
      [](const IZAV_DASH_DRM_T& drm, size_t, size_t) { return drm.eDrmKind == 0; });
  return none ? 1 : 0;
}

uint32_t IZavDashPb_Table_getDRMInfo(uint32_t handle, IZAV_DASH_DRM_INFO_T* pairs,
                                     uint32_t* count) {
  DASH_LOG_INFO("index = %d \n", handle);
  if (handle >= zavdash::kHandleCount || pairs == nullptr || count == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return 4;
  }
  zavdash::PairFilling filling{pairs};
  zavdash::walk_drm_records(zavdash::first_period(handle),
                            [&filling](const IZAV_DASH_DRM_T& drm, size_t kind, size_t level) {
                              return filling.take(drm, kind, level);
                            });
  if (filling.too_many) {
    // Keys for only some of the records would leave the rest without: none are handed out.
    DASH_LOG_ERROR("more than %u protected records\n", zavdash::kDrmInfoPairCapacity);
    filling.release();
    return 1;
  }
  if (filling.out_of_memory) {
    DASH_LOG_ERROR("not enough memory\n");
    filling.release();
    return 1;
  }
  *count = filling.filled;
  return 0;
}
}
