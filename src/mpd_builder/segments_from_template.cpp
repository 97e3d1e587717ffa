// Segments of a SegmentTemplate: the initialisation, bitstream switching and index records, and
// the media list, numbered from the template's SegmentTimeline or from its @duration.
#include <string>
#include <utility>
#include <vector>

#include "dash_table/records.h"
#include "mpd_binding/mpd_elements.h"
#include "mpd_builder/segments.h"
#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/representation.h"
#include "mpd_parser/segment_template.h"
#include "mpd_parser/url_template.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace {

constexpr uint32_t kDone = 0;
constexpr uint32_t kFailed = 3;
constexpr char kFunction[] = "mpeg_dash_create_segment_url_from_template";
constexpr int32_t kNoNumberPosition = -1;
constexpr int64_t kNoBandwidth = -1;
constexpr uint32_t kDefaultStartNumber = 1;
constexpr int kMostDecimalDigits = 20;  // of a 64-bit unsigned value

// The media URLs of one Representation. The @media template is read once into fixed texts, in
// which the representation id and the bandwidth are already expanded, and the $Number$ and $Time$
// fields between them; each URL is then put together from those pieces. The first URL is also
// expanded in full and compared: a template whose pieces do not give the same URL and number
// span is expanded in full for every segment. Numbers and times only grow along a list, so a
// width that the first URL confirms holds for every later one.
class MediaUrls {
 public:
  MediaUrls(const std::string& media, const std::string& representation_id, int64_t bandwidth)
      : media_(media), values_{representation_id, 0, bandwidth, 0, true} {
    compiled_ = compile();
  }

  // The URL for `number` and `time` with the span of its number; throws as the expansion does.
  const std::string& expand(int64_t number, uint64_t time, int32_t& first, int32_t& last) {
    if (compiled_ && checked_) return assemble(number, time, first, last);
    first = kNoNumberPosition;
    last = kNoNumberPosition;
    values_.number = number;
    values_.time = time;
    std::string full = zavdash::expand_url_template(media_, values_, first, last);
    if (compiled_) compiled_ = matches_pieces(full, number, time, first, last);
    checked_ = true;
    url_ = std::move(full);
    return url_;
  }

 private:
  enum class PieceKind { kText, kNumber, kTime };
  struct Piece {
    PieceKind kind;
    std::string text;  // the expanded fixed text
    int width;         // zero padding of a field
  };

  // Splits the template at its identifiers. False for anything but plain $Name$ and $Name%0Nd$
  // identifiers, which the full expansion then handles or refuses.
  bool compile() {
    std::string fixed;
    for (size_t at = 0; at < media_.size();) {
      const size_t open = media_.find('$', at);
      if (open == std::string::npos) {
        fixed.append(media_, at, std::string::npos);
        break;
      }
      const size_t close = media_.find('$', open + 1);
      if (close == std::string::npos || close == open + 1) return false;
      fixed.append(media_, at, open - at);
      const std::string token = media_.substr(open + 1, close - open - 1);
      at = close + 1;
      PieceKind kind = PieceKind::kText;
      int width = 0;
      if (!read_token(token, kind, width)) return false;
      if (kind == PieceKind::kText) {
        fixed.append(media_, open, close - open + 1);
        continue;
      }
      if (!add_text(fixed)) return false;
      pieces_.push_back(Piece{kind, std::string(), width});
    }
    return add_text(fixed);
  }

  static bool read_token(const std::string& token, PieceKind& kind, int& width) {
    static const struct {
      const char* word;
      PieceKind kind;
    } kWords[] = {{"Number", PieceKind::kNumber},
                  {"Time", PieceKind::kTime},
                  {"RepresentationID", PieceKind::kText},
                  {"Bandwidth", PieceKind::kText}};
    for (const auto& word : kWords) {
      const std::string name(word.word);
      if (token.compare(0, name.size(), name) != 0) continue;
      kind = word.kind;
      return token.size() == name.size() || read_width(token.substr(name.size()), width);
    }
    return false;
  }

  // A tag %0Nd with at most two digits of width.
  static bool read_width(const std::string& tag, int& width) {
    const bool shaped =
        tag.size() >= 4 && tag.size() <= 5 && tag[0] == '%' && tag[1] == '0' && tag.back() == 'd';
    if (!shaped) return false;
    width = 0;
    for (size_t at = 2; at + 1 < tag.size(); ++at) {
      if (tag[at] < '0' || tag[at] > '9') return false;
      width = width * 10 + (tag[at] - '0');
    }
    return true;
  }

  // Expands the fixed text gathered so far, once, into a piece of its own.
  bool add_text(std::string& fixed) {
    if (fixed.empty()) return true;
    try {
      int32_t unused_first = kNoNumberPosition;
      int32_t unused_last = kNoNumberPosition;
      const zavdash::TemplateValues values{values_.representation_id, -1, values_.bandwidth, 0,
                                           false};
      pieces_.push_back(
          Piece{PieceKind::kText,
                zavdash::expand_url_template(fixed, values, unused_first, unused_last), 0});
    } catch (const MPDSchema::all_exceptions&) {
      return false;
    }
    fixed.clear();
    return true;
  }

  const std::string& assemble(int64_t number, uint64_t time, int32_t& first, int32_t& last) {
    first = kNoNumberPosition;
    last = kNoNumberPosition;
    url_.clear();
    for (const Piece& piece : pieces_) {
      if (piece.kind == PieceKind::kText) {
        url_.append(piece.text);
        continue;
      }
      const uint64_t value =
          piece.kind == PieceKind::kNumber ? static_cast<uint64_t>(number) : time;
      const size_t at = url_.size();
      append_decimal(value, piece.width);
      if (piece.kind == PieceKind::kNumber) {
        first = static_cast<int32_t>(at);
        last = static_cast<int32_t>(url_.size()) - 1;
      }
    }
    return url_;
  }

  // Writes `value` in decimal, zero-padded to `width` digits, as the identifier's %0Nd tag asks;
  // the same digits as the full expansion, without a formatted print for every segment.
  void append_decimal(uint64_t value, int width) {
    char digits[kMostDecimalDigits];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    if (width > count) url_.append(static_cast<size_t>(width - count), '0');
    while (count > 0) url_.push_back(digits[--count]);
  }

  bool matches_pieces(const std::string& full, int64_t number, uint64_t time, int32_t first,
                      int32_t last) {
    int32_t piece_first = kNoNumberPosition;
    int32_t piece_last = kNoNumberPosition;
    const std::string& assembled = assemble(number, time, piece_first, piece_last);
    return assembled == full && piece_first == first && piece_last == last;
  }

  const std::string& media_;
  zavdash::TemplateValues values_;
  std::vector<Piece> pieces_;
  bool compiled_ = false;
  bool checked_ = false;
  std::string url_;
};

struct TemplateBuild {
  IZAV_DASH_REPRESENTATION_T& table;
  const MPDSchema::CSegmentTemplateType_ex& segment_template;
  const MPDSchema::CSegmentTemplateType& view;
  std::string representation_id;
  int64_t bandwidth;
  zavdash::PeriodUnits period;
  bool duration_derived;
  zavdash::SegmentBudget& budget;
};

void copy_offsets(IZAV_DASH_REPRESENTATION_T& table,
                  const MPDSchema::CSegmentTemplateType_ex& segment_template) {
  if (segment_template.timescale_exists) table.u4TimeScale = segment_template.timescale_ex;
  const bool has_offset = segment_template.presentationTimeOffset_exists != 0;
  table.u8presentTmOffest = has_offset ? segment_template.presentationTimeOffset_ex : 0;
  table.fgPresentTmOffset = has_offset ? 1 : 0;
  table.u8TimeShift =
      segment_template.timeShiftBufferDepth_exists
          ? zavdash::seconds_to_timescale(segment_template.timeShiftBufferDepth_ex, 1)
          : 0;
}

bool take_records(TemplateBuild& build, uint64_t count) {
  if (build.budget.take(count)) return true;
  MPD_LOG_ERROR_AS(kFunction, "segment records beyond the allowance of the build (%llu)\n",
                   static_cast<unsigned long long>(count));
  return false;
}

// A record spanning the Period with `url` (none when empty) in the single-record list `slot`.
IZAV_DASH_SEGMENT_T* add_period_record(TemplateBuild& build, IZAV_DASH_SEGMENT_T** slot,
                                       const std::string& url) {
  if (!take_records(build, 1)) return nullptr;
  IZAV_DASH_SEGMENT_T* segment = zavdash::SegmentAppender(slot).append(url);
  if (segment == nullptr) {
    MPD_LOG_ERROR_AS(kFunction, "not enough memory\n");
    return nullptr;
  }
  segment->u8StartTime = build.period.start;
  segment->u8Duration = build.period.duration;
  return segment;
}

// A record from a template attribute without number or time: initialisation, bitstream
// switching or index.
bool add_expanded(TemplateBuild& build, IZAV_DASH_SEGMENT_T** slot, const std::string& text,
                  const char* empty_error) {
  std::string url;
  if (!text.empty()) {
    int32_t unused_first = kNoNumberPosition;
    int32_t unused_last = kNoNumberPosition;
    const zavdash::TemplateValues values{build.representation_id, -1, build.bandwidth, 0, false};
    url = zavdash::expand_url_template(text, values, unused_first, unused_last);
  }
  if (url.empty()) {
    MPD_LOG_ERROR_AS(kFunction, "%s\n", empty_error);
    return false;
  }
  return add_period_record(build, slot, url) != nullptr;
}

bool add_initialisation(TemplateBuild& build) {
  const MPDSchema::CSegmentTemplateType_ex& segment_template = build.segment_template;
  if (segment_template.initialisation_exists) {
    return add_expanded(build, &build.table.ptInitUrl, segment_template.initialisation_ex,
                        "url is null");
  }
  if (!segment_template.Initialisation_exists) return true;
  const std::string& url = segment_template.Initialisation_ex;
  const std::string range = segment_template.Initialisation_byteRange_exists
                                ? segment_template.Initialisation_byteRange_ex
                                : std::string();
  if (url.empty() && range.empty()) {
    MPD_LOG_ERROR_AS(kFunction, "url is null\n");
    return false;
  }
  IZAV_DASH_SEGMENT_T* segment = add_period_record(build, &build.table.ptInitUrl, url);
  if (segment == nullptr) return false;
  // A range of one character cannot name bytes; it is ignored.
  return range.size() <= 1 || zavdash::read_byte_range(range, *segment, kFunction);
}

bool add_bitstream_switching(TemplateBuild& build) {
  if (!build.segment_template.bistreamswitch_exists) return true;
  return add_expanded(build, &build.table.ptBitstreamSwitchingUrl,
                      build.segment_template.bistreamswitch_ex, "URL is null");
}

bool add_index(TemplateBuild& build) {
  const MPDSchema::CSegmentTemplateType_ex& segment_template = build.segment_template;
  if (segment_template.index_exists) {
    return add_expanded(build, &build.table.ptIndexUrls, segment_template.index_ex, "URL is null");
  }
  if (!segment_template.RepresentationIndex_exists) return true;
  const std::string& url = segment_template.RepresentationIndex_ex;
  const std::string range = segment_template.RepresentationIndex_byteRange_exists
                                ? segment_template.RepresentationIndex_byteRange_ex
                                : std::string();
  if (url.empty() && range.empty()) return true;
  IZAV_DASH_SEGMENT_T* segment = add_period_record(build, &build.table.ptIndexUrls, url);
  if (segment == nullptr) return false;
  return range.empty() || zavdash::read_byte_range(range, *segment, kFunction);
}

// The media records, counted against the budget before any is made. Beyond it, a Period whose
// length was only derived from the update period keeps what fits; any other fails.
bool reserve_media(TemplateBuild& build, uint64_t& count) {
  if (build.budget.take(count)) return true;
  if (!build.duration_derived || build.budget.remaining() == 0) return take_records(build, count);
  count = build.budget.remaining();
  build.budget.take(count);
  MPD_LOG_MAIN_AS(kFunction, "segment list cut to %llu records\n",
                  static_cast<unsigned long long>(count));
  return true;
}

struct MediaTimes {
  uint64_t start;
  uint64_t duration;
};

// A media record with its URL, number span, start number and times; the start in milliseconds
// only for timeline numbering.
bool append_media(TemplateBuild& build, zavdash::SegmentAppender& media, const std::string& url,
                  int32_t first, int32_t last, const MediaTimes& times, bool timeline) {
  IZAV_DASH_SEGMENT_T* segment = media.append(url);
  if (segment == nullptr) {
    MPD_LOG_ERROR_AS(kFunction, "not enough memory\n");
    return false;
  }
  const uint32_t timescale = build.table.u4TimeScale;
  segment->u8StartTime = times.start;
  segment->u8Duration = times.duration;
  segment->u8StartTimeMs = timeline ? zavdash::timescale_to_ms(times.start, timescale) : 0;
  segment->u8DurationMs = zavdash::timescale_to_ms(times.duration, timescale);
  segment->i4NumberFirst = first;
  segment->i4NumberLast = last;
  segment->fgTimeline = timeline ? 1 : 0;
  segment->u4StartNumber = build.segment_template.startNumber_exists
                               ? build.segment_template.startNumber_ex
                               : kDefaultStartNumber;
  return true;
}

uint64_t start_number(const MPDSchema::CSegmentTemplateType_ex& segment_template) {
  return segment_template.startNumber_exists ? segment_template.startNumber_ex
                                             : kDefaultStartNumber;
}

uint64_t timeline_segments(const MPDSchema::CSegmentTimelineType_ex& timeline) {
  uint64_t count = 0;
  for (const MPDSchema::CSType_ex& entry : timeline.s_list) count += entry.start_times.size();
  return count;
}

// The place of a timeline segment on the Period's time line: its start there less the
// presentation time offset. A segment that ends at or before the offset has no place (false);
// one that straddles it is clipped to start at 0.
bool timeline_times(const TemplateBuild& build, uint64_t time, uint64_t duration,
                    MediaTimes& times) {
  const uint64_t begin = zavdash::saturating_add(build.period.start, time);
  const uint64_t end = zavdash::saturating_add(begin, duration);
  const uint64_t offset = build.table.fgPresentTmOffset ? build.table.u8presentTmOffest : 0;
  if (end <= offset && offset != 0) return false;
  times.start = begin > offset ? begin - offset : 0;
  times.duration = end - (begin > offset ? begin : offset);
  return true;
}

bool add_timeline_media(TemplateBuild& build) {
  const MPDSchema::CSegmentTimelineType_ex& timeline =
      build.segment_template.get_segment_timeline();
  uint64_t count = timeline_segments(timeline);
  if (!reserve_media(build, count)) return false;
  MediaUrls urls(build.segment_template.media_ex, build.representation_id, build.bandwidth);
  zavdash::SegmentAppender media(&build.table.ptMediaUrls);
  uint64_t number = start_number(build.segment_template);
  uint64_t made = 0;
  for (const MPDSchema::CSType_ex& entry : timeline.s_list) {
    for (uint64_t time : entry.start_times) {
      if (made++ == count) return true;
      MediaTimes times{};
      const uint64_t this_number = number++;
      // Segments that end before the offset are dropped; their numbers stay used.
      if (!timeline_times(build, time, entry.get_d(), times)) continue;
      int32_t first = kNoNumberPosition;
      int32_t last = kNoNumberPosition;
      const std::string& url = urls.expand(static_cast<int64_t>(this_number), time, first, last);
      if (url.empty()) continue;
      if (!append_media(build, media, url, first, last, times, true)) return false;
    }
  }
  return true;
}

bool add_duration_media(TemplateBuild& build) {
  const uint64_t d = build.segment_template.duration_ex;
  if (d == 0) {
    MPD_LOG_ERROR_AS(kFunction, "segment template duration is 0\n");
    return false;
  }
  const uint64_t length = build.period.duration;
  if (length == 0) return true;
  uint64_t count = length / d + (length % d != 0 ? 1 : 0);
  if (!reserve_media(build, count)) return false;
  MediaUrls urls(build.segment_template.media_ex, build.representation_id, build.bandwidth);
  zavdash::SegmentAppender media(&build.table.ptMediaUrls);
  const uint64_t number = start_number(build.segment_template);
  for (uint64_t k = 0; k < count; ++k) {
    const uint64_t offset = k * d;
    const uint64_t t = zavdash::saturating_add(build.period.start, offset);
    int32_t first = kNoNumberPosition;
    int32_t last = kNoNumberPosition;
    const std::string& url = urls.expand(static_cast<int64_t>(number + k), t, first, last);
    if (url.empty()) {
      MPD_LOG_ERROR_AS(kFunction, "url is null\n");
      return false;
    }
    MediaTimes times{t, d};
    if (offset + d > length) {
      times.duration = length - offset;
      MPD_LOG_MAIN_AS(kFunction, "change the last entry duration ... (new %llu)\n",
                      static_cast<unsigned long long>(times.duration));
    }
    if (!append_media(build, media, url, first, last, times, false)) return false;
  }
  return true;
}

// Numbered by the SegmentTimeline or the @duration of the level's own element, not by values
// inherited from other levels.
bool add_media(TemplateBuild& build) {
  if (!build.segment_template.media_exists) return true;
  const bool has_timeline = build.view.SegmentTimeline().exists();
  if (!has_timeline && !build.view.duration().exists()) return true;
  if (build.table.u4TimeScale == 0) {
    MPD_LOG_ERROR_AS(kFunction, "table->u4TimeScale is 0\n");
    return false;
  }
  return has_timeline ? add_timeline_media(build) : add_duration_media(build);
}

bool build_template(TemplateBuild& build) {
  try {
    if (!add_initialisation(build) || !add_bitstream_switching(build) || !add_index(build) ||
        !add_media(build)) {
      return false;
    }
  } catch (const MPDSchema::all_exceptions& error) {
    MPD_LOG_ERROR_AS(kFunction, "error %s\n", error.message.c_str());
    return false;
  }
  if (build.table.ptMediaUrls == nullptr) {
    MPD_LOG_ERROR_AS(kFunction, "MPD PARSER error -- NULL == table->ptMediaUrls\n");
    return false;
  }
  build.table.ptCurMediaUrl = build.table.ptMediaUrls;
  build.table.ptCurIndexUrl = build.table.ptIndexUrls;
  return true;
}

}  // namespace

uint32_t mpeg_dash_create_segment_url_from_template(
    IZAV_DASH_REPRESENTATION_T* table, const MPDSchema::CSegmentTemplateType_ex* segment_template,
    const MPDSchema::CSegmentTemplateType* template_view,
    const MPDSchema::CRepresentationType_ex* representation, double period_start,
    double period_duration, uint32_t duration_derived) {
  if (table == nullptr || segment_template == nullptr || template_view == nullptr ||
      representation == nullptr) {
    MPD_LOG_ERROR("Invalid Parameter\n");
    return kFailed;
  }
  copy_offsets(*table, *segment_template);
  zavdash::SegmentBudget own_budget;
  TemplateBuild build{*table,
                      *segment_template,
                      *template_view,
                      representation->id_exists ? representation->id_ex : std::string(),
                      representation->bandwidth_exists
                          ? static_cast<int64_t>(representation->bandwidth_ex)
                          : kNoBandwidth,
                      zavdash::period_units(period_start, period_duration, table->u4TimeScale),
                      duration_derived != 0,
                      zavdash::current_segment_budget(own_budget)};
  return build_template(build) ? kDone : kFailed;
}
