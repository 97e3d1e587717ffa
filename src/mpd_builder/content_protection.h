// The DRM record of an AdaptationSet or a Representation, from its ContentProtection children:
// the DRM kind, per ContentProtection the Marlin content ids and the decoded PlayReady header, and
// the scheme bits of DRMType_flag (drm_flags.h).
#pragma once

#include <cstdint>
#include <string>

#include "dash_table/records.h"
#include "mpd_binding/mpd_elements.h"

// The DRM kind of a recognised ContentProtection scheme.
enum dash_drm_type : uint32_t {
  DASH_DRM_TYPE_NONE = 0,
  DASH_DRM_TYPE_COMMON_ENCRYPTION = 1,
  DASH_DRM_TYPE_MARLIN = 2,
  DASH_DRM_TYPE_PLAYREADY = 5,
  DASH_DRM_TYPE_CLEAR_KEY = 7,  // the common system id
};

// One ContentProtection element keeps at most this many content ids; later ones are ignored.
inline constexpr uint32_t kMaxMarlinContentIds = 24;

// Builds the DRM record of `view`'s element into `*drm`, which must still be null. Schemes are
// compared without regard to case; the tag names of the DOM ("ContentProtection",
// "mas:MarlinContentIds", "mas:MarlinContentId", "mspr:pro", "mspr:prheader") exactly, prefix as
// written. Every recognised scheme ORs its bit into DRMType_flag.
//
// 0 built; 3 on a null argument, a DRM field already set, no ContentProtection child or no memory.
// A record stored before a failure stays in `*drm` with what it holds, for its owner to release;
// so it does when a text cannot be converted and the library's exception passes through.
uint32_t mpeg_dash_create_drm(const MPDSchema::CRepresentationBaseType* view,
                              IZAV_DASH_DRM_T** drm);

// `text` without white space at either end (the POSIX `isspace` set); inner white space stays.
std::string mpeg_dash_delete_space_for_key(const std::string& text);
