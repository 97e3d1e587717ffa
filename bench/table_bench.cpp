// The segment table on the day-long MPD: build and update against a bare namespace-aware DOM
// parse of the same file, the heap that each segment record costs, and a request for the day's
// last segment against the same request on a ten-segment list. Each iteration times both sides
// one after the other, so that both see the same machine state.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include "dash_table/lookup.h"
#include "dash_table/lookup_cache.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "day_long_mpd.h"
#include "figures.h"
#include "mpd_binding/xml_platform.h"
#include "mpd_builder/parser_glue.h"
#include "runtime/paths.h"

namespace zavdash::bench {
namespace {

constexpr double kLimitAgainstBareParse = 2.5;
constexpr double kBytesPerSegmentRecord = 160.0;
constexpr double kLimitAgainstTenSegments = 2.0;
// A request takes microseconds; each iteration times this many on each side.
constexpr int kRequestsPerIteration = 2000;

constexpr uint32_t kBuildHandle = 0;
constexpr uint32_t kUpdateHandle = 1;
constexpr uint32_t kDayHandle = 2;
constexpr uint32_t kTenSegmentHandle = 3;

constexpr uint64_t kSegmentMs = 2000;
constexpr uint32_t kDaySegments = 43'200;
constexpr uint32_t kTenSegments = 10;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string write_mpd(const MpdShape& shape, const std::string& name) {
  const std::string path = rooted_path(kDownloadDirectory) + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << generate_mpd(shape);
  return path;
}

// The yardstick: a fresh DOM parser, namespaces on, no validation, as the binding loads.
double bare_parse_seconds(const std::string& path) {
  const Clock::time_point start = Clock::now();
  xercesc::XercesDOMParser parser;
  parser.setDoNamespaces(true);
  parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
  parser.parse(path.c_str());
  xercesc::DOMDocument* const document = parser.adoptDocument();
  if (document == nullptr || parser.getErrorCount() != 0) return -1.0;
  document->release();
  return seconds_since(start);
}

// A handle with a parser instance and a fresh track index; its table is released on leaving.
class TableHandle {
 public:
  explicit TableHandle(uint32_t handle) : handle_(handle) {
    created_ = IZavDashPb_ParserGlue_CreateResource(handle) == 0;
    IZavDashPb_Table_init_TrackIndex(handle);
  }
  ~TableHandle() {
    release_table();
    IZavDashPb_ParserGlue_DeleteResource(handle_);
  }
  TableHandle(const TableHandle&) = delete;
  TableHandle& operator=(const TableHandle&) = delete;

  bool build(std::string& path) {
    return created_ && IZavDashPb_Table_build(handle_, path.data()) == 0;
  }
  bool update(std::string& path) { return IZavDashPb_Table_update(handle_, path.data()) == 0; }
  void release_table() {
    reset_lookup_cache();
    IZavDashPb_Table_destroy(handle_);
  }
  // A new parser instance in place of the old one, which keeps the last document it parsed.
  void renew_instance() {
    IZavDashPb_ParserGlue_DeleteResource(handle_);
    created_ = IZavDashPb_ParserGlue_CreateResource(handle_) == 0;
  }

 private:
  uint32_t handle_;
  bool created_ = false;
};

void BM_TableBuildAgainstBareParse(benchmark::State& state) {
  const xmlbind::PlatformHold platform;
  std::string path = write_mpd(MpdShape{}, "day_long.mpd");
  TableHandle table(kBuildHandle);
  double build_s = 0.0;
  double bare_s = 0.0;
  for (auto _ : state) {
    const double bare = bare_parse_seconds(path);
    const Clock::time_point start = Clock::now();
    const bool built = table.build(path);
    const double build = seconds_since(start);
    table.release_table();
    if (bare < 0.0 || !built) return state.SkipWithError("a parse or the build failed");
    state.SetIterationTime(build);
    bare_s += bare;
    build_s += build;
  }
  report_figure(state, build_s, bare_s, kLimitAgainstBareParse * bare_s, "2.5 x a bare DOM parse");
}

void BM_TableUpdateAgainstBareParse(benchmark::State& state) {
  const xmlbind::PlatformHold platform;
  std::string path = write_mpd(MpdShape{}, "day_long.mpd");
  TableHandle table(kUpdateHandle);
  if (!table.build(path)) return state.SkipWithError("the build failed");
  double update_s = 0.0;
  double bare_s = 0.0;
  for (auto _ : state) {
    const double bare = bare_parse_seconds(path);
    const Clock::time_point start = Clock::now();
    const bool updated = table.update(path);
    const double update = seconds_since(start);
    if (bare < 0.0 || !updated) return state.SkipWithError("a parse or the update failed");
    state.SetIterationTime(update);
    bare_s += bare;
    update_s += update;
  }
  report_figure(state, update_s, bare_s, kLimitAgainstBareParse * bare_s, "2.5 x a bare DOM parse");
}

// The segment records of every representation of every period.
uint64_t segment_record_count(uint32_t handle) {
  uint64_t count = 0;
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr || table->ptMpd == nullptr) return 0;
  for (const IZAV_DASH_PERIOD_T* period = table->ptMpd->ptPeriods; period != nullptr;
       period = period->ptNext)
    for (uint32_t s = 0; s < period->u4VideoAdaptationSetSize; s++) {
      const IZAV_DASH_ADAPTATIONSET_T& set = period->ptVideoAdaptationSets[s];
      for (uint32_t r = 0; r < set.u4RepresentationSize; r++)
        for (const IZAV_DASH_SEGMENT_T* segment = set.ptRepresentations[r].ptMediaUrls;
             segment != nullptr; segment = segment->ptNext)
          count++;
    }
  return count;
}

// The heap in use, as the allocator counts it; every byte that the build keeps shows here.
double heap_in_use_bytes() { return static_cast<double>(mallinfo2().uordblks); }

// The heap that one build leaves in use, split by its keeper, per segment record.
struct KeptBytes {
  double table = 0.0;   // what releasing the table gives back
  double parser = 0.0;  // what renewing the parser instance then gives back
};

// Builds from a fresh instance, since the next parse frees what the last one kept; the table and
// then the instance are released, and each release is measured by what it gives back.
bool measure_kept_bytes(TableHandle& table, std::string& path, KeptBytes& per_record) {
  table.renew_instance();
  const bool built = table.build(path);
  const uint64_t records = segment_record_count(kBuildHandle);
  const double built_bytes = heap_in_use_bytes();
  table.release_table();
  const double without_table = heap_in_use_bytes();
  table.renew_instance();
  const double without_instance = heap_in_use_bytes();
  if (!built || records == 0) return false;
  per_record.table += (built_bytes - without_table) / static_cast<double>(records);
  per_record.parser += (without_table - without_instance) / static_cast<double>(records);
  return true;
}

// What the table keeps for each segment record.
void BM_TableHeapPerSegmentRecord(benchmark::State& state) {
  const xmlbind::PlatformHold platform;
  std::string path = write_mpd(MpdShape{}, "day_long.mpd");
  TableHandle table(kBuildHandle);
  KeptBytes per_record;
  for (auto _ : state) {
    if (!measure_kept_bytes(table, path, per_record))
      return state.SkipWithError("the build failed");
  }
  report_bytes_figure(state, per_record.table, kBytesPerSegmentRecord, kBytesPerSegmentRecord,
                      "160 bytes a record, URL included");
}

// What the handle's parser instance keeps after the same build (its document model), per segment
// record of the table. It lives beside the table until the next parse; shown, not limited.
void BM_ParserHeapPerSegmentRecord(benchmark::State& state) {
  const xmlbind::PlatformHold platform;
  std::string path = write_mpd(MpdShape{}, "day_long.mpd");
  TableHandle table(kBuildHandle);
  KeptBytes per_record;
  for (auto _ : state) {
    if (!measure_kept_bytes(table, path, per_record))
      return state.SkipWithError("the build failed");
  }
  report_unlimited_bytes_figure(state, per_record.parser, kBytesPerSegmentRecord,
                                "shown beside the table's, no limit");
}

// One player request as the segment entry provider makes it: a media lookup that chooses the
// representation, then the index and initialisation lookups that reuse the choice.
class PlayerRequest {
 public:
  PlayerRequest(uint32_t handle, uint64_t time_ms) : handle_(handle), time_ms_(time_ms) {}

  bool run() {
    std::memset(&lookup_, 0, sizeof(lookup_));
    lookup_.tType = kTrackVideo;
    lookup_.eType = kLookupMediaUrl;
    lookup_.u8Time = time_ms_;
    lookup_.u8Bitrate = 1'000'000;
    lookup_.pu1Url = url_;
    lookup_.u4UrlSize = sizeof(url_);
    IZAV_DASH_XLINK_ENTRY_T xlink{};
    if (IZavDashPb_Table_lookup(handle_, &lookup_, 0, &xlink) != kLookupOk) return false;
    return follow_up(kLookupIndexUrl) && follow_up(kLookupInitUrl);
  }

  // The media URL of the last run; the follow-ups overwrite the buffer, so it is kept aside.
  const std::string& media_url() const { return media_url_; }

 private:
  bool follow_up(uint32_t kind) {
    if (kind == kLookupIndexUrl) media_url_ = url_;
    lookup_.eType = kind;
    return IZavDashPb_Table_lookup(handle_, &lookup_, 1, nullptr) == kLookupOk;
  }

  uint32_t handle_;
  uint64_t time_ms_;
  IZAV_DASH_TABLE_LOOKUP_T lookup_{};
  char url_[1024]{};
  std::string media_url_;
};

double requests_seconds(PlayerRequest& request, bool& all_found) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kRequestsPerIteration; i++) all_found = request.run() && all_found;
  return seconds_since(start);
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void BM_LastSegmentLookupAgainstTenSegments(benchmark::State& state) {
  const xmlbind::PlatformHold platform;
  std::string day_path = write_mpd(MpdShape{}, "day_long.mpd");
  std::string ten_path = write_mpd(MpdShape{1, 8, 0, kTenSegments}, "ten_segments.mpd");
  TableHandle day(kDayHandle);
  TableHandle ten(kTenSegmentHandle);
  if (!day.build(day_path) || !ten.build(ten_path)) return state.SkipWithError("a build failed");
  PlayerRequest day_request(kDayHandle, (kDaySegments - 1) * kSegmentMs);
  PlayerRequest ten_request(kTenSegmentHandle, (kTenSegments - 1) * kSegmentMs);
  const bool found = day_request.run() && ten_request.run();
  const std::string day_last = std::to_string((kDaySegments - 1) * kSegmentMs) + ".m4s";
  const std::string ten_last = "s" + std::to_string(kTenSegments - 1) + ".m4s";
  if (!found || !ends_with(day_request.media_url(), day_last) ||
      !ends_with(ten_request.media_url(), ten_last))
    return state.SkipWithError("a request did not find its last segment");
  double day_s = 0.0;
  double ten_s = 0.0;
  for (auto _ : state) {
    bool all_found = true;
    const double ten_segments = requests_seconds(ten_request, all_found);
    const double whole_day = requests_seconds(day_request, all_found);
    if (!all_found) return state.SkipWithError("a request failed");
    state.SetIterationTime(whole_day);
    ten_s += ten_segments;
    day_s += whole_day;
  }
  report_figure(state, day_s, ten_s, kLimitAgainstTenSegments * ten_s, "2 x a ten-segment list");
}

BENCHMARK(BM_TableBuildAgainstBareParse)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TableUpdateAgainstBareParse)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TableHeapPerSegmentRecord)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParserHeapPerSegmentRecord)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LastSegmentLookupAgainstTenSegments)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace zavdash::bench
