// The DRM record is shared with the player back-end through its encrypt information, whose
// layout the back-end fixes; the checks live with the record's one translation unit.
#include "dash_drm/drm_record.h"

static_assert(sizeof(IZAV_PB_CTRL_ENCRYPT_INFO_T) >= 8 + IZAV_PB_CTRL_ENCRYPT_ENTRY_COUNT * 28,
              "the encrypt information holds 17 entries of either kind");
