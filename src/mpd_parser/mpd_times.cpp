/*
 * Turns broken-down dates and durations into seconds by integer day counts. Every date goes
 * through days_from_civil, and local_seconds then adds the time of day and takes off the zone;
 * get_daytime_seconds does its own sum and leaves the zone out. A duration with a start is
 * measured by computing both ends on the same scale and subtracting, so end_seconds relies on
 * getSeconds having accepted the start first. Failures inside travel as kInvalid or an empty
 * optional and leave get_duration_seconds_for_start as 0.0. Nothing is kept between calls.
 */
#include "mpd_parser/mpd_times.h"

#include <cmath>
#include <limits>
#include <optional>

#include "runtime/log.h"

namespace xmlbind {
namespace {

constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerDay = 86400;
// The fixed lengths that stand for a year and a month when no start date is known.
constexpr std::int64_t kSecondsPerAverageYear = 31556908;
// Twelve of these make 31556868, 40 less than the average year, so years and months must each be
// multiplied by their own constant.
constexpr std::int64_t kSecondsPerAverageMonth = 2629739;
// What a duration with years or months is worth where no calendar is used.
constexpr double kYearMonthDurationSeconds = 172800.0;
constexpr int kEpochYear = 1970;
constexpr double kLastValidSecond = 59.0;
constexpr double kInvalid = -1.0;

// The month indexes the table directly and must be 1 to 12: valid_fields tests it first, and
// end_seconds derives it from a remainder of 12.
unsigned days_in_month(std::int64_t year, unsigned month) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, by the closed formula.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // lets one month formula serve every year.
  year -= month <= 2 ? 1 : 0;
  // Subtracting 399 first makes the truncating division round down for negative years, so
  // year_of_era stays within 0 to 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  // March is month 0 here. The -3 is converted to unsigned and wraps back to the right value; 1
  // January gives (153 * 10 + 2) / 5 + 1 - 1 = 306.
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era of 400 years has 146097 days, and 719468 moves day 0 from 0000-03-01 to 1970-01-01. For
  // 1970-01-01 the year becomes 1969, era 4 and day_of_era 135080, so 584388 + 135080 - 719468 =
  // 0.
  return era * 146097 + day_of_era - 719468;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// The inverse of days_from_civil.
CivilDate civil_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  // The leap days passed so far are taken out before dividing by 365; otherwise the last days of
  // an era would spill into a later year.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<unsigned>(day_of_year - (153 * mp + 2) / 5 + 1);
  // Undoes the March-based count: 0 to 9 become March to December, 10 and 11 become January and
  // February, which belong to the next calendar year.
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Floor division and the matching remainder, as XML Schema's date arithmetic uses them.
std::int64_t floor_quotient(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  // C++ division truncates toward zero, so an inexact negative result is lowered by one: -1 by 12
  // gives -1, and floor_modulo gives 11, which is December of the year before.
  if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
  return quotient;
}
std::int64_t floor_modulo(std::int64_t value, std::int64_t divisor) {
  return value - floor_quotient(value, divisor) * divisor;
}

bool valid_fields(int year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                  double second) {
  // The month range is tested before days_in_month is called, since && stops at the first false
  // term.
  return year >= kEpochYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= days_in_month(year, month) && hour <= 23 && minute <= 59 && second >= 0.0 &&
         second <= kLastValidSecond;
}

double local_seconds(std::int64_t days, std::int64_t hour, std::int64_t minute, double second,
                     std::int64_t timezone_minutes) {
  const std::int64_t whole_minutes = (days * 24 + hour) * kSecondsPerMinute + minute;
  return static_cast<double>(whole_minutes * kSecondsPerMinute) + second -
         static_cast<double>(timezone_minutes * kSecondsPerMinute);
}

// The fixed-length sum of a duration's parts (years and months at their average length); none
// when its whole seconds do not fit in 64 bits.
std::optional<double> fixed_length_seconds(const YearMonthDuration& year_month,
                                           const DayTimeDuration& day_time) {
  // The days-to-seconds part is held in ticks, so its whole seconds always fit.
  std::int64_t whole = day_time.Minutes() * kSecondsPerMinute + day_time.Hours() * kSecondsPerHour +
                       day_time.Days() * kSecondsPerDay;
  std::int64_t month_seconds = 0;
  std::int64_t year_seconds = 0;
  // Each builtin reports overflow, and || stops at the first one, so a wrapped value is never
  // used.
  if (__builtin_mul_overflow(year_month.Months(), kSecondsPerAverageMonth, &month_seconds) ||
      __builtin_mul_overflow(year_month.Years(), kSecondsPerAverageYear, &year_seconds) ||
      __builtin_add_overflow(whole, month_seconds, &whole) ||
      __builtin_add_overflow(whole, year_seconds, &whole)) {
    return std::nullopt;
  }
  return static_cast<double>(whole) + day_time.Seconds();
}

// start + duration in seconds since 1970 (the zone applied), each field carried into the next and
// the day kept within its month; -1.0 when the sum falls before 1970 or past the year range.
double end_seconds(const DateTimeTemp& start, const YearMonthDuration& year_month,
                   const DayTimeDuration& day_time) {
  std::int64_t months = 0;
  // The month is made zero-based for the division by 12. From 31 January 2024, one month gives
  // months = 1, so February 2024, the day pinned to 29, and a difference of 29 days or 2505600
  // seconds.
  if (__builtin_add_overflow(std::int64_t{start.month} - 1, year_month.TotalMonths(), &months)) {
    return kInvalid;
  }
  const std::int64_t year = start.year + floor_quotient(months, 12);
  // This bounds the year before any day arithmetic; 1969 passes because the days added below can
  // still move the date, and end.year is tested again afterwards.
  if (year < kEpochYear - 1 || year > std::numeric_limits<std::int32_t>::max()) return kInvalid;
  const auto month = static_cast<unsigned>(floor_modulo(months, 12) + 1);
  const std::int64_t pinned_day = std::min<std::int64_t>(start.day, days_in_month(year, month));
  const double second_sum = start.second + day_time.Seconds();
  // floor lets a negative sum borrow: -5 seconds carries -1 minute and leaves 55.
  const auto second_carry = static_cast<std::int64_t>(std::floor(second_sum / 60.0));
  const std::int64_t minute_sum = start.minute + day_time.Minutes() + second_carry;
  const std::int64_t hour_sum = start.hour + day_time.Hours() + floor_quotient(minute_sum, 60);
  const std::int64_t days = days_from_civil(year, month, 1) + pinned_day - 1 + day_time.Days() +
                            floor_quotient(hour_sum, 24);
  // Needed only for the year check; the result is computed from days.
  const CivilDate end = civil_from_days(days);
  if (end.year < kEpochYear || end.year > std::numeric_limits<std::int32_t>::max()) return kInvalid;
  return local_seconds(days, floor_modulo(hour_sum, 24), floor_modulo(minute_sum, 60),
                       second_sum - static_cast<double>(second_carry) * 60.0, start.timezone);
}

}  // namespace

int MPD_Times::LeapYear(int year) {
  return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0;
}

std::int64_t MPD_Times::get_daytime_seconds(xmlbind::DateTime* dt) {
  if (dt == nullptr) return 0;
  MPD_LOG_INFO("datetime: %d-%u-%u %u:%u:%lf \n", dt->Year(), dt->Month(), dt->Day(), dt->Hour(),
               dt->Minute(), dt->Second());
  if (dt->Year() < kEpochYear) {
    MPD_LOG_INFO("workaround for datetime < 1970-01-01 \n");
    return 0;
  }
  const std::int64_t days = days_from_civil(dt->Year(), dt->Month(), dt->Day());
  MPD_LOG_INFO("sum day %lld \n", static_cast<long long>(days));
  const std::int64_t seconds =
      ((days * 24 + dt->Hour()) * kSecondsPerMinute + dt->Minute()) * kSecondsPerMinute +
      static_cast<std::int64_t>(dt->Second());
  MPD_LOG_INFO("sum seconds %lld \n", static_cast<long long>(seconds));
  return seconds;
}

double MPD_Times::get_duration_seconds(xmlbind::Duration* d) {
  if (d == nullptr) return 0.0;
  const YearMonthDuration year_month = d->YearMonth();
  // The days-to-seconds part is ignored here, not added to the fixed value.
  if (year_month.Years() != 0 || year_month.Months() != 0) return kYearMonthDurationSeconds;
  return static_cast<double>(d->DayTime().Ticks()) /
         static_cast<double>(DayTimeDuration::kTicksPerSecond);
}

double MPD_Times::getSeconds(int year, unsigned char month, unsigned char day, unsigned char hour,
                             unsigned char minute, double second, short timezone) {
  MPD_LOG_INFO("  %d, %d, %d, %d, %d, %lf, %d \n", year, month, day, hour, minute, second,
               timezone);
  if (!valid_fields(year, month, day, hour, minute, second)) return kInvalid;
  const std::int64_t days = days_from_civil(year, month, day);
  MPD_LOG_INFO("sum day %lld \n", static_cast<long long>(days));
  const double seconds = local_seconds(days, hour, minute, second, timezone);
  MPD_LOG_INFO("sum seconds %lf \n", seconds);
  return seconds;
}

double MPD_Times::get_duration_seconds_for_start(xmlbind::Duration* d,
                                                 xmlbind::DateTimeTemp* start) {
  if (d == nullptr) return 0.0;
  const YearMonthDuration year_month = d->YearMonth();
  const DayTimeDuration day_time = d->DayTime();
  MPD_LOG_INFO(" duraion: %lld, %lld, %lld, %lld, %lld, %lf \n",
               static_cast<long long>(year_month.Years()),
               static_cast<long long>(year_month.Months()), static_cast<long long>(day_time.Days()),
               static_cast<long long>(day_time.Hours()), static_cast<long long>(day_time.Minutes()),
               day_time.Seconds());
  // A duration without months takes this path even with a start, so the start is then not
  // validated.
  if (year_month.TotalMonths() == 0 || start == nullptr) {
    const std::optional<double> seconds = fixed_length_seconds(year_month, day_time);
    if (!seconds) MPD_LOG_ERROR(" duration beyond 64 bits of seconds\n");
    return seconds.value_or(0.0);
  }
  MPD_LOG_INFO(" avail_st:%d, %d, %d, %d, %d, %lf, %d \n", start->year, start->month, start->day,
               start->hour, start->minute, start->second, start->timezone);
  const double begin = getSeconds(start->year, start->month, start->day, start->hour, start->minute,
                                  start->second, start->timezone);
  // An all-zero start is not null, so it gets here, fails on year 0 and gives 0.0 rather than the
  // average lengths. Both ends use the start's zone, which cancels in the difference.
  const double end = begin == kInvalid ? kInvalid : end_seconds(*start, year_month, day_time);
  if (begin == kInvalid || end == kInvalid) {
    MPD_LOG_INFO(" get_duration_seconds_for_start error!\n");
    return 0.0;
  }
  return end - begin;
}

}  // namespace xmlbind
