#include "runtime/utc_time.h"

#include <time.h>

#include <array>
#include <string_view>

#include "runtime/log.h"

namespace zavdash {
namespace {

// The operation whose lines the functions below write.
constexpr char kConvertFunction[] = "IZavDashPb_Convert_strToTime";

constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerDay = 86400;
// Shifts of the closed day-count formulas: day 0 of the count starts on 0000-03-01, and
// 1970-01-01 lies this many days after it. One era is 400 years.
constexpr int64_t kDaysFromMarchZeroToEpoch = 719468;
constexpr int64_t kDaysPerEra = 146097;
constexpr int64_t kYearsPerEra = 400;

constexpr int64_t kEpochYear = 1970;
constexpr int64_t kLatestYear = 9999;
constexpr int64_t kLatestLeapSecond = 60;
// More digits than this cannot be a calendar field and would overflow.
constexpr size_t kMostFieldDigits = 9;

int64_t floor_divide(int64_t value, int64_t divisor) {
  const int64_t quotient = value / divisor;
  return (value % divisor < 0) ? quotient - 1 : quotient;
}

bool is_leap_year(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int64_t days_in_month(int64_t year, int64_t month) {
  static constexpr int64_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && is_leap_year(year)) ? 29 : kDays[month - 1];
}

}  // namespace

int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = floor_divide(year, kYearsPerEra);
  const int64_t year_of_era = year - era * kYearsPerEra;
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * kDaysPerEra + day_of_era - kDaysFromMarchZeroToEpoch;
}

CalendarTime civil_from_days(int64_t days) {
  days += kDaysFromMarchZeroToEpoch;
  const int64_t era = floor_divide(days, kDaysPerEra);
  const int64_t day_of_era = days - era * kDaysPerEra;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_from_march = (5 * day_of_year + 2) / 153;
  CalendarTime civil;
  civil.day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  civil.month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  civil.year = year_of_era + era * kYearsPerEra + (civil.month <= 2 ? 1 : 0);
  return civil;
}

bool is_valid_calendar_time(const CalendarTime& time) {
  if (time.month < 1 || time.month > 12) return false;
  if (time.day < 1 || time.day > days_in_month(time.year, time.month)) return false;
  return time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 &&
         time.second >= 0 && time.second <= kLatestLeapSecond;
}

int64_t utc_seconds_from_calendar(const CalendarTime& time) {
  return days_from_civil(time.year, time.month, time.day) * kSecondsPerDay +
         time.hour * kSecondsPerHour + time.minute * kSecondsPerMinute + time.second;
}

CalendarTime calendar_from_utc_seconds(int64_t seconds) {
  const int64_t days = floor_divide(seconds, kSecondsPerDay);
  const int64_t second_of_day = seconds - days * kSecondsPerDay;
  CalendarTime time = civil_from_days(days);
  time.hour = second_of_day / kSecondsPerHour;
  time.minute = second_of_day % kSecondsPerHour / kSecondsPerMinute;
  time.second = second_of_day % kSecondsPerMinute;
  return time;
}

int64_t wall_clock_seconds() {
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec);
}

namespace {

// Takes tokens the way string tokenising does: each skips the delimiters before it and ends at the
// next delimiter, which it consumes.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : rest_(text) {}

  // The next token up to one of `delimiters`; empty when the text has run out.
  std::string_view next(std::string_view delimiters) {
    const size_t start = rest_.find_first_not_of(delimiters);
    if (start == std::string_view::npos) return rest_ = {};
    rest_.remove_prefix(start);
    const size_t end = rest_.find_first_of(delimiters);
    const std::string_view token = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return token;
  }

 private:
  std::string_view rest_;
};

// The leading decimal digits of a token, as a number; false when it does not begin with a digit
// or has too many.
bool read_field(std::string_view token, int64_t* value) {
  size_t digits = 0;
  *value = 0;
  while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') {
    if (++digits > kMostFieldDigits) return false;
    *value = *value * 10 + (token[digits - 1] - '0');
  }
  return digits > 0;
}

// The texts of year, month, day, hour, minute and second, in that order.
using FieldTexts = std::array<std::string_view, 6>;

bool split_time_text(const char* text, FieldTexts* fields) {
  static constexpr std::string_view kDelimiters[6] = {"-", "-", "T", ":", ":", "Z"};
  Tokens tokens(text);
  for (size_t i = 0; i < fields->size(); ++i) {
    (*fields)[i] = tokens.next(kDelimiters[i]);
    if ((*fields)[i].empty()) return false;
  }
  return true;
}

bool read_calendar_time(const FieldTexts& fields, CalendarTime* time) {
  int64_t values[6] = {};
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!read_field(fields[i], &values[i])) return false;
  }
  *time = CalendarTime{values[0], values[1], values[2], values[3], values[4], values[5]};
  return true;
}

bool is_supported(const CalendarTime& time) {
  return time.year >= kEpochYear && time.year <= kLatestYear && is_valid_calendar_time(time);
}

void log_fields(const FieldTexts& fields) {
  const auto size = [&fields](size_t i) { return static_cast<int>(fields[i].size()); };
  DASH_LOG_INFO_AS(
      kConvertFunction,
      "%.*s : %.*s : %.*s : %.*s : %.*s : %.*s (year : month : day : hour : minute : sec)\n",
      size(0), fields[0].data(), size(1), fields[1].data(), size(2), fields[2].data(), size(3),
      fields[3].data(), size(4), fields[4].data(), size(5), fields[5].data());
}

}  // namespace
}  // namespace zavdash

extern "C" {

uint32_t IZavDashPb_Convert_strToTime(const char* text, uint64_t* out) {
  if (text == nullptr || out == nullptr) {
    DASH_LOG_ERROR_AS(zavdash::kConvertFunction, "Time String is NULL !\n");
    return 1;
  }
  zavdash::FieldTexts fields;
  if (!zavdash::split_time_text(text, &fields)) {
    DASH_LOG_ERROR_AS(zavdash::kConvertFunction, "Time String is invalid !\n");
    return 1;
  }
  zavdash::log_fields(fields);
  zavdash::CalendarTime time;
  if (!zavdash::read_calendar_time(fields, &time) || !zavdash::is_supported(time)) {
    DASH_LOG_ERROR_AS(zavdash::kConvertFunction, "Time String is invalid !\n");
    return 1;
  }
  const int64_t seconds = zavdash::utc_seconds_from_calendar(time);
  *out = static_cast<uint64_t>(seconds);
  DASH_LOG_INFO_AS(zavdash::kConvertFunction, "Time from server is : %lld\n",
                   static_cast<long long>(seconds));
  DASH_LOG_INFO_AS(zavdash::kConvertFunction, "Current system time : %lld\n",
                   static_cast<long long>(zavdash::wall_clock_seconds()));
  return 0;
}
}
