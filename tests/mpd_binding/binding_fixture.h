// Small tools for the binding tests: files under the scratch root and loading them.
#pragma once

#include <fstream>
#include <string>

#include "mpd_binding/mpd_document.h"
#include "support/scratch_root.h"

namespace zavdash::test {

// Writes `text` to a file of that name under the scratch root and gives its path.
inline std::string write_scratch_file(const std::string& name, const std::string& text) {
  const std::string path = scratch_root() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

inline MPDSchema::CMPDSchema load_text(const std::string& text, const std::string& name = "t.mpd") {
  return MPDSchema::CMPDSchema::LoadFromFile(write_scratch_file(name, text));
}

inline constexpr char kMpdOpen[] =
    R"(<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" xmlns:xlink="http://www.w3.org/1999/xlink")"
    R"( xmlns:dvb="urn:dvb:dash:dash-extensions:2014-1" profiles="urn:mpeg:dash:profile:isoff-live:2011">)";

}  // namespace zavdash::test
