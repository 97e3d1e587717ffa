#include "day_long_mpd.h"

#include <string>

namespace zavdash::bench {

namespace {

constexpr uint32_t kTimescale = 1000;
constexpr uint32_t kSegmentTicks = 2000;  // two seconds
constexpr uint32_t kSegmentSeconds = kSegmentTicks / kTimescale;
constexpr uint32_t kLowestBandwidth = 500'000;

uint64_t period_seconds(const MpdShape& shape) {
  const uint32_t segments = shape.segment_urls != 0 ? shape.segment_urls : shape.timeline_entries;
  return uint64_t{segments} * kSegmentSeconds;
}

void append_header(const MpdShape& shape, std::string& mpd) {
  mpd += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  mpd += "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" minBufferTime=\"PT2S\" ";
  if (shape.periods == 1 && shape.segment_urls == 0) {
    mpd += "type=\"dynamic\" availabilityStartTime=\"2024-01-01T00:00:00Z\" ";
    mpd += "publishTime=\"2024-01-02T00:00:00Z\" minimumUpdatePeriod=\"PT10S\" ";
    mpd += "timeShiftBufferDepth=\"PT24H\" ";
  } else {
    const uint64_t total = period_seconds(shape) * shape.periods;
    mpd += "type=\"static\" mediaPresentationDuration=\"PT" + std::to_string(total) + "S\" ";
  }
  mpd += "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\">\n";
}

void append_timeline(const MpdShape& shape, std::string& mpd) {
  mpd +=
      "   <SegmentTemplate timescale=\"1000\" initialization=\"$RepresentationID$/init.mp4\" "
      "media=\"$RepresentationID$/$Time$.m4s\">\n    <SegmentTimeline>\n";
  mpd += "<S t=\"0\" d=\"" + std::to_string(kSegmentTicks) + "\"/>\n";
  const std::string entry = "<S d=\"" + std::to_string(kSegmentTicks) + "\"/>\n";
  for (uint32_t i = 1; i < shape.timeline_entries; ++i) mpd += entry;
  mpd += "    </SegmentTimeline>\n   </SegmentTemplate>\n";
}

void append_segment_list(const MpdShape& shape, std::string& mpd) {
  mpd += "   <SegmentList timescale=\"1000\" duration=\"" + std::to_string(kSegmentTicks) +
         "\">\n    <Initialization sourceURL=\"init.mp4\"/>\n";
  for (uint32_t i = 0; i < shape.segment_urls; ++i)
    mpd += "    <SegmentURL media=\"s" + std::to_string(i) + ".m4s\"/>\n";
  mpd += "   </SegmentList>\n";
}

void append_representations(const MpdShape& shape, std::string& mpd) {
  for (uint32_t r = 0; r < shape.representations; ++r) {
    const uint32_t bandwidth = kLowestBandwidth * (r + 1);
    mpd += "   <Representation id=\"v" + std::to_string(r) + "\" bandwidth=\"" +
           std::to_string(bandwidth) + "\" width=\"" + std::to_string(640 + 160 * r) +
           "\" height=\"" + std::to_string(360 + 90 * r) + "\"/>\n";
  }
}

void append_period(const MpdShape& shape, uint32_t index, std::string& mpd) {
  mpd += " <Period id=\"p" + std::to_string(index) + "\"";
  if (index == 0) mpd += " start=\"PT0S\"";
  if (shape.periods > 1) mpd += " duration=\"PT" + std::to_string(period_seconds(shape)) + "S\"";
  mpd +=
      ">\n  <AdaptationSet mimeType=\"video/mp4\" codecs=\"avc1.64001f\" "
      "segmentAlignment=\"true\">\n";
  if (shape.segment_urls != 0)
    append_segment_list(shape, mpd);
  else
    append_timeline(shape, mpd);
  append_representations(shape, mpd);
  mpd += "  </AdaptationSet>\n </Period>\n";
}

}  // namespace

std::string generate_mpd(const MpdShape& shape) {
  std::string mpd;
  mpd.reserve(64 + (uint64_t{shape.timeline_entries} * 24 + uint64_t{shape.segment_urls} * 40) *
                       shape.periods);
  append_header(shape, mpd);
  for (uint32_t p = 0; p < shape.periods; ++p) append_period(shape, p, mpd);
  mpd += "</MPD>\n";
  return mpd;
}

}  // namespace zavdash::bench
