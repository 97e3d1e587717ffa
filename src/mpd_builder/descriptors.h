// The kind, the role and accessibility bits and the DVB highest temporal id of an adaptation-set
// record, from the Role, Accessibility, EssentialProperty and SupplementalProperty descriptors of
// its AdaptationSet element (codes in dash_table/track_roles.h). Values are compared exactly and
// case-sensitively.
#pragma once

#include <cstdint>

#include "dash_table/records.h"
#include "dash_table/track_roles.h"
#include "mpd_binding/mpd_elements.h"

// The kind code from the @value of the Roles, then of the Accessibility descriptors, whatever
// their scheme; a later match overrides an earlier one, and a Role "10 r0" ends the search. 0
// done; 3 for a null argument, when `*kind` is not touched.
uint32_t mpeg_dash_create_kind(const MPDSchema::CAdaptationSetType* view, uint32_t* kind);

// `u8RoleFlags` anew from the role-scheme and audio-purpose descriptors, and `u4HighestTemporalId`
// from an AdaptationSet-level SupplementalProperty; a role-scheme value may also set `u4Kind`
// over what mpeg_dash_create_kind wrote. Unknown schemes and values are logged and skipped. 0
// done; 3 for a null argument, when the record is not touched.
uint32_t mpeg_dash_get_descriptor(const MPDSchema::CAdaptationSetType* view,
                                  IZAV_DASH_ADAPTATIONSET_T* record);
