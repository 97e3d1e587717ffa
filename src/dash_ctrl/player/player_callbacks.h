// The two callbacks that the module gives each player back-end: the segment entry provider and
// the player event callback. Both run on the back-end's threads.
#pragma once

#include <cstdint>

#include "zavpb_ctrl.h"

extern "C" {

int32_t DashPb_Get_Entry_Fct(uint32_t pbHandle, IZAV_PB_CTRL_DASH_ENTRY_T* entry,
                             uint32_t streamType, const IZAV_PB_CTRL_DASH_ENTRY_REQ_T* req,
                             uint64_t timeMs, int32_t audioIndex);
int32_t DashPb_Ctrl_Callback(uint32_t event, uint32_t* tag, uint64_t datum);
}
