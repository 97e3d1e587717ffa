// A walk over the top-level boxes of an ISO base media file segment, and the emsg boxes in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zavpb {

// True when `data` is a row of well-formed top-level boxes that fills it exactly.
bool is_bmff(const std::string& data);

struct EmsgBox {
  uint8_t version = 0;
  std::string scheme_id_uri;
  std::string value;
  uint32_t timescale = 0;
  uint64_t presentation_time = 0;  // version 0: the delta to the segment start; version 1: absolute
  uint32_t event_duration = 0;
  uint32_t id = 0;
  std::string message_data;
};

// The top-level emsg boxes of version 0 or 1 that parse; others are skipped.
std::vector<EmsgBox> find_emsg_boxes(const std::string& data);

}  // namespace zavpb
