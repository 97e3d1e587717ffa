/*
 * Defines the shared scheme word, initially 0, with C linkage.
 */
#include "mpd_builder/drm_flags.h"

extern "C" {
uint32_t DRMType_flag = 0;
}
