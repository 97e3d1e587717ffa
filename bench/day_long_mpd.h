// Generated MPDs of the size that a day of live content reaches, for measuring the parser. The
// text is built in memory; the benchmark writes it to a file once per run.
#pragma once

#include <cstdint>
#include <string>

namespace zavdash::bench {

// What one generated presentation holds. Every Period carries the same content: one video
// AdaptationSet with `representations` Representations whose segments come from a shared
// SegmentTemplate with a SegmentTimeline of `timeline_entries` S elements (no @r, two seconds
// each), or, when `segment_urls` is not 0, from a shared SegmentList of that many SegmentURLs.
struct MpdShape {
  uint32_t periods = 1;
  uint32_t representations = 8;
  uint32_t timeline_entries = 43'200;  // a day in two-second segments
  uint32_t segment_urls = 0;
};

// The MPD text of `shape`. One Period is dynamic live content; several Periods make a static
// presentation whose Periods follow each other by @duration.
std::string generate_mpd(const MpdShape& shape);

}  // namespace zavdash::bench
