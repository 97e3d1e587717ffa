// Dates and durations of the MPD in seconds.
//
// Two conventions differ between the operations on purpose: get_daytime_seconds ignores the time
// zone of a date and time, while getSeconds (and so the calendar-aware duration) applies it; and
// a duration with years or months is worth a fixed two days in get_duration_seconds, a fixed
// average year (31,556,908 s) or month (2,629,739 s) in get_duration_seconds_for_start without a
// start date, and the real calendar difference with one.
//
// All operations are static, keep no state, never raise, and may be called from any thread.
// Arithmetic is 64-bit throughout; day counts use a closed formula, not a walk over the years.
#pragma once

#include <cstdint>

#include "mpd_binding/values.h"

namespace xmlbind {

// A broken-down date and time, as the Period keeps the MPD's availability start. All zero (year
// 0) when the MPD has no availability start.
struct DateTimeTemp {
  std::int32_t year = 0;
  std::uint8_t month = 0;   // 1 to 12
  std::uint8_t day = 0;     // 1 to 31
  std::uint8_t hour = 0;    // 0 to 23
  std::uint8_t minute = 0;  // 0 to 59
  double second = 0.0;
  std::int16_t timezone = 0;  // offset from UTC in minutes, east positive; 0 without a zone
};

class MPD_Times {
 public:
  MPD_Times() = delete;

  // 1 for a leap year of the Gregorian calendar, else 0.
  static int LeapYear(int year);

  // Whole seconds from 1970-01-01T00:00:00 to the date and time as written, its time zone not
  // applied; the seconds are cut to whole ones. 0 for null and for years before 1970.
  static std::int64_t get_daytime_seconds(xmlbind::DateTime* dt);

  // Seconds of a duration: 0.0 for null, 172800.0 whenever it has years or months, otherwise its
  // days-to-seconds length.
  static double get_duration_seconds(xmlbind::Duration* d);

  // Seconds from 1970-01-01T00:00:00 UTC to the given local date and time of the given zone
  // offset (minutes east), or -1.0 when a field is out of range: a year before 1970, a month
  // outside 1 to 12, a day outside its month, an hour above 23, a minute above 59 or a second
  // outside 0.0 to 59.0.
  static double getSeconds(int year, unsigned char month, unsigned char day, unsigned char hour,
                           unsigned char minute, double second, short timezone);

  // Seconds of a duration that starts at `start`. Without years and months, or without a start,
  // a fixed-length sum; with both, the calendar difference between start + duration (each field
  // added with carry into the next, the day kept within its month as XML Schema adds durations)
  // and start. 0.0 for a null duration, when the start is not a valid date from 1970 on, and
  // when the fixed-length sum does not fit in 64 bits of whole seconds.
  static double get_duration_seconds_for_start(xmlbind::Duration* d, xmlbind::DateTimeTemp* start);
};

}  // namespace xmlbind
