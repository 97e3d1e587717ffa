// Dates and durations in seconds, with the conventions that the operations keep on purpose: the
// zone of a date ignored, years and months worth two days, and calendar sums that carry.
#include "mpd_parser/mpd_times.h"

#include <gtest/gtest.h>

#include <string>

#include "mpd_binding/values.h"

namespace xmlbind {
namespace {

XmlString text(const std::string& ascii) { return XmlString(ascii.begin(), ascii.end()); }
DateTime date(const std::string& value) { return ParseDateTime(text(value).c_str()); }
Duration duration(const std::string& value) { return ParseDuration(text(value).c_str()); }

DateTimeTemp start_of(const std::string& value) {
  const DateTime written = date(value);
  return {written.Year(),
          static_cast<std::uint8_t>(written.Month()),
          static_cast<std::uint8_t>(written.Day()),
          static_cast<std::uint8_t>(written.Hour()),
          static_cast<std::uint8_t>(written.Minute()),
          written.Second(),
          static_cast<std::int16_t>(written.Timezone())};
}

TEST(MpdTimes, LeapYears) {
  EXPECT_EQ(MPD_Times::LeapYear(1900), 0);
  EXPECT_EQ(MPD_Times::LeapYear(2000), 1);
  EXPECT_EQ(MPD_Times::LeapYear(2024), 1);
  EXPECT_EQ(MPD_Times::LeapYear(2023), 0);
}

TEST(MpdTimes, DateTimesIgnoreTheirZone) {
  const struct {
    const char* value;
    std::int64_t seconds;
  } cases[] = {
      {"1970-01-01T00:00:00", 0},
      {"2000-03-01T00:00:00Z", 951868800},
      {"2000-03-01T00:00:00+02:00", 951868800},
      {"1969-12-31T23:59:59Z", 0},
      {"1970-01-01T00:00:12.9", 12},
      {"2038-01-19T03:14:08Z", 2147483648},  // past the 32-bit range
      {"9999-12-31T23:59:59Z", 253402300799},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    DateTime value = date(c.value);
    EXPECT_EQ(MPD_Times::get_daytime_seconds(&value), c.seconds);
  }
  EXPECT_EQ(MPD_Times::get_daytime_seconds(nullptr), 0);
}

TEST(MpdTimes, PlainDurations) {
  const struct {
    const char* value;
    double seconds;
  } cases[] = {
      {"PT1H30M", 5400.0}, {"P1DT0.5S", 86400.5}, {"P1Y", 172800.0},
      {"P2M", 172800.0},   {"P0Y", 0.0},          {"P1Y2DT3S", 172800.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Duration value = duration(c.value);
    EXPECT_EQ(MPD_Times::get_duration_seconds(&value), c.seconds);
  }
  EXPECT_EQ(MPD_Times::get_duration_seconds(nullptr), 0.0);
}

TEST(MpdTimes, SecondsOfALocalDateAndZone) {
  EXPECT_EQ(MPD_Times::getSeconds(2020, 2, 29, 0, 0, 0.0, 0), 1582934400.0);
  EXPECT_EQ(MPD_Times::getSeconds(2020, 2, 30, 0, 0, 0.0, 0), -1.0);
  EXPECT_EQ(MPD_Times::getSeconds(2021, 2, 29, 0, 0, 0.0, 0), -1.0);
  EXPECT_EQ(MPD_Times::getSeconds(2020, 1, 1, 0, 0, 59.5, 0), -1.0);
  EXPECT_EQ(MPD_Times::getSeconds(2020, 1, 1, 0, 0, 59.0, 0), 1577836859.0);
  EXPECT_EQ(MPD_Times::getSeconds(2020, 0, 1, 0, 0, 0.0, 0), -1.0);
  EXPECT_EQ(MPD_Times::getSeconds(2020, 1, 0, 0, 0, 0.0, 0), -1.0);
  EXPECT_EQ(MPD_Times::getSeconds(1969, 12, 31, 0, 0, 0.0, 0), -1.0);
  EXPECT_EQ(MPD_Times::getSeconds(2020, 1, 1, 24, 0, 0.0, 0), -1.0);
  EXPECT_EQ(MPD_Times::getSeconds(2020, 1, 1, 0, 0, 0.0, 0) -
                MPD_Times::getSeconds(2020, 1, 1, 0, 0, 0.0, 60),
            3600.0);
}

TEST(MpdTimes, DurationsFromAStartDate) {
  const struct {
    const char* duration;
    const char* start;  // null: no start date
    double seconds;
  } cases[] = {
      {"P1M", "2020-01-15T00:00:00Z", 2678400.0},  // 31 days
      {"P1M", "2020-12-15T00:00:00Z", 2678400.0},  // into the next year
      {"P1M", "2020-01-31T00:00:00Z", 2505600.0},  // the day is kept within February
      {"P1Y", "2020-02-29T00:00:00Z", 31536000.0},
      {"P1MT23H59M59S", "2020-02-28T00:00:01Z", 2591999.0},  // each field carries into the next
      {"P1Y", nullptr, 31556908.0},
      {"P1M", nullptr, 2629739.0},
      {"P1000M", nullptr, 2629739000.0},  // as written, past the 32-bit range
      {"PT90S", nullptr, 90.0},
      {"PT90S", "2020-01-15T00:00:00Z", 90.0},
      {"P1DT1H", "2020-01-15T00:00:00Z", 90000.0},
      {"P1M", "0000-01-01T00:00:00Z", 0.0},   // a zero-filled start: no calendar date
      {"-P1M", "1970-01-15T00:00:00Z", 0.0},  // before 1970
      // Fixed-length sums beyond 64 bits of seconds are refused; those within are kept.
      {"P200000000000Y", nullptr, 6311381600000000000.0},
      {"P700000000000000000Y", nullptr, 0.0},
      {"-P700000000000000000Y", nullptr, 0.0},
      {"P3000000000000000000M", nullptr, 0.0},
      {"P700000000000000000Y", "2020-01-15T00:00:00Z", 0.0},  // past the year range
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.duration) + " from " + (c.start ? c.start : "no start"));
    Duration value = duration(c.duration);
    DateTimeTemp start{};
    if (c.start != nullptr && std::string(c.start) != "0000-01-01T00:00:00Z")
      start = start_of(c.start);
    EXPECT_EQ(MPD_Times::get_duration_seconds_for_start(&value, c.start ? &start : nullptr),
              c.seconds);
  }
  DateTimeTemp start = start_of("2020-01-15T00:00:00Z");
  EXPECT_EQ(MPD_Times::get_duration_seconds_for_start(nullptr, &start), 0.0);
}

}  // namespace
}  // namespace xmlbind
