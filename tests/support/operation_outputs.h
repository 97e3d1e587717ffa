// Outputs for calling the control operations in a table of cases, whatever each one writes.
#pragma once

#include <cstdint>

#include "zavdash/dash_module.h"
#include "zavpb_ctrl.h"

namespace zavdash::test {

// Large enough for every operation's outputs.
struct OperationOutputs {
  uint64_t u64 = 0, second = 0;
  uint32_t a = 0, b = 0;
  uint32_t jiffies[4] = {};
  int32_t signed_word = 0;
  uint8_t byte = 0;
  char text[1024] = {};
  uint8_t media[24] = {};
  IZAV_DASH_PB_BUFFER_STATUS_T buffer{};
  IZAV_DASH_PB_VIDEO_INFO_T video{};
  IZAV_PB_CTRL_AUD_TRACK_INFO_T audio{};
  IZAV_DASH_PB_LANG_INFO_T language{};
  IZAV_DASH_PRESELECTION_INFO_T preselection{};
  IZAV_DASH_PB_RECT_T rectangle{};
  IZAV_PB_CTRL_ENCRYPT_INFO_T encrypt{};
};

}  // namespace zavdash::test
