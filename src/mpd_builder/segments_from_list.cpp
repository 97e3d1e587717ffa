// Segments of a SegmentList: single initialisation, bitstream switching and index records from
// its children, and one media record (and, where the MPD gives one, one index record) per
// SegmentURL, timed by @duration.
#include <string>

#include "dash_table/records.h"
#include "mpd_binding/errors.h"
#include "mpd_binding/mpd_elements.h"
#include "mpd_builder/segments.h"
#include "mpd_parser/segment_list.h"
#include "runtime/log.h"
#include "runtime/timescale.h"

namespace {

constexpr uint32_t kDone = 0;
constexpr uint32_t kFailed = 3;
constexpr char kFunction[] = "mpeg_dash_create_segment_url_from_list";

// The texts of one record, with the error line of a failed allocation.
struct RecordSource {
  std::string url;
  std::string range;
  const char* memory_error;
};

// The SegmentURL attributes of one media segment, read once. An attribute that is present makes
// its record even when empty: a media record without URL or range is the whole resource at the
// base URL.
struct SegmentUrl {
  std::string media;
  std::string media_range;
  std::string index;
  std::string index_range;
  bool has_media = false;
  bool has_index = false;
};

struct ListBuild {
  IZAV_DASH_REPRESENTATION_T& table;
  const MPDSchema::CSegmentListType_ex& list;
  zavdash::PeriodUnits period;
  bool duration_derived;
  zavdash::SegmentBudget& budget;
};

void copy_offsets(IZAV_DASH_REPRESENTATION_T& table, const MPDSchema::CSegmentListType_ex& list) {
  table.u8presentTmOffest = list.presentationTimeOffset_exists ? list.presentationTimeOffset_ex : 0;
  table.fgPresentTmOffset = list.presentationTimeOffset_exists ? 1 : 0;
  if (list.presentationTimeOffset_exists) {
    MPD_LOG_INFO_AS(kFunction,
                    "list -- presentationTimeOffset_exists table->u8presentTmOffest == %llu... \n",
                    static_cast<unsigned long long>(table.u8presentTmOffest));
  }
  table.u8TimeShift = 0;
  if (list.timeShiftBufferDepth_exists) {
    table.u8TimeShift = zavdash::seconds_to_timescale(list.timeShiftBufferDepth_ex, 1);
    MPD_LOG_INFO_AS(kFunction,
                    "list -- timeShiftBufferDepth_exists table->u8TimeShift == %llu... \n",
                    static_cast<unsigned long long>(table.u8TimeShift));
  }
}

// A record for `source` with its URL when it has one, its times, and its range when it has one.
bool append_record(zavdash::SegmentAppender& list, const RecordSource& source, uint64_t start,
                   uint64_t duration) {
  IZAV_DASH_SEGMENT_T* segment = list.append(source.url);
  if (segment == nullptr) {
    MPD_LOG_ERROR_AS(kFunction, "%s\n", source.memory_error);
    return false;
  }
  segment->u8StartTime = start;
  segment->u8Duration = duration;
  return source.range.empty() || zavdash::read_byte_range(source.range, *segment, kFunction);
}

// A record spanning the Period in the single-record list `slot`, only when the child gives a URL
// or a range.
bool add_single(ListBuild& build, IZAV_DASH_SEGMENT_T** slot, const RecordSource& source) {
  if (source.url.empty() && source.range.empty()) return true;
  zavdash::SegmentAppender list(slot);
  return append_record(list, source, build.period.start, build.period.duration);
}

std::string range_of(uint8_t exists, const std::string& range) {
  return exists ? range : std::string();
}

bool add_singles(ListBuild& build) {
  const MPDSchema::CSegmentListType_ex& list = build.list;
  IZAV_DASH_REPRESENTATION_T& table = build.table;
  if (list.Initialisation_exists &&
      !add_single(build, &table.ptInitUrl,
                  {list.Initialisation_ex,
                   range_of(list.Initialisation_byteRange_exists, list.Initialisation_byteRange_ex),
                   "no enough memory"})) {
    return false;
  }
  if (list.BitstreamSwitching_exists &&
      !add_single(
          build, &table.ptBitstreamSwitchingUrl,
          {list.BitstreamSwitching_ex,
           range_of(list.BitstreamSwitching_byteRange_exists, list.BitstreamSwitching_byteRange_ex),
           "not enough memory"})) {
    return false;
  }
  if (list.RepresentationIndex_exists &&
      !add_single(build, &table.ptIndexUrls,
                  {list.RepresentationIndex_ex,
                   range_of(list.RepresentationIndex_byteRange_exists,
                            list.RepresentationIndex_byteRange_ex),
                   "not enough momery"})) {
    return false;
  }
  table.ptCurIndexUrl = table.ptIndexUrls;
  return true;
}

SegmentUrl read_segment_url(const MPDSchema::CSegmentURLType& view) {
  return SegmentUrl{view.media().value_or_empty(),
                    view.mediaRange().value_or_empty(),
                    view.index().value_or_empty(),
                    view.indexRange().value_or_empty(),
                    view.media().exists() || view.mediaRange().exists(),
                    view.index().exists() || view.indexRange().exists()};
}

// The SegmentURLs that fall inside the Period: one per @duration step from its start, the one
// that starts at its end included.
uint64_t segments_in_period(const ListBuild& build, uint64_t segment_urls) {
  const uint64_t in_period = build.period.duration / build.list.duration_ex + 1;
  if (in_period >= segment_urls) return segment_urls;
  MPD_LOG_MAIN_AS(kFunction, "change segmentURL size to %llu... \n",
                  static_cast<unsigned long long>(in_period));
  return in_period;
}

// The records that the first `count` SegmentURLs make, a media and an index record each at
// most, and how many of those SegmentURLs fit in `allowance` records with all of theirs.
struct RecordCount {
  uint64_t records = 0;
  uint64_t fitting_urls = 0;
  uint64_t fitting_records = 0;
};

RecordCount count_records(const MPDSchema::CSegmentListType& view, uint64_t count,
                          uint64_t allowance) {
  RecordCount counted;
  const auto segment_urls = view.SegmentURL();
  auto element = segment_urls.begin();
  for (uint64_t i = 0; i < count; ++i, ++element) {
    const SegmentUrl url = read_segment_url(*element);
    counted.records += (url.has_media ? 1 : 0) + (url.has_index ? 1 : 0);
    if (counted.records > allowance) continue;
    counted.fitting_urls = i + 1;
    counted.fitting_records = counted.records;
  }
  return counted;
}

// Counts the media and index records of the SegmentURLs against the budget before any is made.
// Beyond it, a Period whose length was only derived from the update period keeps the SegmentURLs
// whose records fit; any other fails.
bool reserve_segment_urls(ListBuild& build, const MPDSchema::CSegmentListType& view,
                          uint64_t& count) {
  const uint64_t allowance = build.budget.remaining();
  const RecordCount counted = count_records(view, count, allowance);
  if (build.budget.take(counted.records)) return true;
  if (!build.duration_derived || counted.fitting_urls == 0) {
    MPD_LOG_ERROR_AS(kFunction, "segment records beyond the allowance of the build (%llu)\n",
                     static_cast<unsigned long long>(counted.records));
    return false;
  }
  count = counted.fitting_urls;
  build.budget.take(counted.fitting_records);
  MPD_LOG_MAIN_AS(kFunction, "segment list cut to %llu records\n",
                  static_cast<unsigned long long>(counted.fitting_records));
  return true;
}

// The last segment of a Period whose length is only derived keeps its full duration: the real
// end of a live Period is not known yet.
uint64_t segment_duration(const ListBuild& build, uint64_t i, uint64_t count, const char* kind) {
  const uint64_t d = build.list.duration_ex;
  if (i + 1 != count) return d;
  if (build.duration_derived) {
    MPD_LOG_MAIN_AS(kFunction, "Not change the last current_%s->u8Duration == %llu \n", kind,
                    static_cast<unsigned long long>(d));
    return d;
  }
  const uint64_t elapsed = i * d;
  const uint64_t remaining = build.period.duration > elapsed ? build.period.duration - elapsed : 0;
  MPD_LOG_MAIN_AS(kFunction, "change the last current_%s->u8Duration == %llu \n", kind,
                  static_cast<unsigned long long>(remaining));
  return remaining;
}

struct SegmentUrlLists {
  zavdash::SegmentAppender media;
  zavdash::SegmentAppender index;
  bool index_from_urls = false;
};

bool add_index_of_url(ListBuild& build, SegmentUrlLists& lists, const SegmentUrl& url,
                      uint64_t start, uint64_t i, uint64_t count) {
  if (!lists.index_from_urls && build.table.ptIndexUrls != nullptr) {
    MPD_LOG_ERROR_AS(kFunction, "current_index == NULL && table->ptIndexUrls != NULL ... \n");
    return false;
  }
  lists.index_from_urls = true;
  return append_record(lists.index, {url.index, url.index_range, "not enough memory"}, start,
                       segment_duration(build, i, count, "index"));
}

bool add_segment_urls(ListBuild& build, const MPDSchema::CSegmentListType& view, uint64_t count) {
  SegmentUrlLists lists{zavdash::SegmentAppender(&build.table.ptMediaUrls),
                        zavdash::SegmentAppender(&build.table.ptIndexUrls)};
  const auto segment_urls = view.SegmentURL();
  auto element = segment_urls.begin();
  for (uint64_t i = 0; i < count; ++i, ++element) {
    const SegmentUrl url = read_segment_url(*element);
    // A SegmentURL without media still takes its time, so the next media record starts later.
    const uint64_t start = zavdash::saturating_add(build.period.start, i * build.list.duration_ex);
    if (url.has_index && !add_index_of_url(build, lists, url, start, i, count)) return false;
    if (url.has_media &&
        !append_record(lists.media, {url.media, url.media_range, "no enough memory"}, start,
                       segment_duration(build, i, count, "media"))) {
      return false;
    }
  }
  return true;
}

bool add_whole_period_media(ListBuild& build) {
  if (!build.budget.take(1)) {
    MPD_LOG_ERROR_AS(kFunction, "segment records beyond the allowance of the build\n");
    return false;
  }
  zavdash::SegmentAppender media(&build.table.ptMediaUrls);
  return append_record(media, {std::string(), std::string(), "not enough memory"},
                       build.period.start, build.period.duration);
}

bool add_media(ListBuild& build, const MPDSchema::CSegmentListType& view) {
  const uint64_t segment_urls = view.SegmentURL().count();
  if (segment_urls == 0) return add_whole_period_media(build);
  if (!build.list.duration_exists) {
    MPD_LOG_ERROR_AS(kFunction, "list_ex->duration_exists not exist ... \n");
    return false;
  }
  if (build.list.duration_ex == 0) {
    MPD_LOG_ERROR_AS(kFunction, "segment list duration is 0\n");
    return false;
  }
  uint64_t count = segments_in_period(build, segment_urls);
  return reserve_segment_urls(build, view, count) && add_segment_urls(build, view, count);
}

// The single records, counted against the budget before they are made.
uint64_t singles_needed(const MPDSchema::CSegmentListType_ex& list) {
  const auto gives = [](uint8_t exists, const std::string& url, uint8_t range_exists,
                        const std::string& range) {
    return exists && (!url.empty() || (range_exists && !range.empty())) ? 1 : 0;
  };
  return gives(list.Initialisation_exists, list.Initialisation_ex,
               list.Initialisation_byteRange_exists, list.Initialisation_byteRange_ex) +
         gives(list.BitstreamSwitching_exists, list.BitstreamSwitching_ex,
               list.BitstreamSwitching_byteRange_exists, list.BitstreamSwitching_byteRange_ex) +
         gives(list.RepresentationIndex_exists, list.RepresentationIndex_ex,
               list.RepresentationIndex_byteRange_exists, list.RepresentationIndex_byteRange_ex);
}

bool build_list(ListBuild& build, const MPDSchema::CSegmentListType& view) {
  if (!build.budget.take(singles_needed(build.list))) {
    MPD_LOG_ERROR_AS(kFunction, "segment records beyond the allowance of the build\n");
    return false;
  }
  if (!add_singles(build)) return false;
  try {
    if (!add_media(build, view)) return false;
  } catch (const xmlbind::Exception& error) {
    MPD_LOG_ERROR_AS(kFunction, "error %s\n", error.what());
    return false;
  }
  build.table.ptCurMediaUrl = build.table.ptMediaUrls;
  build.table.ptCurIndexUrl = build.table.ptIndexUrls;
  if (build.table.ptMediaUrls == nullptr) {
    MPD_LOG_ERROR_AS(kFunction, "MPD PARSER error -- NULL == table->ptMediaUrls\n");
    return false;
  }
  return true;
}

}  // namespace

uint32_t mpeg_dash_create_segment_url_from_list(IZAV_DASH_REPRESENTATION_T* table,
                                                const MPDSchema::CSegmentListType_ex* list,
                                                const MPDSchema::CSegmentListType* list_view,
                                                uint32_t duration_derived, double period_start,
                                                double period_duration) {
  if (table == nullptr || list == nullptr || list_view == nullptr) {
    MPD_LOG_ERROR("invalid parameter\n");
    return kFailed;
  }
  if (list->timescale_exists) table->u4TimeScale = list->timescale_ex;
  if (table->u4TimeScale == 0) {
    MPD_LOG_ERROR("segment list timescale is 0\n");
    return kFailed;
  }
  copy_offsets(*table, *list);
  zavdash::SegmentBudget own_budget;
  ListBuild build{*table, *list,
                  zavdash::period_units(period_start, period_duration, table->u4TimeScale),
                  duration_derived != 0, zavdash::current_segment_budget(own_budget)};
  return build_list(build, *list_view) ? kDone : kFailed;
}
