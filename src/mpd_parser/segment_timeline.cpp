#include "mpd_parser/segment_timeline.h"

#include <stdexcept>

#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/operation_names.h"
#include "mpd_parser/parse_budget.h"
#include "mpd_parser/read_attribute.h"
#include "runtime/log.h"

namespace MPDSchema {

CSType_ex::CSType_ex(const CSType* view) : s_ptr(view) {
  if (view == nullptr) return;
  zavdash::read_attribute(view->t(), t, t_exists);
  zavdash::read_attribute(view->r(), r, r_exists);
  zavdash::read_attribute(view->d(), d, d_exists);
}

uint64_t CSType_ex::get_start_time_for_r(int64_t index) const {
  if (index < 0) throw std::out_of_range("negative repetition index");
  if (static_cast<uint64_t>(index) >= start_times.size()) {
    MPD_LOG_ERROR("Fail: r_index = %lld size = %lld\n", static_cast<long long>(index),
                  static_cast<long long>(start_times.size()));
    return 0;
  }
  return start_times[static_cast<size_t>(index)];
}

void CSegmentTimelineType_ex::set_segmenttimeline_ptr(const CSegmentTimelineType* view) {
  segmenttimeline_ptr = view;
  segmenttimeline_init(view);
}

void CSegmentTimelineType_ex::segmenttimeline_init(const CSegmentTimelineType* view) {
  segmenttimeline_ptr = view;
  s_list.clear();
  if (view == nullptr) {
    MPD_LOG_ERROR("segmenttime line no pointer \n");
    return;
  }
  const size_t count = view->S().count();
  if (count == 0) return;
  MPD_LOG_MAIN("segmenttimeline_ptr->S.count() is %d\n", static_cast<int>(count));
  // Each entry takes at least one start time, so more entries than the allowance has left could
  // only fail the expansion: refuse them before their room is reserved.
  zavdash::require_parse_start_times(count);
  s_list.reserve(count);
  for (CSType element : view->S()) {
    s_list.emplace_back(&element);
    // The view lives only for this call.
    s_list.back().s_ptr = nullptr;
  }
  set_s_t_value();
}

void CSegmentTimelineType_ex::set_s_t_value() {
  if (segmenttimeline_ptr == nullptr) {
    MPD_LOG_ERROR("no timeline pointer\n");
    return;
  }
  if (!segmenttimeline_ptr->S().exists() || s_list.empty()) return;
  zavdash::expand_start_times(s_list);
}

}  // namespace MPDSchema

namespace zavdash {

namespace {

using MPDSchema::CSType_ex;

// What the entries before the current one have reached.
struct RunningStart {
  uint64_t pre_t = 0;
  uint64_t pre_d = 0;
};

[[noreturn]] void refuse_entry(const char* error_text) {
  throw MPDSchema::all_exceptions(error_text);
}

constexpr char kNoDuration[] = "set_s_t_value error, d value begin\n";
constexpr char kStartOverflow[] = "set_s_t_value error, start time overflow\n";
constexpr char kEndlessRepeat[] = "set_s_t_value error, endless repeat\n";

unsigned index_text(size_t index) { return static_cast<unsigned>(index); }
unsigned long long ull(uint64_t value) { return static_cast<unsigned long long>(value); }

// t + count * d, refusing the entry when it does not fit in 64 bits.
uint64_t start_after(uint64_t t, uint64_t count, uint64_t d, size_t index) {
  uint64_t span = 0;
  uint64_t start = 0;
  if (__builtin_mul_overflow(count, d, &span) || __builtin_add_overflow(t, span, &start)) {
    MPD_LOG_ERROR_AS(kSetStartTimes, "start time of S[%u] beyond 64 bits\n", index_text(index));
    refuse_entry(kStartOverflow);
  }
  return start;
}

// An entry without @t starts where the one before it ended; the first one at 0.
void place_start(CSType_ex& entry, size_t index, const RunningStart& running) {
  if (entry.t_present()) {
    MPD_LOG_INFO_AS(kSetStartTimes, "t_present\n");
  } else {
    MPD_LOG_INFO_AS(kSetStartTimes, "no t_present\n");
    entry.set_t(index == 0 ? 0 : start_after(running.pre_t, 1, running.pre_d, index));
  }
  MPD_LOG_INFO_AS(kSetStartTimes, "pre_t[%u] = %llu, pre_d = %llu\n", index_text(index),
                  ull(running.pre_t), ull(running.pre_d));
}

// Appends t, t + d, ... for `count` start times, after taking them from the allowance.
void append_start_times(CSType_ex& entry, uint64_t count) {
  take_parse_start_times(count);
  entry.start_times.reserve(entry.start_times.size() + count);
  for (uint64_t k = 0; k < count; ++k)
    entry.start_times.push_back(entry.get_t() + k * entry.get_d());
}

// A repeat count of r: r + 1 start times in all.
void repeat_forward(CSType_ex& entry, int64_t r, size_t index, RunningStart& running) {
  const uint64_t repeats = static_cast<uint64_t>(r);
  running.pre_t = start_after(entry.get_t(), repeats, entry.get_d(), index);
  append_start_times(entry, repeats + 1);
}

// A negative repeat count before another entry: repeats while they start below `next_start`,
// which begins the following entry.
void repeat_until(CSType_ex& entry, uint64_t next_start, size_t index, RunningStart& running) {
  MPD_LOG_INFO_AS(kSetStartTimes, "next t[%u] = %llu\n", index_text(index), ull(next_start));
  const uint64_t t = entry.get_t();
  const uint64_t d = entry.get_d();
  if (next_start <= t) return append_start_times(entry, 1);
  if (d == 0) {
    MPD_LOG_ERROR_AS(kSetStartTimes, "S[%u] repeats without end: d is 0\n", index_text(index));
    refuse_entry(kEndlessRepeat);
  }
  const uint64_t repeats = (next_start - t - 1) / d;
  running.pre_t = t + repeats * d;
  append_start_times(entry, repeats + 1);
}

void expand_entry(std::vector<CSType_ex>& entries, size_t index, RunningStart& running) {
  CSType_ex& entry = entries[index];
  if (!entry.d_present()) {
    MPD_LOG_ERROR_AS(kSetStartTimes, "no d value begin it is impossible\n");
    refuse_entry(kNoDuration);
  }
  place_start(entry, index, running);
  running.pre_t = entry.get_t();
  running.pre_d = entry.get_d();
  MPD_LOG_INFO_AS(kSetStartTimes, "current[%u] t = %llu, d = %llu\n", index_text(index),
                  ull(entry.get_t()), ull(entry.get_d()));
  const int64_t r = entry.get_r();
  if (r != 0)
    MPD_LOG_INFO_AS(kSetStartTimes, "current[%u] repeat = %lld\n", index_text(index),
                    static_cast<long long>(r));
  if (r >= 0) return repeat_forward(entry, r, index, running);
  if (index + 1 < entries.size())
    return repeat_until(entry, entries[index + 1].get_t(), index, running);
  // Repeating up to the end of the Period is not expanded; the entry keeps its own start.
  MPD_LOG_ERROR_AS(kSetStartTimes,
                   "New feature(repeat is negative), wait for implementation ... \n");
  append_start_times(entry, 1);
}

}  // namespace

void expand_start_times(std::vector<MPDSchema::CSType_ex>& entries) {
  RunningStart running;
  for (size_t index = 0; index < entries.size(); ++index) expand_entry(entries, index, running);
}

}  // namespace zavdash
