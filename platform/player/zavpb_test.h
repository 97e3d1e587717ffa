// Controls of the player stand-in for tests only: refuse or hold a named call, and check that no
// call arrives with the module's controller mutex held. Calls are named without their prefix,
// e.g. "Open", "PlayEx", "Close". Not part of the interface that the module sees.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zavpb_ctrl.h"

#ifndef ZAVPB_API
#define ZAVPB_API __attribute__((visibility("default")))
#endif

namespace zavpb::test {

// The named call answers `result` without doing anything, the next time only or every time.
ZAVPB_API void refuse_call(const std::string& call, int32_t result, bool every_time);

// The named call stops at its entry until the gate is opened; `held_count` tells how many calls
// are waiting there now. Opening lets the waiting calls and all later ones through.
ZAVPB_API void close_gate(const std::string& call);
ZAVPB_API void open_gate(const std::string& call);
ZAVPB_API int held_count(const std::string& call);

// Every entry point asks `probe`; each true answer is counted as a call made with the controller
// mutex held, under the call's name.
ZAVPB_API void set_lock_probe(bool (*probe)(void));
ZAVPB_API int lock_violations();
ZAVPB_API std::string last_violation();

// A call by which the module handed a player its encryption, as it arrived.
struct DrmCall {
  std::string call;  // "SetEncryptInfo", "SetDrmHandle" or "DASH_Set"
  uint32_t player = 0;
  uint32_t value = 0;                  // the record's mode, the instance, the code
  IZAV_PB_CTRL_ENCRYPT_INFO_T info{};  // SetEncryptInfo only
  // SetEncryptInfo: the texts that its valid entries point at, read during the call.
  std::vector<std::string> content_ids;
};
// Every SetEncryptInfo, SetDrmHandle and DASH_Set that reached a player since the last reset.
ZAVPB_API std::vector<DrmCall> drm_calls();

// The longest time that the module's segment entry provider took to answer a request of `player`
// since the last reset; zero before the first.
ZAVPB_API std::chrono::nanoseconds longest_provider_call(uint32_t player);

// Waits until `condition` holds; the condition is checked again whenever the stand-in delivers an
// event, finishes a download or moves its clock, and at least every few milliseconds. False after
// `limit`.
ZAVPB_API bool wait_for(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(20));

// Forgets every refusal, gate, probe, violation, count and recorded call; gates held are opened.
ZAVPB_API void reset();

}  // namespace zavpb::test
