// The track kind and the role and accessibility bits of an adaptation-set record (`u4Kind` and
// `u8RoleFlags`): the builder writes them from the descriptors of the AdaptationSet, the choices
// and queries read them.
#pragma once

#include <cstdint>

// Track kind codes. 5 (main with description) is never stored: the table queries derive it from
// DASH_ROLE_BIT_MAIN together with DASH_ROLE_BIT_DESCRIPTION. 6 is not used.
enum dash_track_kind : uint32_t {
  DASH_TRACK_KIND_NONE = 0,
  DASH_TRACK_KIND_ALTERNATE = 1,
  DASH_TRACK_KIND_CAPTION = 2,
  DASH_TRACK_KIND_DESCRIPTION = 3,
  DASH_TRACK_KIND_MAIN = 4,
  DASH_TRACK_KIND_MAIN_DESCRIPTION = 5,
  DASH_TRACK_KIND_SUBTITLE = 7,
  DASH_TRACK_KIND_DUB = 8,
  DASH_TRACK_KIND_COMMENTARY = 9,
};

// Role and accessibility bits; only the low 15 are ever set.
enum dash_role_bits : uint64_t {
  DASH_ROLE_BIT_CAPTION = 0x1,
  DASH_ROLE_BIT_SUBTITLE = 0x2,
  DASH_ROLE_BIT_MAIN = 0x4,
  DASH_ROLE_BIT_ALTERNATE = 0x8,
  DASH_ROLE_BIT_SUPPLEMENTARY = 0x10,
  DASH_ROLE_BIT_COMMENTARY = 0x20,
  DASH_ROLE_BIT_DUB = 0x40,
  DASH_ROLE_BIT_DESCRIPTION = 0x80,  // from a Role only
  // The audio purposes "1" to "7" of the TV-Anytime scheme, one bit each from here up.
  DASH_ROLE_BIT_VISUALLY_IMPAIRED = 0x100,  // purpose "1"
  DASH_ROLE_BIT_HARD_OF_HEARING = 0x200,    // purpose "2"
  DASH_ROLE_BIT_AUDIO_PURPOSE_3 = 0x400,
  DASH_ROLE_BIT_AUDIO_PURPOSE_4 = 0x800,
  DASH_ROLE_BIT_AUDIO_PURPOSE_5 = 0x1000,
  DASH_ROLE_BIT_AUDIO_PURPOSE_6 = 0x2000,
  DASH_ROLE_BIT_AUDIO_PURPOSE_7 = 0x4000,
};
