// The DVB font download descriptor of the subtitle stream being played, for the player back-end.
//
// No lock: the callers hold the controller mutex; the texts handed out are the table's and stay
// valid only while that mutex is held and the table is not replaced.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

extern "C" {

// `*font` receives the texts and `*fontKind` the kind (1 EssentialProperty, 2
// SupplementalProperty) of the descriptor of subtitle set `adaptationSetIndex` in the period at
// `periodIndex` (empty periods not skipped), or, when the set has none, of its representation
// `representationIndex`. 0; 1 no such period or set, or no descriptor (kind 0); 4 bad handle,
// missing output, no table or presentation.
uint32_t IZavDashPb_Table_getSubtitleFontInfo(uint32_t handle, int32_t periodIndex,
                                              uint32_t adaptationSetIndex,
                                              uint32_t representationIndex,
                                              IZAV_DASH_SUBTITLEFONT_T* font, uint32_t* fontKind);
}
