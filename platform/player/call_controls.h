// The entry check of every back-end call, and the progress signal that tests wait on.
#pragma once

#include <chrono>
#include <cstdint>

#include "zavpb_ctrl.h"

namespace zavpb {

// Asks the lock probe, waits at the call's gate, and answers true with `result` set when the
// call is to be refused.
bool call_refused(const char* call, int32_t& result);

// Something observable happened: an event was delivered, a download finished, the clock moved.
void signal_progress();

// The module's segment entry provider answered `player` after `took`.
void record_provider_call(uint32_t player, std::chrono::nanoseconds took);

// Records a SetEncryptInfo (with its record), SetDrmHandle or DASH_Set that reached a player.
void record_drm_call(const char* call, uint32_t player, uint32_t value,
                     const IZAV_PB_CTRL_ENCRYPT_INFO_T* info = nullptr);

}  // namespace zavpb
