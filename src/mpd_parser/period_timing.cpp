/*
 * Builds the Periods of an MPD in document order and completes the start and duration of each. For
 * every element, PeriodBuilding first makes and appends the model object, then fills in missing
 * times from the finished Period before it or, looking ahead, from the attributes of the elements
 * after it. A Period must therefore be fully resolved before the next one is begun. Contradictory
 * or insufficient timing ends the work with an exception, and the Periods appended until then stay
 * in the MPD object.
 */
#include "mpd_parser/period_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/model_budget.h"
#include "mpd_parser/mpd.h"
#include "mpd_parser/mpd_times.h"
#include "mpd_parser/operation_names.h"
#include "runtime/log.h"

namespace zavdash {

namespace {

using MPDSchema::all_exceptions;
using MPDSchema::CMPDtype_ex;
using MPDSchema::CPeriodType;
using MPDSchema::CPeriodType_ex;

// Equals the initial start_time and duration_time of CPeriodType_ex. It is assigned and never
// computed as a marker, which is why plain equality tests work; changing one value means changing
// the other.
constexpr double kNotSet = -1.0;

const char* flag_text(bool flag) { return flag ? "true" : "false"; }

// The whole part of a non-negative number of seconds, clamped to the 64-bit range.
uint64_t whole_seconds(double seconds) {
  // The negated comparison sends NaN to 0 as well, which "seconds <= 0.0" would let through.
  if (!(seconds > 0.0)) return 0;
  // The largest 64-bit value, 2^64 - 1, has no exact double and rounds up to 2^64. Values from
  // there on must be caught before the cast, which is undefined for them.
  constexpr double kTop = static_cast<double>(std::numeric_limits<uint64_t>::max());
  if (seconds >= kTop) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(seconds);
}

// @start and @duration of a Period element, plainly converted.
struct PlainTiming {
  // An empty optional means that the attribute is absent, which the look-ahead must tell apart
  // from a written zero.
  std::optional<double> start;
  std::optional<double> duration;
};

template <typename Attribute>
std::optional<double> plain_seconds(const Attribute& attribute) {
  if (!attribute.exists()) return std::nullopt;
  xmlbind::Duration duration = attribute.value();
  return xmlbind::MPD_Times::get_duration_seconds(&duration);
}

// An index stands for the same Period in views_, plain_ and mpd_.periods. This holds only when
// mpd_.periods is empty at the start of run, and the size check at the end of run relies on it
// too. An object serves for one run.
class PeriodBuilding {
 public:
  PeriodBuilding(CMPDtype_ex& mpd, bool total_from_update_period);
  void run();

 private:
  void build(size_t i);
  void refuse_static_segment_base_depth(size_t i) const;
  static void refuse_set_segment_base_depth(size_t i, size_t j,
                                            const MPDSchema::CAdaptationSetType_ex& set);
  bool resolve(size_t i);
  void start_after_previous(size_t i);
  void start_before_duration(size_t i);
  void duration_after_start(size_t i);
  void check_join(size_t i) const;
  void derive_start(size_t i, const char* refusal);
  double derive_duration(size_t i);
  double last_of_several_duration(size_t i) const;
  double rest_of_presentation(size_t i) const;
  double duration_from_following(size_t i);
  double duration_before_later_start(size_t i, double sum);
  const PlainTiming& plain(size_t i);
  double previous_end() const;
  [[noreturn]] void refuse_without_total(const char* text, size_t index) const;

  CMPDtype_ex& mpd_;
  const bool total_from_update_period_;
  // Selects how an open-ended last Period gets its duration. The building and the static checks go
  // by mpd_.dynamic instead.
  const bool type_dynamic_;
  std::vector<CPeriodType> views_;
  // Sized once in the constructor and filled by plain(), so the references that plain() returns
  // stay valid while other entries are read.
  std::vector<std::optional<PlainTiming>> plain_;
  std::optional<xmlbind::DateTime> availability_start_;
  // The resolved times of the Period before the current one, set anew on every turn of run; both
  // are kNotSet for the first Period.
  double previous_start_ = kNotSet;
  double previous_duration_ = kNotSet;
};

PeriodBuilding::PeriodBuilding(CMPDtype_ex& mpd, bool total_from_update_period)
    : mpd_(mpd),
      total_from_update_period_(total_from_update_period),
      type_dynamic_(mpd.is_type_dynamic()) {
  const auto periods = mpd.mpd_view->Period();
  const size_t count = periods.count();
  // Refused before any view is copied or room is reserved.
  if (count > kMaxPeriodsPerMpd) {
    MPD_LOG_ERROR_AS(kMpdInit, "MPD has %zu Periods, more than %zu\n", count, kMaxPeriodsPerMpd);
    throw all_exceptions("too many Periods in an MPD\n");
  }
  views_.reserve(count);
  for (const CPeriodType view : periods) views_.push_back(view);
  plain_.resize(views_.size());
  if (mpd.mpd_view->availabilityStartTime().exists())
    availability_start_ = mpd.mpd_view->availabilityStartTime().value();
  // Room for all Periods at once, so that the push_back in build does not move the finished ones.
  mpd.periods.reserve(mpd.periods.size() + views_.size());
}

// A Period that has neither start nor duration is resolved in two turns: its start first, then
// its duration as for a Period with only a start.
void PeriodBuilding::run() {
  const size_t count = views_.size();
  MPD_LOG_INFO_AS(kMpdInit, "the period count == %u ... \n", static_cast<unsigned>(count));
  bool reexamine = false;
  // The index advances only at the end of the body, so that a Period can be taken a second time.
  for (size_t i = 0; i < count;) {
    MPD_LOG_INFO_AS(kMpdInit, "the period [%d] ... \n", static_cast<int>(i));
    previous_start_ = i == 0 ? kNotSet : mpd_.periods[i - 1].get_start_time();
    previous_duration_ = i == 0 ? kNotSet : mpd_.periods[i - 1].get_duration_time();
    MPD_LOG_MAIN_AS(kMpdInit, "the previous period start_time = %lf, duration = %lf\n",
                    previous_start_, previous_duration_);
    // The second turn must not build again, or the Period would be appended twice and all later
    // indexes would be off by one.
    if (!reexamine) build(i);
    // A Period gets at most two turns: the first marks its start as present, so the second goes to
    // duration_after_start, which ends in true or a throw.
    reexamine = !resolve(i);
    if (reexamine) continue;
    MPD_LOG_MAIN_AS(kMpdInit, "the current period[%u] start_time = %lf, duration = %lf\n",
                    static_cast<unsigned>(i), mpd_.periods[i].get_start_time(),
                    mpd_.periods[i].get_duration_time());
    ++i;
  }
  if (mpd_.periods.size() != count) {
    MPD_LOG_ERROR_AS(kMpdInit, "vector number error\n");
    throw all_exceptions(
        "period_prepare this start time does not equal to previow start+duration\n");
  }
}

void PeriodBuilding::build(size_t i) {
  take_model_object("Period", kMpdInit);
  CPeriodType_ex period;
  // The profile, the dynamic flag and the availability start go in before period_init, which reads
  // them to filter AdaptationSets and to convert @start.
  period.cust_profile_type = mpd_.cust_profile_type;
  period.mpd_dynamic = mpd_.dynamic == CMPDtype_ex::MPD_DYNAMIC ? 1 : 0;
  if (availability_start_) period.set_mpd_avail_start_time(&*availability_start_);
  period.period_init(&views_[i]);
  // Has to follow period_init, which fills the Period level and the AdaptationSets that the merge
  // works on.
  period.merge_segment_info();
  // The address points into views_, which ends with this PeriodBuilding, while the Period lives on
  // in the MPD object.
  period.period_ptr = nullptr;
  mpd_.periods.push_back(std::move(period));
  // Reads the Period back from mpd_.periods, hence after the push_back. It also follows the merge,
  // so the lower levels are judged in their merged state.
  refuse_static_segment_base_depth(i);
}

bool asks_time_shift_depth(uint32_t segment_info, const MPDSchema::CSegmentBaseType_ex& base) {
  // The depth counts only where SegmentBase is the level's chosen kind of segment information.
  return segment_info == dash_enum::SEGMENT_INFO_BASE && base.timeShiftBufferDepth_exists != 0;
}

// A static presentation has no time-shift buffer; a SegmentBase that asks for one is an error.
void PeriodBuilding::refuse_static_segment_base_depth(size_t i) const {
  if (mpd_.dynamic != CMPDtype_ex::MPD_STATIC) return;
  const CPeriodType_ex& period = mpd_.periods[i];
  if (asks_time_shift_depth(period.segment_info, period.segment_base)) {
    MPD_LOG_ERROR_AS(kMpdInit,
                     "static case, period[%d] segmentBase and timeshiftDepth all exist!!!\n",
                     static_cast<int>(i));
    // The number in the text names the level at fault: -1 the Period, -2 an AdaptationSet, -3 a
    // Representation.
    throw all_exceptions("MPD format is error -- <-1> --\n");
  }
  for (size_t j = 0; j < period.adaptation_sets.size(); ++j)
    refuse_set_segment_base_depth(i, j, period.adaptation_sets[j]);
}

void PeriodBuilding::refuse_set_segment_base_depth(size_t i, size_t j,
                                                   const MPDSchema::CAdaptationSetType_ex& set) {
  const int p = static_cast<int>(i);
  const int a = static_cast<int>(j);
  if (asks_time_shift_depth(set.segment_info, set.segment_base)) {
    MPD_LOG_ERROR_AS(kMpdInit,
                     "static case, period[%d]-adaptationSet[%d] segmentBase and timeshiftDepth all "
                     "exist!!!\n",
                     p, a);
    throw all_exceptions("MPD format is error -- <-2> --\n");
  }
  for (size_t k = 0; k < set.representations.size(); ++k) {
    const MPDSchema::CRepresentationType_ex& representation = set.representations[k];
    if (!asks_time_shift_depth(representation.segment_info, representation.segment_base)) continue;
    MPD_LOG_ERROR_AS(kMpdInit,
                     "static case, period[%d]-adaptationSet[%d]-representation[%d] segmentBase and "
                     "timeshiftDepth all exist!!!\n",
                     p, a, static_cast<int>(k));
    throw all_exceptions("MPD format is error -- <-3> --\n");
  }
}

// False when the Period has to be examined again: one without start and duration gets its start
// on the first turn and its duration on the second.
bool PeriodBuilding::resolve(size_t i) {
  CPeriodType_ex& period = mpd_.periods[i];
  // A linked Period is placed directly after the one before it, whatever its own @start says: with
  // a previous Period of 0 to 60 seconds, a written start of 100 becomes 60. If it also has a
  // duration, check_join then finds a gap of zero.
  if (period.xlink_present != 0) {
    period.set_start_present();
    period.start_time = i == 0 ? 0.0 : previous_end();
  }
  // The order of the tests matters: once both-present and duration-only are excluded, a missing
  // start means that both are missing, and the last branch has a start but no duration.
  if (period.start_present() && period.duration_present()) {
    check_join(i);
  } else if (period.duration_present()) {
    start_after_previous(i);
  } else if (!period.start_present()) {
    start_before_duration(i);
    return false;
  } else {
    duration_after_start(i);
  }
  return true;
}

void PeriodBuilding::start_after_previous(size_t i) {
  MPD_LOG_INFO_AS(kMpdInit, "the period only duration exist ... \n");
  // With a previous start of 20 and duration of 40, this Period starts at 60.
  derive_start(i, "MPD format is error -- <2> --\n");
  const CPeriodType_ex& period = mpd_.periods[i];
  MPD_LOG_MAIN_AS(kMpdInit, "period[%d] set start time(%lf) [present_flag == %s]... \n",
                  static_cast<int>(i), period.start_time, flag_text(period.start_present()));
}

void PeriodBuilding::start_before_duration(size_t i) {
  MPD_LOG_INFO_AS(kMpdInit, "the period start&duration not exist ... \n");
  derive_start(i, "MPD format is error -- <8> --\n");
  const CPeriodType_ex& period = mpd_.periods[i];
  MPD_LOG_INFO_AS(kMpdInit, "period[%d] set start time(%lf) [present_flag == %s]... \n",
                  static_cast<int>(i), period.start_time, flag_text(period.start_present()));
  MPD_LOG_MAIN_AS(kMpdInit,
                  "period[%d] can not calculate start or duration, we should rollback to calculate "
                  "again... \n",
                  static_cast<int>(i));
}

void PeriodBuilding::duration_after_start(size_t i) {
  MPD_LOG_INFO_AS(kMpdInit, "the period only start exist ... \n");
  CPeriodType_ex& period = mpd_.periods[i];
  // derive_duration reads the Period's start, so the start must be known here, either from the
  // element or from the first turn.
  period.duration_time = derive_duration(i);
  period.set_duration_present();
  MPD_LOG_INFO_AS(kMpdInit, "period[%d] set duration time(%lf) [present_flag == %s]... \n",
                  static_cast<int>(i), period.duration_time, flag_text(period.duration_present()));
}

double PeriodBuilding::previous_end() const { return previous_start_ + previous_duration_; }

// Starts and durations are written in decimal and held in binary, so that a Period that starts
// exactly where the one before ends may differ from that sum in its last bits.
void PeriodBuilding::check_join(size_t i) const {
  MPD_LOG_MAIN_AS(kMpdInit, "the period start & duration exist ... \n");
  // The first Period has nothing to join, so its written start is taken as it is.
  if (i == 0) return;
  // An exact comparison would refuse valid input: 0.1 + 0.2 gives 0.30000000000000004, not 0.3.
  // The absolute value treats a hole and an overlap alike.
  const double gap = std::fabs(previous_end() - mpd_.periods[i].get_start_time());
  if (gap < kPeriodJoinToleranceSeconds) return;
  MPD_LOG_ERROR_AS(kMpdInit, "period[%d] start time != previow start+duration\n",
                   static_cast<int>(i));
  throw all_exceptions("MPD format is error -- <1> --\n");
}

// The caller's text tells the cases apart: <2> for a Period with only a duration, <8> for one with
// neither time.
void PeriodBuilding::derive_start(size_t i, const char* refusal) {
  CPeriodType_ex& period = mpd_.periods[i];
  if (i == 0) {
    // Without a start of its own, the first Period begins the presentation.
    period.start_time = 0.0;
  } else if (previous_start_ == kNotSet || previous_duration_ == kNotSet) {
    MPD_LOG_ERROR_AS(kMpdInit,
                     "period[%d] no pre duration or pre start to caculate this start time\n",
                     static_cast<int>(i));
    throw all_exceptions(refusal);
  } else {
    period.start_time = previous_end();
  }
  period.set_start_present();
}

double PeriodBuilding::derive_duration(size_t i) {
  const size_t count = views_.size();
  if (count == 1) {
    // A single Period has no neighbour to bound it, so the total time is indispensable.
    if (mpd_.mpd_total_time == kNotSet) refuse_without_total("MPD format is error -- <3> --\n", i);
    // In a dynamic MPD the single Period gets the whole total time, without its start being
    // subtracted. With a total of 100 and a start of 40 it lasts 100 seconds, where a static one
    // lasts 60.
    if (type_dynamic_) {
      if (total_from_update_period_) mpd_.periods[i].duration_from_total = 1;
      return mpd_.mpd_total_time;
    }
    return rest_of_presentation(i);
  }
  if (i == count - 1) return last_of_several_duration(i);
  return duration_from_following(i);
}

void PeriodBuilding::refuse_without_total(const char* text, size_t index) const {
  MPD_LOG_ERROR_AS(kMpdInit,
                   "the last period[%d] no duration and mediaPresentationDuration Error\n",
                   static_cast<int>(index));
  throw all_exceptions(text);
}

// A static presentation ends at its total time, so an open-ended Period runs from its start to
// there; one that starts at or after the end has no media.
double PeriodBuilding::rest_of_presentation(size_t i) const {
  // With a total of 100, a start of 40 leaves 60 seconds, and a start of 120 gives 0 instead of
  // -20.
  return std::max(0.0, mpd_.mpd_total_time - mpd_.periods[i].get_start_time());
}

// A live presentation's last Period lasts beyond its total time by the average whole-second
// length of the Periods before it.
double PeriodBuilding::last_of_several_duration(size_t i) const {
  if (mpd_.mpd_total_time == kNotSet) refuse_without_total("MPD format is error -- <3>' --\n", i);
  if (!type_dynamic_) return rest_of_presentation(i);
  uint64_t sum = 0;
  // Testing before decrementing visits i - 1 down to 0 without wrapping the unsigned index.
  // Fractions are cut at each step: for durations of 10.6 and 20.7 the sum goes 20, then 30, the
  // average is 15, and a total time of 100 gives 115.
  for (size_t k = i; k-- > 0;)
    sum = whole_seconds(static_cast<double>(sum) + mpd_.periods[k].get_duration_time());
  const uint64_t earlier_periods = i;  // at least one, as this is the last of several
  const uint64_t average_s = earlier_periods != 0 ? sum / earlier_periods : 0;
  const double duration = static_cast<double>(average_s) + mpd_.mpd_total_time;
  MPD_LOG_MAIN_AS(kMpdInit, "The last period fake duration is (%f)\n", duration);
  return duration;
}

// The Period lasts until the next element that gives a start, or until the total time, less the
// durations of the Periods in between.
double PeriodBuilding::duration_from_following(size_t i) {
  const double start = mpd_.periods[i].get_start_time();
  // Later Periods are not in mpd_.periods yet, so their times have to come from the elements.
  const PlainTiming& next = plain(i + 1);
  if (next.start) {
    MPD_LOG_MAIN_AS(kMpdInit, "next period[%d]start_time = %lf\n", static_cast<int>(i + 1),
                    *next.start);
    return *next.start - start;
  }
  // With neither time on the next element, nothing marks where the current Period ends.
  if (!next.duration) {
    MPD_LOG_ERROR_AS(kMpdInit, "period[%d] the next period no duration and start Error\n",
                     static_cast<int>(i));
    throw all_exceptions("MPD format is error -- <4> --\n");
  }
  MPD_LOG_MAIN_AS(kMpdInit, "next period[%d]duration_time = %lf\n", static_cast<int>(i + 1),
                  *next.duration);
  // From here on the next Period has only a duration. If it is not the last one, the search for a
  // fixed point goes on behind it.
  if (i + 2 < views_.size()) return duration_before_later_start(i, *next.duration);
  if (mpd_.mpd_total_time == kNotSet) {
    MPD_LOG_ERROR_AS(kMpdInit, "the last period[%d] no mediaPresentationDuration Error\n",
                     static_cast<int>(i + 1));
    throw all_exceptions("MPD format is error -- <5> --\n");
  }
  // With a total of 100, a next duration of 30 and a start of 20, this Period lasts 50 seconds.
  return mpd_.mpd_total_time - *next.duration - start;
}

// sum comes in holding the duration of Period i + 1, so the loop begins at i + 2.
double PeriodBuilding::duration_before_later_start(size_t i, double sum) {
  const double start = mpd_.periods[i].get_start_time();
  // Counts the later Periods whose durations are in sum; used for the error log only.
  int summed = 1;
  for (size_t j = i + 2; j < views_.size(); ++j) {
    MPD_LOG_INFO_AS(kMpdInit, "sum_duration (%lf)\n", sum);
    const PlainTiming& later = plain(j);
    if (later.start) {
      MPD_LOG_MAIN_AS(kMpdInit, "next2period[%d]start_time = %lf\n", static_cast<int>(j),
                      *later.start);
      // For a start of 10, durations of 20 and 30 in between and a later start of 100, this gives
      // (100 - 50) - 10 = 40 seconds.
      return (*later.start - sum) - start;
    }
    if (!later.duration) {
      MPD_LOG_ERROR_AS(kMpdInit, "period[%d] the next-next period no duration and start Error\n",
                       static_cast<int>(i));
      throw all_exceptions("MPD format is error -- <6> --\n");
    }
    MPD_LOG_MAIN_AS(kMpdInit, "next2period[%d]duration_time = %lf\n", static_cast<int>(j),
                    *later.duration);
    sum += *later.duration;
    ++summed;
  }
  // Reached only when every later Period has a duration and no start, so the total time is the one
  // end point left.
  if (mpd_.mpd_total_time == kNotSet) {
    MPD_LOG_ERROR_AS(kMpdInit, "period[%d] the left period no duration Error[count == %d]\n",
                     static_cast<int>(i), summed);
    throw all_exceptions("MPD format is error -- <7> --\n");
  }
  return mpd_.mpd_total_time - sum - start;
}

// Read once, when the look-ahead first needs it.
const PlainTiming& PeriodBuilding::plain(size_t i) {
  if (!plain_[i]) {
    const CPeriodType& view = views_[i];
    // Stored even if both attributes are absent: the outer optional means "already read", the
    // inner ones "present".
    plain_[i] = PlainTiming{plain_seconds(view.start()), plain_seconds(view.duration())};
  }
  return *plain_[i];
}

}  // namespace

// The MPD object must already hold its view, total time, dynamic state and customer profile, as
// the building reads them all. total_from_update_period only marks the duration of a single
// open-ended dynamic Period and changes no time.
void build_periods(CMPDtype_ex& mpd, bool total_from_update_period) {
  PeriodBuilding building(mpd, total_from_update_period);
  building.run();
}

}  // namespace zavdash
