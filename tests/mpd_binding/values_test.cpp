// Values are read whole or not at all: malformed, out-of-range and overflowing values raise.
#include "mpd_binding/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "mpd_binding/errors.h"

namespace xmlbind {
namespace {

// Widens character by character, with no decoding, so it is right for ASCII only. The result is
// usually a temporary: its c_str() is valid until the end of the full expression, which covers the
// parse call it is passed to but not a pointer kept for later.
XmlString text(const char* ascii) {
  return XmlString(ascii, ascii + std::char_traits<char>::length(ascii));
}

// One row of the refusal table. The parser is wrapped in a function that drops its result, so that
// parsers with different return types fit the same column; type only labels the trace.
struct Refused {
  const char* type;
  std::function<void(const XMLCh*)> read;
  const char* value;
};

TEST(Values, MalformedAndOverflowingValuesRaise) {
  const auto u32 = [](const XMLCh* t) { ParseUnsigned32(t); };
  const auto u64 = [](const XMLCh* t) { ParseUnsigned64(t); };
  const auto i32 = [](const XMLCh* t) { ParseSigned32(t); };
  const auto i64 = [](const XMLCh* t) { ParseSigned64(t); };
  const auto boolean = [](const XMLCh* t) { ParseBoolean(t); };
  const auto real = [](const XMLCh* t) { ParseDouble(t); };
  const auto date = [](const XMLCh* t) { ParseDateTime(t); };
  const auto duration = [](const XMLCh* t) { ParseDuration(t); };
  const auto base64 = [](const XMLCh* t) { DecodeBase64(t); };
  // The integer rows sit one step past each type's range, such as 4294967296 for 32 unsigned bits.
  // P10675200D does the same for durations: at 864,000,000,000 ticks a day it needs
  // 9,223,372,800,000,000,000 ticks, just over the signed 64-bit maximum of
  // 9,223,372,036,854,775,807. The other duration rows break the order of the units, put one on
  // the wrong side of T, or give a fraction to something other than seconds. aGVsbG8 lacks its
  // padding.
  const Refused cases[] = {
      {"u32", u32, "4294967296"},
      {"u32", u32, "-1"},
      {"u32", u32, "12abc"},
      {"u32", u32, ""},
      {"u32", u32, "1 2"},
      {"u32", u32, "0x10"},
      {"u32", u32, "+"},
      {"u64", u64, "18446744073709551616"},
      {"u64", u64, "99999999999999999999999"},
      {"i32", i32, "2147483648"},
      {"i32", i32, "-2147483649"},
      {"i64", i64, "9223372036854775808"},
      {"i64", i64, "--1"},
      {"bool", boolean, "TRUE"},
      {"bool", boolean, "yes"},
      {"double", real, "1.5x"},
      {"double", real, "inf"},
      {"double", real, "0x1p3"},
      {"double", real, "1e999"},
      {"double", real, "."},
      {"double", real, "1e"},
      {"date", date, "2020-02-30T00:00:00Z"},
      {"date", date, "2021-02-29T00:00:00Z"},
      {"date", date, "2020-13-01T00:00:00"},
      {"date", date, "2020-01-01"},
      {"date", date, "2020-01-01T25:00:00"},
      {"date", date, "2020-01-01T00:00:60"},
      {"date", date, "2020-01-01T00:00:00+15:00"},
      {"date", date, "20-01-01T00:00:00"},
      {"date", date, "0000-01-01T00:00:00"},
      {"duration", duration, "P"},
      {"duration", duration, "PT"},
      {"duration", duration, "P1H"},
      {"duration", duration, "PT1D"},
      {"duration", duration, "P1M2Y"},
      {"duration", duration, "PT1.5M"},
      {"duration", duration, "1D"},
      {"duration", duration, "P99999999999999999999D"},
      {"duration", duration, "P10675200D"},
      {"duration", duration, "PT5S3M"},
      {"duration", duration, "PT.S"},
      {"duration", duration, "PT1M.5M"},
      {"base64", base64, "aGVsbG8"},
      {"base64", base64, "a*=="},
      {"base64", base64, "aG=VsbG8="},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " \"" + c.value + "\"");
    // Accepts any type derived from Exception, so the parsers may raise different ones.
    EXPECT_THROW(c.read(text(c.value).c_str()), Exception);
  }
}

TEST(Values, WholeValuesAreReadWithSurroundingWhiteSpace) {
  EXPECT_EQ(ParseUnsigned32(text(" \t4294967295\r\n").c_str()), 4294967295u);
  EXPECT_EQ(ParseUnsigned32(text("+7").c_str()), 7u);
  // A minus sign is not refused as such, only a value below zero: "-1" raises in the table above
  // while "-0" reads as 0.
  EXPECT_EQ(ParseUnsigned32(text("-0").c_str()), 0u);
  EXPECT_EQ(ParseUnsigned64(text("18446744073709551615").c_str()), UINT64_MAX);
  EXPECT_EQ(ParseSigned32(text("-2147483648").c_str()), INT32_MIN);
  EXPECT_EQ(ParseSigned64(text(" -9223372036854775808 ").c_str()), INT64_MIN);
  EXPECT_TRUE(ParseBoolean(text(" 1 ").c_str()));
  EXPECT_FALSE(ParseBoolean(text("false").c_str()));
  EXPECT_EQ(ParseDouble(text(" 2.5e1 ").c_str()), 25.0);
  EXPECT_EQ(ParseDouble(text(".5").c_str()), 0.5);
  // INF and NaN are matched in exactly this spelling; lower-case "inf" is among the refused
  // values.
  EXPECT_TRUE(std::isinf(ParseDouble(text("-INF").c_str())));
  EXPECT_TRUE(std::isnan(ParseDouble(text("NaN").c_str())));
  EXPECT_EQ(ParseUri(text("  http://a/b \n").c_str()), "http://a/b");
  // Base64 also allows white space between its groups, unlike numbers, where "1 2" is refused.
  EXPECT_EQ(DecodeBase64(text(" aGVs\nbG8= ").c_str()), "hello");
}

TEST(Values, DatesKeepWhatIsWritten) {
  // The fields stay in the written zone and are not shifted to UTC, where this moment would
  // already be 05:29 on 2 March.
  const DateTime zoned = ParseDateTime(text(" 2000-03-01T23:59:12.9-05:30 ").c_str());
  EXPECT_EQ(zoned.Year(), 2000);
  EXPECT_EQ(zoned.Month(), 3u);
  EXPECT_EQ(zoned.Day(), 1u);
  EXPECT_EQ(zoned.Hour(), 23u);
  EXPECT_EQ(zoned.Minute(), 59u);
  EXPECT_DOUBLE_EQ(zoned.Second(), 12.9);
  EXPECT_TRUE(zoned.HasTimezone());
  // The offset is in minutes and signed: -(5 * 60 + 30) = -330.
  EXPECT_EQ(zoned.Timezone(), -330);
  const DateTime plain = ParseDateTime(text("2024-02-29T00:00:00").c_str());
  EXPECT_FALSE(plain.HasTimezone());
  // A missing zone reads as 0, the same as Z does, so the offset means something only together
  // with HasTimezone().
  EXPECT_EQ(plain.Timezone(), 0);
  EXPECT_EQ(ParseDateTime(text("2020-01-01T00:00:00Z").c_str()).Timezone(), 0);
}

TEST(Values, DurationsSplitIntoYearMonthAndDayTimeParts) {
  // Years and months stay as written, so P13M is 0 years and 13 months. Days down to seconds are
  // split again from one total: PT90S becomes 1 minute 30 seconds and PT36H becomes 1 day 12
  // hours. A leading minus reaches every non-zero part. Seconds keep seven decimals and drop the
  // rest without rounding, so 1.123456789 gives 1.1234567 and not 1.1234568.
  const struct {
    const char* text;
    std::int64_t years, months, days, hours, minutes;
    double seconds;
  } cases[] = {
      {"PT90S", 0, 0, 0, 0, 1, 30.0},
      {"P1DT0.5S", 0, 0, 1, 0, 0, 0.5},
      {"P13M", 0, 13, 0, 0, 0, 0.0},
      {"P1Y2M3DT4H5M6.25S", 1, 2, 3, 4, 5, 6.25},
      {"PT36H", 0, 0, 1, 12, 0, 0.0},
      {"-P1DT1H", 0, 0, -1, -1, 0, 0.0},
      {" PT1.123456789S ", 0, 0, 0, 0, 0, 1.1234567},
      {"PT.734S", 0, 0, 0, 0, 0, 0.734},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Duration duration = ParseDuration(text(c.text).c_str());
    EXPECT_EQ(duration.YearMonth().Years(), c.years);
    EXPECT_EQ(duration.YearMonth().Months(), c.months);
    EXPECT_EQ(duration.DayTime().Days(), c.days);
    EXPECT_EQ(duration.DayTime().Hours(), c.hours);
    EXPECT_EQ(duration.DayTime().Minutes(), c.minutes);
    EXPECT_DOUBLE_EQ(duration.DayTime().Seconds(), c.seconds);
  }
  // A tick is 100 nanoseconds: 90 minutes are 5400 seconds, times 10,000,000.
  EXPECT_EQ(ParseDuration(text("PT1H30M").c_str()).DayTime().Ticks(), 54'000'000'000LL);
}

}  // namespace
}  // namespace xmlbind
