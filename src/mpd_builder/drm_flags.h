// The process-wide set of content-protection schemes that the MPD being built signals. It is
// cleared before each parse and only gains bits during a build; the build hands it to the parser
// instance, from which the DRM side chooses its flow. One word for the process, so two builds never
// run at once.
#pragma once

#include <cstdint>

#include "runtime/export.h"

// Bits of DRMType_flag.
inline constexpr uint32_t kDrmFlagCommonEncryption = 0x1;
inline constexpr uint32_t kDrmFlagMarlin = 0x10;
inline constexpr uint32_t kDrmFlagPlayReady = 0x100;
inline constexpr uint32_t kDrmFlagClearKey = 0x1000;  // the common system id

extern "C" {
ZAVDASH_EXPORT extern uint32_t DRMType_flag;
}
