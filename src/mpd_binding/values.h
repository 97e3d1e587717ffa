// Values of attributes and element texts, read from the library's UTF-16 text. Every reader but
// the plain-string one trims XML white space around the value first, then accepts only the whole
// lexical form: a malformed, out-of-range or overflowing value raises xmlbind::Exception, never
// wraps or stops at the first bad character ("4294967296" for 32 bits, "-1" for unsigned and
// "12abc" all raise).
#pragma once

#include <cstdint>
#include <string>

#include "mpd_binding/xml_text.h"

namespace xmlbind {

// A date and time as written (year, month, day, hour, minute, seconds with fraction) with the
// time-zone offset when one is written. Nothing is normalised or shifted to UTC.
class DateTime {
 public:
  DateTime() = default;
  DateTime(int year, unsigned month, unsigned day, unsigned hour, unsigned minute, double second,
           bool has_timezone = false, int timezone_minutes = 0);

  int Year() const { return year_; }
  unsigned Month() const { return month_; }
  unsigned Day() const { return day_; }
  unsigned Hour() const { return hour_; }
  unsigned Minute() const { return minute_; }
  double Second() const { return second_; }
  bool HasTimezone() const { return has_timezone_; }
  // Offset from UTC in minutes, east positive; 0 when no zone is written.
  int Timezone() const { return timezone_minutes_; }

 private:
  int year_ = 0;
  unsigned month_ = 0;
  unsigned day_ = 0;
  unsigned hour_ = 0;
  unsigned minute_ = 0;
  double second_ = 0.0;
  bool has_timezone_ = false;
  int timezone_minutes_ = 0;
};

// The years and months of a duration as written (P13M has 0 years and 13 months); negative for
// a negative duration. TotalMonths() fits 64 bits, which the reader checks.
class YearMonthDuration {
 public:
  YearMonthDuration() = default;
  YearMonthDuration(std::int64_t years, std::int64_t months) : years_(years), months_(months) {}
  std::int64_t Years() const { return years_; }
  std::int64_t Months() const { return months_; }
  std::int64_t TotalMonths() const { return years_ * 12 + months_; }

 private:
  std::int64_t years_ = 0;
  std::int64_t months_ = 0;
};

// The days-to-seconds part of a duration, held as one signed count of 100-nanosecond ticks and
// split on reading: PT90S reads as 1 minute and 30 seconds. Negative for a negative duration.
class DayTimeDuration {
 public:
  static constexpr std::int64_t kTicksPerSecond = 10'000'000;
  static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
  static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

  explicit DayTimeDuration(std::int64_t ticks = 0) : ticks_(ticks) {}
  std::int64_t Ticks() const { return ticks_; }
  std::int64_t Days() const { return ticks_ / kTicksPerDay; }
  std::int64_t Hours() const { return ticks_ % kTicksPerDay / kTicksPerHour; }
  std::int64_t Minutes() const { return ticks_ % kTicksPerHour / kTicksPerMinute; }
  double Seconds() const {
    return static_cast<double>(ticks_ % kTicksPerMinute) / static_cast<double>(kTicksPerSecond);
  }

 private:
  std::int64_t ticks_;
};

// A duration: its years and months as written and its days-to-seconds length in ticks, all with
// the duration's sign.
class Duration {
 public:
  Duration() = default;
  Duration(std::int64_t years, std::int64_t months, std::int64_t ticks)
      : years_(years), months_(months), ticks_(ticks) {}

  YearMonthDuration YearMonth() const { return YearMonthDuration(years_, months_); }
  DayTimeDuration DayTime() const { return DayTimeDuration(ticks_); }
  explicit operator YearMonthDuration() const { return YearMonth(); }
  explicit operator DayTimeDuration() const { return DayTime(); }

 private:
  std::int64_t years_ = 0;
  std::int64_t months_ = 0;
  std::int64_t ticks_ = 0;
};

// Readers; each raises xmlbind::Exception naming the value and the expected type.
std::uint32_t ParseUnsigned32(const XMLCh* text);
std::uint64_t ParseUnsigned64(const XMLCh* text);
std::int32_t ParseSigned32(const XMLCh* text);
std::int64_t ParseSigned64(const XMLCh* text);
bool ParseBoolean(const XMLCh* text);   // true, false, 1 or 0
double ParseDouble(const XMLCh* text);  // decimal or exponent form, INF, -INF, NaN
DateTime ParseDateTime(const XMLCh* text);
Duration ParseDuration(const XMLCh* text);
// The bytes of base64 text; white space inside is allowed, any other foreign character raises.
std::string DecodeBase64(const XMLCh* text);
// Trimmed UTF-8 text (for URIs).
std::string ParseUri(const XMLCh* text);

// Tag for a text attribute that is a URI: read trimmed, as std::string.
struct Uri {};

// The C++ type that a member declared with `T` reads as, and its reader.
template <typename T>
struct ValueOf;

#define ZAVDASH_VALUE_OF(Declared, Result, reader)                 \
  template <>                                                      \
  struct ValueOf<Declared> {                                       \
    using type = Result;                                           \
    static Result Read(const XMLCh* text) { return reader(text); } \
  }

ZAVDASH_VALUE_OF(std::string, std::string, ToUtf8);
ZAVDASH_VALUE_OF(Uri, std::string, ParseUri);
ZAVDASH_VALUE_OF(std::uint32_t, std::uint32_t, ParseUnsigned32);
ZAVDASH_VALUE_OF(std::uint64_t, std::uint64_t, ParseUnsigned64);
ZAVDASH_VALUE_OF(std::int32_t, std::int32_t, ParseSigned32);
ZAVDASH_VALUE_OF(std::int64_t, std::int64_t, ParseSigned64);
ZAVDASH_VALUE_OF(bool, bool, ParseBoolean);
ZAVDASH_VALUE_OF(double, double, ParseDouble);
ZAVDASH_VALUE_OF(DateTime, DateTime, ParseDateTime);
ZAVDASH_VALUE_OF(Duration, Duration, ParseDuration);

#undef ZAVDASH_VALUE_OF

}  // namespace xmlbind
