// MPDParser::parser against a bare namespace-aware DOM parse of the same file, in the same run,
// and the parser's growth with the size of the MPD. Each iteration times both sides one after the
// other, so that both see the same machine state. The parser may take at most 1.3 times the bare
// parse on a day-long MPD, and four times the S elements, SegmentURLs or Periods may cost it at
// most five times as much.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include "day_long_mpd.h"
#include "figures.h"
#include "mpd_binding/xml_platform.h"
#include "mpd_parser/mpd_parser.h"
#include "runtime/paths.h"

namespace zavdash::bench {
namespace {

constexpr double kLimitAgainstBareParse = 1.3;
constexpr double kLimitForFourTimesTheSize = 5.0;

using Clock = std::chrono::steady_clock;

std::string write_mpd(const MpdShape& shape, const std::string& name) {
  const std::string path = rooted_path(kDownloadDirectory) + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << generate_mpd(shape);
  return path;
}

// The yardstick: a fresh DOM parser, namespaces on, no validation, as the binding loads.
bool bare_parse(const std::string& path) {
  xercesc::XercesDOMParser parser;
  parser.setDoNamespaces(true);
  parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
  parser.parse(path.c_str());
  xercesc::DOMDocument* const document = parser.adoptDocument();
  if (document == nullptr || parser.getErrorCount() != 0) return false;
  document->release();
  return true;
}

// An initialised parser instance for the benchmark's whole run.
class TimedParser {
 public:
  TimedParser() { parser_.init(); }
  ~TimedParser() { parser_.destory(); }
  TimedParser(const TimedParser&) = delete;
  TimedParser& operator=(const TimedParser&) = delete;

  // Seconds that one parse of `path` took; negative when it failed.
  double parse_seconds(std::string& path) {
    const Clock::time_point start = Clock::now();
    const uint32_t result = parser_.parser(path);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result == kParsed || result == kParsedWithoutContent ? seconds : -1.0;
  }

 private:
  MPDParser parser_;
};

double bare_parse_seconds(const std::string& path) {
  const Clock::time_point start = Clock::now();
  const bool parsed = bare_parse(path);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return parsed ? seconds : -1.0;
}

void BM_ParserAgainstBareParse(benchmark::State& state) {
  const xmlbind::PlatformHold platform;
  std::string path = write_mpd(MpdShape{}, "day_long.mpd");
  TimedParser parser;
  double parser_s = 0.0;
  double bare_s = 0.0;
  for (auto _ : state) {
    const double bare = bare_parse_seconds(path);
    const double parsed = parser.parse_seconds(path);
    if (bare < 0.0 || parsed < 0.0) return state.SkipWithError("a parse failed");
    state.SetIterationTime(parsed);
    bare_s += bare;
    parser_s += parsed;
  }
  report_figure(state, parser_s, bare_s, kLimitAgainstBareParse * bare_s, "1.3 x a bare DOM parse");
}

// The smaller of two shapes that differ fourfold in one count, and the larger.
struct Growth {
  MpdShape base;
  MpdShape four_times;
};

Growth growth_of(int64_t kind) {
  constexpr uint32_t kQuarterDay = 10'800;
  switch (kind) {
    case 0:  // S elements
      return {MpdShape{1, 8, kQuarterDay, 0}, MpdShape{1, 8, 4 * kQuarterDay, 0}};
    case 1:  // SegmentURLs
      return {MpdShape{1, 8, 0, kQuarterDay}, MpdShape{1, 8, 0, 4 * kQuarterDay}};
    default:  // Periods
      return {MpdShape{100, 8, 60, 0}, MpdShape{400, 8, 60, 0}};
  }
}

void BM_ParserGrowth(benchmark::State& state) {
  const Growth growth = growth_of(state.range(0));
  std::string base = write_mpd(growth.base, "base.mpd");
  std::string four_times = write_mpd(growth.four_times, "four_times.mpd");
  TimedParser parser;
  double base_s = 0.0;
  double four_times_s = 0.0;
  for (auto _ : state) {
    const double small = parser.parse_seconds(base);
    const double large = parser.parse_seconds(four_times);
    if (small < 0.0 || large < 0.0) return state.SkipWithError("a parse failed");
    state.SetIterationTime(large);
    base_s += small;
    four_times_s += large;
  }
  report_figure(state, four_times_s, base_s, kLimitForFourTimesTheSize * base_s,
                "5 x a quarter of the size");
}

BENCHMARK(BM_ParserAgainstBareParse)->Unit(benchmark::kMillisecond)->UseManualTime();
// 0: four times the S elements, 1: the SegmentURLs, 2: the Periods.
BENCHMARK(BM_ParserGrowth)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace zavdash::bench
