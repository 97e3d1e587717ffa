// A licence flow as it runs: gathered from the playback under the controller mutex, run on that
// copy with no lock (it may wait long for the agent), and committed back only when the playback
// is still the one it was gathered from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dash_drm/drm_record.h"
#include "zavdrm.h"

namespace zavdash {

// One protected record of the presentation as the PlayReady flow needs it.
struct ProtectionEntry {
  std::string content_id;       // empty: no Marlin content id
  std::vector<uint8_t> header;  // empty: no PlayReady header
  bool header_known = false;    // processed for this playback before
};

struct LicenceFlow {
  uint32_t handle = 0;
  uint32_t generation = 0;
  uint32_t epoch = 0;
  uint8_t copy_allowed = 0;
  // A copy of the playback's record. Its text pointers point into the strings below; its
  // content-id copies are the flow's own (none at the start: those of the playback stay there).
  IZavDashPb_Drm_INFO_T drm{};
  std::string action_token, licence_url, custom_data, user_agent;
  std::vector<ProtectionEntry> entries;
  bool entries_missing = false;        // the table's records could not be read whole
  char url[ZAVDRM_MS3_URL_SIZE] = {};  // the flow's own URL buffer

  // Outcome.
  bool opened_instance = false;  // the flow opened the instance in `drm`
  bool close_gathered = false;   // the playback's module instance is to be closed
  bool release = false;          // the playback's parameters are to be released
  bool content_url = false;      // the agent wrote a content URL into `url`
  std::vector<std::vector<uint8_t>> new_headers;
};

enum class Gathered { kGone, kBusy, kReady };

// With the controller mutex held. The flow's URL is a copy of `url`, or of the playback's URL when
// `url` is null or empty. kGone when the handle names no playback in use or its DRM work
// was cancelled since `epoch`; kBusy while its previous answer waits for the hand-over.
Gathered gather_flow(uint32_t handle, uint32_t epoch, const char* url, LicenceFlow& flow);

// Runs the flow of `flow.drm.eDrmType`; no lock held. A flow result.
uint32_t run_flow(LicenceFlow& flow);

// Takes the controller mutex and writes the outcome into the playback if it is still the same;
// with `answer`, also the DRM thread's result and its pending hand-over. The instances that the
// outcome gives up are closed after the mutex is released. True when committed.
bool commit_flow(LicenceFlow& flow, bool in_place, std::optional<uint32_t> answer);

}  // namespace zavdash
