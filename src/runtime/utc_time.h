// UTC calendar arithmetic that never consults the process's time zone: closed formulas over the
// proleptic Gregorian calendar, in 64 bits. Safe on any thread.
#pragma once

#include <cstdint>

namespace zavdash {

// The fields of one calendar time, as written (month 1 to 12, day 1 to 31).
struct CalendarTime {
  int64_t year = 0;
  int64_t month = 0;
  int64_t day = 0;
  int64_t hour = 0;
  int64_t minute = 0;
  int64_t second = 0;
};

// Days from 1970-01-01 to the given civil date (negative before it). Any month 1 to 12 and day.
int64_t days_from_civil(int64_t year, int64_t month, int64_t day);

// The civil date of a day count from 1970-01-01; the time of day is zero.
CalendarTime civil_from_days(int64_t days);

// True when every field lies in its range: month 1 to 12, a day that exists in that month, hour
// 0 to 23, minute 0 to 59 and second 0 to 60 (a leap second counts as the next minute's first).
bool is_valid_calendar_time(const CalendarTime& time);

// Seconds since 1970-01-01T00:00:00Z of a valid calendar time.
int64_t utc_seconds_from_calendar(const CalendarTime& time);

// The calendar time of UTC seconds since 1970.
CalendarTime calendar_from_utc_seconds(int64_t seconds);

// The wall clock's seconds since 1970 (the television's local time of day, which is UTC-based).
int64_t wall_clock_seconds();

}  // namespace zavdash

extern "C" {

// Converts "year-month-dayThour:minute:second", followed by "Z" or the end of the text, into UTC
// seconds since 1970 in `out`. 0 done; 1 for a missing text or output, a missing or malformed
// field, a field out of its range or a time before 1970. Any offset after the seconds is ignored.
uint32_t IZavDashPb_Convert_strToTime(const char* text, uint64_t* out);
}
