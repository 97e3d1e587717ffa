// Segment bytes through the player stand-in's box reader: the check for a row of well-formed
// boxes and the emsg boxes read from it. A box's texts and message must lie inside the box.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bmff_boxes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zavpb::is_bmff(bytes);
  for (const zavpb::EmsgBox& emsg : zavpb::find_emsg_boxes(bytes)) {
    const size_t carried = emsg.scheme_id_uri.size() + emsg.value.size() + emsg.message_data.size();
    if (carried > size) std::abort();
  }
  return 0;
}
