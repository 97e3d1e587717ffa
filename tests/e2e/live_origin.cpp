/*
 * Acts as a live DASH origin for tests: it computes the MPD, the clock resource and the segment
 * answers from its own clock at the moment of a request, and keeps a log by which playback can be
 * judged. The constructor fills a shared State and hands the server a handler that calls
 * State::answer. From there the MPD builder and the segment check both go through range_of, so
 * what a timeline lists and what a request can get agree. One mutex guards what changes after
 * construction. Tests steer the origin through the LiveOrigin methods and read the log, best after
 * the player has stopped.
 */
#include "e2e/live_origin.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "e2e/e2e_media.h"

namespace zavdash::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kOk = 200;
constexpr int kNotFound = 404;
constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerDay = 86400 * kMsPerSecond;
constexpr int kSourceSeconds = 4;
// Only stated in the MPD; nothing here measures or limits the real rate.
constexpr uint64_t kBandwidth = 500000;

// One-second segments of the test picture; the origin loops them whatever its segment duration.
const std::vector<std::string> kSourceOutput = {"-f",
                                                "dash",
                                                "-seg_duration",
                                                "1",
                                                "-use_template",
                                                "1",
                                                "-use_timeline",
                                                "0",
                                                "-init_seg_name",
                                                "init.m4s",
                                                "-media_seg_name",
                                                "chunk-$Number$.m4s",
                                                "manifest.mpd"};

// media[0] holds chunk-1, because the files count from 1 and the vector from 0.
struct SourceSegments {
  std::string init;
  std::vector<std::string> media;
};

// Built once, on the first call, and shared by later ones. If the lambda throws, the static stays
// uninitialised and the next call tries again.
const SourceSegments& source_segments() {
  static const SourceSegments segments = [] {
    const Media& media = make_media("live-source", kSourceSeconds, kSourceOutput);
    SourceSegments made;
    made.init = read_file(media.folder + "/init.m4s");
    // Reading stops at the first number without a file, so the chunks have to be numbered without
    // a gap.
    for (int number = 1; fs::exists(media.folder + "/chunk-" + std::to_string(number) + ".m4s");
         ++number) {
      made.media.push_back(read_file(media.folder + "/chunk-" + std::to_string(number) + ".m4s"));
    }
    if (made.init.empty() || made.media.empty()) throw std::runtime_error("no live source media");
    return made;
  }();
  return segments;
}

int64_t local_unix_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Rounds towards minus infinity, where plain division rounds towards zero: -1 by 7 gives 0, and 0
// * 7 > -1, so the result is -1. Times before 1970 thus land on the day before. `by` must be
// positive.
int64_t floor_div(int64_t value, int64_t by) {
  const int64_t quotient = value / by;
  return quotient * by > value ? quotient - 1 : quotient;
}

// Lies in 0 to by - 1 for negative values too: -1 by 7 gives 6.
int64_t floor_mod(int64_t value, int64_t by) { return value - floor_div(value, by) * by; }

struct CivilTime {
  int64_t year;
  int month, day, weekday, hour, minute, second, millisecond;
};

// The proleptic Gregorian date of a Unix time (days to civil date after Howard Hinnant).
CivilTime civil_of(int64_t unix_ms) {
  // Flooring keeps in_day in 0 to 86399999 even for a negative time, so the hour, minute and
  // second below need no sign handling.
  const int64_t days = floor_div(unix_ms, kMsPerDay);
  const int64_t in_day = unix_ms - days * kMsPerDay;
  // Counts days from 1 March of year 0, so that a leap day falls at the end of a counted year. Day
  // 0 gives 719468, which is era 4 with 135080 days left over.
  const int64_t shifted = days + 719468;
  const int64_t era = floor_div(shifted, 146097);
  const int64_t of_era = shifted - era * 146097;
  const int64_t year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
  // For day 0, year_of_era is 369 and this is 135080 - 134774 = 306, counted from 1 March.
  const int64_t day_of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;
  CivilTime civil{};
  // Continuing with day 306: shifted_month is 10, so the day is 306 - 306 + 1 = 1 and the month 10
  // - 9 = 1.
  civil.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  civil.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  // January and February belong to the counted year that began the March before, hence the extra
  // 1: 369 + 4 * 400 + 1 = 1970.
  civil.year = year_of_era + era * 400 + (civil.month <= 2 ? 1 : 0);
  civil.weekday = static_cast<int>(floor_mod(days + 4, 7));  // 1 January 1970 was a Thursday
  civil.hour = static_cast<int>(in_day / 3600000);
  civil.minute = static_cast<int>(in_day / 60000 % 60);
  civil.second = static_cast<int>(in_day / kMsPerSecond % 60);
  civil.millisecond = static_cast<int>(in_day % kMsPerSecond);
  return civil;
}

std::string iso_time(int64_t unix_ms) {
  const CivilTime civil = civil_of(unix_ms);
  char text[40];
  snprintf(text, sizeof(text), "%04" PRId64 "-%02d-%02dT%02d:%02d:%02d.%03dZ", civil.year,
           civil.month, civil.day, civil.hour, civil.minute, civil.second, civil.millisecond);
  return text;
}

std::string http_date(int64_t unix_ms) {
  // Fixed English names keep the header independent of the locale. The order starts at Sunday
  // because civil_of counts weekday 0 as Sunday.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const CivilTime civil = civil_of(unix_ms);
  char text[40];
  snprintf(text, sizeof(text), "%s, %02d %s %04" PRId64 " %02d:%02d:%02d GMT", kDays[civil.weekday],
           civil.day, kMonths[civil.month - 1], civil.year, civil.hour, civil.minute, civil.second);
  return text;
}

// Writes seconds with three decimals: 1500 ms becomes PT1.500S. The duration must not be negative,
// since the remainder would carry a sign of its own after the point.
std::string xs_duration(std::chrono::milliseconds duration) {
  char text[40];
  snprintf(text, sizeof(text), "PT%" PRId64 ".%03" PRId64 "S",
           static_cast<int64_t>(duration.count() / kMsPerSecond),
           static_cast<int64_t>(duration.count() % kMsPerSecond));
  return text;
}

// The apostrophe can stay as it is because the attributes here are written in double quotes.
std::string xml_escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Appends the lowest `bytes` bytes of the value, highest first: 500 in 4 bytes is 00 00 01 f4.
// Higher bits are dropped.
void put_be(std::string& out, uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
    out += static_cast<char>((value >> shift) & 0xff);
  }
}

// An emsg box of version 0 whose event starts with the segment.
std::string emsg_box(const LiveInbandEvent& event, uint32_t timescale) {
  std::string payload;
  put_be(payload, 0, 4);  // version and flags
  // Both strings end with a zero byte, which is how a reader finds where the next field starts.
  payload += event.scheme_id_uri + '\0' + event.value + '\0';
  put_be(payload, timescale, 4);
  // Version 0 counts this from the start of the segment that carries the box, so 0 places the
  // event exactly there.
  put_be(payload, 0, 4);  // presentation time delta
  put_be(payload, event.duration_ticks, 4);
  put_be(payload, event.id, 4);
  payload += event.message;
  std::string box;
  // The size covers the whole box, so 8 is added for the size field and the type that precede the
  // payload.
  put_be(box, payload.size() + 8, 4);
  box += "emsg";
  return box + payload;
}

// Returns nullptr for kNone, which makes mpd() leave the UTCTiming element out.
const char* utc_scheme(LiveUtcTiming timing) {
  switch (timing) {
    case LiveUtcTiming::kHttpIso:
      return "urn:mpeg:dash:utc:http-iso:2014";
    case LiveUtcTiming::kHttpXsdate:
      return "urn:mpeg:dash:utc:http-xsdate:2014";
    case LiveUtcTiming::kHttpHead:
      return "urn:mpeg:dash:utc:http-head:2014";
    case LiveUtcTiming::kNone:
      break;
  }
  return nullptr;
}

// What a segment path names: "p<period>/init.m4s", "p<period>/n<number>.m4s" or
// "p<period>/t<time>.m4s" under the prefix.
struct SegmentName {
  bool valid = false;
  int period = 0;
  bool init = false;
  char kind = 0;  // 'n' or 't'
  // The figure as written in the path, a segment number or a start time in ticks; index_of turns
  // it into an index.
  int64_t value = 0;
};

SegmentName parse_segment_name(const std::string& rest) {
  SegmentName name;
  int period = 0;
  char kind = 0;
  long long value = 0;
  int consumed = 0;
  // sscanf also returns 1 when the text after the number differs, so the return value alone proves
  // little. %n is reached only after a full match: for "p0/n12.m4s" consumed stays 0 here and the
  // second pattern gets its turn. Comparing it with the size also rejects trailing text.
  if (sscanf(rest.c_str(), "p%d/init.m4s%n", &period, &consumed) == 1 &&
      static_cast<size_t>(consumed) == rest.size()) {
    name = SegmentName{true, period, true, 0, 0};
  } else if (sscanf(rest.c_str(), "p%d/%c%lld.m4s%n", &period, &kind, &value, &consumed) == 3 &&
             static_cast<size_t>(consumed) == rest.size() && (kind == 'n' || kind == 't')) {
    name = SegmentName{true, period, false, kind, value};
  }
  return name;
}

}  // namespace

struct LiveOrigin::State {
  // The options, base URL and availability start are written by the constructor before the server
  // gets the handler and not changed afterwards, so they are read without the lock.
  LiveOptions options;
  std::string base_url;
  int64_t availability_start_unix_ms = 0;

  // Not recursive. answer, answer_segment and the public LiveOrigin methods that touch changing
  // state take it themselves; the other State methods that read or write such state, turn_static
  // among them, expect the caller to hold it.
  mutable std::mutex mutex;
  bool has_content = true;
  bool is_static = false;
  // The static_ fields mean something only while is_static is set; turn_static fills them
  // together.
  int static_last_period = 0;
  std::vector<int64_t> static_first_index;  // by period
  int64_t static_last_index = -1;           // of static_last_period
  // 0 means that the MPD is answered normally.
  int mpd_failure_status = 0;
  std::vector<LiveSegmentRequest> segment_log;
  std::vector<int64_t> mpd_log;

  // The origin's clock may be shifted from the machine's. Availability, the MPD and the logs use
  // this clock, so their times can be compared with one another.
  int64_t now_unix_ms() const { return local_unix_ms() + options.clock_offset.count(); }
  int period_count() const { return options.new_period_start ? 2 : 1; }
  // Widened to 64 bits for the products below. With an availability start in 1970 and half-second
  // segments an index is past three billion, beyond a signed 32-bit integer.
  int64_t ticks() const { return options.segment_ticks; }

  // Relative to the availability start. Period 1 may be asked for only when new_period_start is
  // set, as the optional is dereferenced.
  int64_t period_start_ms(int period) const {
    return period == 0 ? 0 : options.new_period_start->count();
  }
  // Media segments of `period`; -1 when it does not end.
  int64_t segment_count(int period) const {
    if (period + 1 >= period_count()) return -1;
    // A period start at 7000 ms gives 7000 * 30000 / (1000 * 14000) = 15 segments of 14000 ticks
    // at timescale 30000. The division is exact because the constructor refuses other starts.
    return period_start_ms(period + 1) * options.timescale / (kMsPerSecond * ticks());
  }
  // When segment `index` of `period` has been produced whole: its end, rounded up to the next ms.
  int64_t available_from(int period, int64_t index) const {
    // Index 0 of 14000 ticks at timescale 30000 ends at 466.67 ms and so counts as available from
    // 467. Rounding down would offer it before its end.
    const int64_t end_scaled = (index + 1) * ticks() * kMsPerSecond;
    const int64_t end_ms = (end_scaled + options.timescale - 1) / options.timescale;
    return availability_start_unix_ms + period_start_ms(period) + end_ms;
  }
  // The last millisecond at which the segment can still be had; oldest_at drops it only when now
  // is greater.
  int64_t available_until(int period, int64_t index) const {
    return available_from(period, index) + options.time_shift_buffer_depth.count();
  }
  bool exists(int period, int64_t index) const {
    const int64_t count = segment_count(period);
    // A count of -1 means an open-ended period, for which no upper limit applies.
    return period >= 0 && period < period_count() && index >= 0 && (count < 0 || index < count);
  }

  // The newest segment of `period` produced at `now`; -1 when none.
  int64_t newest_at(int period, int64_t now) const {
    const int64_t since_ms = now - availability_start_unix_ms - period_start_ms(period);
    if (since_ms <= 0) return -1;
    // A direct estimate, as counting up from 0 would take billions of steps for a 1970 start. The
    // loops then settle it against available_from, so both methods agree to the millisecond: with
    // 14000 ticks at 30000, 466 ms gives -1 and 467 ms gives 0.
    int64_t index = since_ms * options.timescale / (kMsPerSecond * ticks()) - 1;
    while (index >= 0 && available_from(period, index) > now) --index;
    while (available_from(period, index + 1) <= now) ++index;
    // A period that ends stops at its last segment however late it is.
    const int64_t count = segment_count(period);
    return count >= 0 ? std::min(index, count - 1) : index;
  }
  // The oldest segment of `period` still in the time-shift window at `now`.
  int64_t oldest_at(int period, int64_t now) const {
    const int64_t newest = newest_at(period, now);
    // Starts one segment before the estimated window edge and walks forward. With a depth of 20000
    // ms, half-second segments and newest 100 it starts at 100 - 40 - 1 = 59; at 50500 ms, segment
    // 59 (until 50000) is dropped and 60 (until 50500) is kept.
    int64_t index = std::max<int64_t>(0, newest -
                                             options.time_shift_buffer_depth.count() *
                                                 options.timescale / (kMsPerSecond * ticks()) -
                                             1);
    while (index <= newest && available_until(period, index) < now) ++index;
    // When nothing is produced or everything has left the window, this is newest + 1, which
    // range_of reports as an empty range.
    return index;
  }

  // Which segments of `period` an MPD of now lists and a request can get: [first, last].
  bool range_of(int period, int64_t now, int64_t& first, int64_t& last) const {
    if (!is_static) {
      first = oldest_at(period, now);
      last = newest_at(period, now);
    } else if (period <= static_last_period) {
      first = static_first_index[static_cast<size_t>(period)];
      last = period == static_last_period ? static_last_index : segment_count(period) - 1;
    } else {
      // Leaves first and last untouched, so callers preset them to 0 and -1, an empty range.
      return false;
    }
    return first <= last;
  }

  std::string media_path(int period) const {
    const bool by_time = options.addressing == LiveAddressing::kTimeWithTimeline;
    return "p" + std::to_string(period) + (by_time ? "/t$Time$.m4s" : "/n$Number$.m4s");
  }

  // A sliding timeline numbers its first segment with @startNumber.
  std::string segment_template(int period, int64_t now) const {
    // Stays 0 for @duration addressing, so startNumber is then start_number itself and does not
    // slide.
    int64_t first = 0;
    int64_t last = -1;
    const bool timeline = options.addressing != LiveAddressing::kNumberWithDuration;
    if (timeline) range_of(period, now, first, last);
    std::ostringstream text;
    text << "      <SegmentTemplate timescale=\"" << options.timescale << "\" initialization=\"p"
         << period << "/init.m4s\" media=\"" << media_path(period) << "\" startNumber=\""
         << options.start_number + static_cast<uint64_t>(first) << "\"";
    if (!timeline) {
      text << " duration=\"" << ticks() << "\"/>\n";
      return text.str();
    }
    // @t counts from the period's start. @r counts the repeats after the first segment, so five
    // segments are written as r="4".
    text << ">\n        <SegmentTimeline>\n          <S t=\"" << first * ticks() << "\" d=\""
         << ticks() << "\" r=\"" << last - first << "\"/>\n        </SegmentTimeline>\n"
         << "      </SegmentTemplate>\n";
    return text.str();
  }

  std::string event_stream(int period) const {
    // The stream's timescale is 1000, so the event times go out in milliseconds unchanged.
    if (period != 0 || options.mpd_events.empty()) return "";
    std::ostringstream text;
    for (const LiveMpdEvent& event : options.mpd_events) {
      text << "    <EventStream schemeIdUri=\"" << xml_escaped(event.scheme_id_uri) << "\" value=\""
           << xml_escaped(event.value) << "\" timescale=\"1000\">\n"
           << "      <Event presentationTime=\"" << event.presentation_time_ms << "\" duration=\""
           << event.duration_ms << "\" id=\"" << event.id << "\">" << xml_escaped(event.message)
           << "</Event>\n    </EventStream>\n";
    }
    return text.str();
  }

  std::string inband_streams(int period) const {
    if (period != 0) return "";
    // A set, so that several events with the same scheme and value declare their stream once. Only
    // period 0 declares streams, as media_bytes puts events only there.
    std::set<std::pair<std::string, std::string>> streams;
    for (const LiveInbandEvent& event : options.inband_events) {
      streams.emplace(event.scheme_id_uri, event.value);
    }
    std::ostringstream text;
    for (const auto& [scheme, value] : streams) {
      text << "      <InbandEventStream schemeIdUri=\"" << xml_escaped(scheme) << "\" value=\""
           << xml_escaped(value) << "\"/>\n";
    }
    return text.str();
  }

  // A period is listed from `new_period_notice` before its start (by @duration) or once it has a
  // segment (by timeline), for as long as a segment of it is in the window.
  bool listed(int period, int64_t now) const {
    if (is_static) return period <= static_last_period && range_has(period, now);
    const int64_t starts_at = availability_start_unix_ms + period_start_ms(period);
    // Period 0 is exempt from both start checks and is therefore listed even before its first
    // segment exists.
    if (period > 0 && now + options.new_period_notice.count() < starts_at) return false;
    const bool timeline = options.addressing != LiveAddressing::kNumberWithDuration;
    if (period > 0 && timeline && newest_at(period, now) < 0) return false;
    // An open-ended period never leaves the MPD this way; one that ends goes when its last segment
    // leaves the window.
    const int64_t count = segment_count(period);
    return count < 0 || available_until(period, count - 1) >= now;
  }
  bool range_has(int period, int64_t now) const {
    int64_t first = 0;
    int64_t last = -1;
    return range_of(period, now, first, last);
  }

  // The order of the elements matters: the MPD schema wants event streams before adaptation sets,
  // and inband streams before the template and the representations.
  std::string period_element(int period, int64_t now) const {
    std::ostringstream text;
    text << "  <Period id=\"p" << period << "\" start=\""
         << xs_duration(std::chrono::milliseconds(period_start_ms(period))) << "\">\n"
         << event_stream(period)
         << "    <AdaptationSet contentType=\"video\" mimeType=\"video/mp4\" "
            "segmentAlignment=\"true\" startWithSAP=\"1\">\n"
         << inband_streams(period) << segment_template(period, now)
         << "      <Representation id=\"v0\" bandwidth=\"" << kBandwidth
         << "\" codecs=\"avc1.42c00d\" width=\"320\" height=\"180\" frameRate=\"25\"/>\n"
         << "    </AdaptationSet>\n  </Period>\n";
    return text.str();
  }

  std::string mpd_attributes(int64_t now) const {
    std::ostringstream text;
    text << " availabilityStartTime=\"" << iso_time(availability_start_unix_ms) << "\""
         << " publishTime=\"" << iso_time(now) << "\""
         << " minBufferTime=\"" << xs_duration(options.min_buffer_time) << "\"";
    if (is_static) {
      // The end of the last segment counted from the availability start. Segment 9 of half a
      // second in a period that starts at 7000 ms gives 7000 + 5000, written PT12.000S.
      const int64_t end_ms =
          available_from(static_last_period, static_last_index) - availability_start_unix_ms;
      text << " type=\"static\" mediaPresentationDuration=\""
           << xs_duration(std::chrono::milliseconds(end_ms)) << "\"";
      return text.str();
    }
    text << " type=\"dynamic\" minimumUpdatePeriod=\"" << xs_duration(options.minimum_update_period)
         << "\"";
    if (options.announce_time_shift_buffer_depth) {
      text << " timeShiftBufferDepth=\"" << xs_duration(options.time_shift_buffer_depth) << "\"";
    }
    if (options.suggested_presentation_delay) {
      text << " suggestedPresentationDelay=\"" << xs_duration(*options.suggested_presentation_delay)
           << "\"";
    }
    return text.str();
  }

  // `now` is passed down to each part, so that the attributes, the list of periods and the
  // timelines describe the same instant.
  std::string mpd(int64_t now) const {
    std::ostringstream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
            "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\""
         << mpd_attributes(now) << ">\n";
    if (has_content) {
      for (int period = 0; period < period_count(); ++period) {
        if (listed(period, now)) text << period_element(period, now);
      }
    }
    // One address serves the three schemes, since the /time answer carries the clock both in its
    // body and in its Date header.
    if (const char* scheme = utc_scheme(options.utc_timing)) {
      text << "  <UTCTiming schemeIdUri=\"" << scheme << "\" value=\"" << base_url << "/time\"/>\n";
    }
    text << "</MPD>\n";
    return text.str();
  }

  // The index of a media name in its period; -1 when the name is no segment of it.
  int64_t index_of(const SegmentName& name) const {
    const bool by_time = options.addressing == LiveAddressing::kTimeWithTimeline;
    if (name.kind != (by_time ? 't' : 'n')) return -1;
    if (!by_time) return name.value - static_cast<int64_t>(options.start_number);
    // A time has to hit a segment start exactly: with 14000 ticks, 28000 is index 2 and 28001 is
    // no segment.
    return name.value % ticks() == 0 ? name.value / ticks() : -1;
  }

  std::string media_bytes(int period, int64_t index) const {
    const SourceSegments& source = source_segments();
    std::string bytes;
    for (const LiveInbandEvent& event : options.inband_events) {
      // Event boxes go in front of the media, ahead of the fragment they belong to.
      if (period == 0 && event.segment_index == index) bytes += emsg_box(event, options.timescale);
    }
    // The source repeats: with four source segments, index 5 gets media[1]. The bytes are sent
    // unaltered, so timestamps inside them do not advance with the index.
    return bytes + source.media[static_cast<size_t>(index) % source.media.size()];
  }

  test::ScriptedAnswer answer_segment(const test::LoggedRequest& request, const SegmentName& name) {
    LiveSegmentRequest logged;
    // Taken before waiting for the lock, so that a busy origin does not make a request look later
    // than it came.
    logged.at_unix_ms = now_unix_ms();
    logged.path = request.path;
    logged.period = name.period;
    logged.init = name.init;
    logged.status = kNotFound;
    test::ScriptedAnswer answer;
    answer.content_type = "video/mp4";
    // Held from the judgement to the log entry, so turn_static cannot change the range in between.
    const std::lock_guard<std::mutex> lock(mutex);
    if (name.init) {
      if (has_content && name.period < period_count()) {
        logged.status = kOk;
        answer.body = source_segments().init;
      }
    } else {
      logged.index = index_of(name);
      // judge_media needs an index that exists; a name that fits no segment keeps the 404 and is
      // still logged.
      if (exists(name.period, logged.index)) judge_media(logged);
      if (logged.status == kOk) answer.body = media_bytes(name.period, logged.index);
    }
    answer.status = logged.status;
    segment_log.push_back(logged);
    return answer;
  }

  void judge_media(LiveSegmentRequest& logged) const {
    logged.available_from_unix_ms = available_from(logged.period, logged.index);
    int64_t first = 0;
    int64_t last = -1;
    // The range is that of the logged arrival time, or the frozen one once static. At most one
    // flag is set if the range is not empty: above last is early, below first is late.
    range_of(logged.period, logged.at_unix_ms, first, last);
    logged.early = logged.index > last;
    logged.late = logged.index < first;
    if (!logged.early && !logged.late) logged.status = kOk;
  }

  test::ScriptedAnswer answer(const test::LoggedRequest& request) {
    // The path must start with the prefix; substr throws if it is shorter.
    const std::string rest = request.path.substr(options.prefix.size());
    test::ScriptedAnswer answer;
    answer.status = kNotFound;
    if (rest == "/manifest.mpd") {
      const std::lock_guard<std::mutex> lock(mutex);
      const int64_t now = now_unix_ms();
      // Logged before the failure check, so requests answered with an error count as MPD requests
      // too.
      mpd_log.push_back(now);
      if (mpd_failure_status != 0) {
        answer.status = mpd_failure_status;
      } else {
        answer = answer_of(mpd(now));
      }
    } else if (rest == "/time") {
      const int64_t now = now_unix_ms();
      answer = answer_of(iso_time(now), "text/plain");
      // Whole seconds only, where the body has milliseconds.
      answer.headers.emplace_back("Date", http_date(now));
    } else if (rest.size() > 1) {
      const SegmentName name = parse_segment_name(rest.substr(1));
      // Called without the lock, because answer_segment takes it; holding it here would deadlock.
      if (name.valid) answer = answer_segment(request, name);
    }
    return answer;
  }

  // The presentation ends with the newest segment of the newest period that has one; what is in
  // the window now stays available.
  void turn_static() {
    // A single instant for the last period, the first indices and the last index, so that they fit
    // together.
    const int64_t now = now_unix_ms();
    static_last_period = 0;
    // Goes from the newest period down and stops at the first that has a segment; period 0 is the
    // fallback.
    for (int period = period_count() - 1; period > 0 && static_last_period == 0; --period) {
      if (newest_at(period, now) >= 0) static_last_period = period;
    }
    static_first_index.clear();
    for (int period = 0; period < period_count(); ++period) {
      static_first_index.push_back(oldest_at(period, now));
    }
    // With nothing produced yet this is 0, not -1, so the static presentation still has one
    // segment and a duration above zero.
    static_last_index = std::max<int64_t>(0, newest_at(static_last_period, now));
    is_static = true;
  }
};

LiveOrigin::LiveOrigin(test::OriginServer& server, LiveOptions options)
    : state_(std::make_shared<State>()) {
  // Makes the source media before the server can call the handler, so a failure surfaces in the
  // constructor and no request has to wait for the encoding.
  source_segments();
  state_->options = std::move(options);
  const LiveOptions& set = state_->options;
  // Segments must fill period 0 without a remainder. At timescale 30000 with 14000 ticks, 7000 ms
  // leaves 0 and passes, while 8000 ms leaves 2000000 and throws.
  if (set.new_period_start &&
      set.new_period_start->count() * set.timescale % (kMsPerSecond * set.segment_ticks) != 0) {
    throw std::invalid_argument("the new period must start on a segment boundary");
  }
  state_->base_url = server.url(set.prefix);
  // A whole second, as a packager writes it.
  state_->availability_start_unix_ms = set.availability_start_unix_ms.value_or(
      floor_div(state_->now_unix_ms(), kMsPerSecond) * kMsPerSecond - 60 * kMsPerSecond);
  state_->has_content = !set.starts_empty;
  // The handler owns a share of the state, so it stays valid for requests that arrive after this
  // LiveOrigin is destroyed.
  std::shared_ptr<State> state = state_;
  server.serve_computed(
      set.prefix, [state](const test::LoggedRequest& request) { return state->answer(request); });
}

LiveOrigin::~LiveOrigin() = default;

std::string LiveOrigin::mpd_url() const { return state_->base_url + "/manifest.mpd"; }
std::string LiveOrigin::utc_timing_url() const { return state_->base_url + "/time"; }
int64_t LiveOrigin::now_unix_ms() const { return state_->now_unix_ms(); }
int64_t LiveOrigin::availability_start_unix_ms() const {
  return state_->availability_start_unix_ms;
}
double LiveOrigin::period_start_ms(int period) const {
  return static_cast<double>(state_->period_start_ms(period));
}
double LiveOrigin::segment_duration_ms() const {
  // Computed as a double to keep the fraction: 14000 ticks at 30000 are 466.67 ms.
  return static_cast<double>(state_->ticks()) * kMsPerSecond / state_->options.timescale;
}
int64_t LiveOrigin::newest_index(int period) const {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->newest_at(period, state_->now_unix_ms());
}

void LiveOrigin::add_content() {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  state_->has_content = true;
}
void LiveOrigin::turn_static() {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  state_->turn_static();
}
// Applies to MPD requests from now on, until it is called with 0.
void LiveOrigin::fail_mpd(int status) {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  state_->mpd_failure_status = status;
}
// Builds the same text as a request would get, but adds nothing to the MPD log.
std::string LiveOrigin::mpd_now() const {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->mpd(state_->now_unix_ms());
}

// Returns a copy made under the lock, so callers can walk it while the handler goes on logging.
std::vector<LiveSegmentRequest> LiveOrigin::segment_requests() const {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->segment_log;
}
std::vector<int64_t> LiveOrigin::mpd_request_times_unix_ms() const {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->mpd_log;
}

// In the order logged and with repeats kept, since sequence_faults looks for both. Refused
// requests are left out.
std::vector<int64_t> LiveOrigin::served_indices(int period) const {
  std::vector<int64_t> served;
  for (const LiveSegmentRequest& request : segment_requests()) {
    if (!request.init && request.period == period && request.status == kOk) {
      served.push_back(request.index);
    }
  }
  return served;
}

// Empty when nothing is wrong. Several snapshots of the log are taken along the way, so the
// verdict is consistent only once requests have stopped.
std::string LiveOrigin::sequence_faults() const {
  std::ostringstream faults;
  for (const LiveSegmentRequest& request : segment_requests()) {
    if (request.init) continue;
    if (request.early || request.late) {
      // The figure is negative for an early request: one at 400 ms for a segment available from
      // 467 ms reads -67.
      faults << request.path << " asked for " << (request.early ? "early" : "late") << " at "
             << request.at_unix_ms - request.available_from_unix_ms
             << " ms from its availability\n";
    }
  }
  for (int period = 0; period < state_->period_count(); ++period) {
    const std::vector<int64_t> served = served_indices(period);
    // Compares neighbours only, so playback may join at any segment. Served 4, 5, 5, 7 reports 5
    // again after 5, and 6 to 6 missed.
    for (size_t at = 1; at < served.size(); ++at) {
      if (served[at] <= served[at - 1]) {
        faults << "period " << period << ": segment " << served[at] << " again after "
               << served[at - 1] << "\n";
      } else if (served[at] > served[at - 1] + 1) {
        faults << "period " << period << ": segments " << served[at - 1] + 1 << " to "
               << served[at] - 1 << " missed\n";
      }
    }
  }
  // The change of period is judged only once period 1 has delivered a segment; before that, period
  // 0 may simply still be playing.
  if (state_->period_count() > 1 && !served_indices(1).empty()) {
    const std::vector<int64_t> first = served_indices(0);
    const int64_t last_of_first = state_->segment_count(0) - 1;
    // Nothing served from period 0 is no fault, as playback may have joined in period 1.
    if (!first.empty() && first.back() != last_of_first) {
      faults << "period 0 ended at segment " << first.back() << ", not " << last_of_first << "\n";
    }
    if (served_indices(1).front() != 0) {
      faults << "period 1 began at segment " << served_indices(1).front() << "\n";
    }
  }
  return faults.str();
}

}  // namespace zavdash::e2e
