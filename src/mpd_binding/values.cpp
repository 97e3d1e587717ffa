/*
 * Turns the text of XML values into integers, doubles, booleans, dates, durations, bytes and URIs.
 * The number, date and duration parsers put a Scanner over the trimmed text, let small readers
 * consume it from left to right, and call finish so that leftover characters raise; range checks
 * that need several fields come after the reading. Bad input ends in Scanner::fail, which throws
 * an Exception quoting the raw text and the wanted type. No state is kept between calls.
 */
#include "mpd_binding/values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "mpd_binding/errors.h"

namespace xmlbind {
namespace {

constexpr int kMaxTimezoneMinutes = 14 * 60;
constexpr int kFractionDigitsPerTick = 7;  // 100 ns is the seventh decimal of a second

// A cursor over the trimmed text of one value; every reader consumes it whole or raises.
class Scanner {
 public:
  Scanner(const XMLCh* raw, const char* type_name)
      : raw_(raw), span_(TrimXml(raw)), type_name_(type_name) {}

  bool at_end() const { return position_ == span_.length; }
  // Gives 0 at the end, which is not a digit and equals none of the characters asked for by name.
  // Loops that pass peek() to take() must test digit_next() first, as take(0) at the end would
  // move past it.
  XMLCh peek() const { return at_end() ? XMLCh(0) : span_.begin[position_]; }
  bool take(XMLCh c) {
    if (peek() != c) return false;
    ++position_;
    return true;
  }
  void expect(XMLCh c) {
    if (!take(c)) fail();
  }
  bool digit_next() const { return peek() >= u'0' && peek() <= u'9'; }

  // Passes over digits without reading their value; gives their number.
  std::size_t skip_digits() {
    std::size_t taken = 0;
    while (digit_next()) ++position_, ++taken;
    return taken;
  }

  // At least `min_count` digits, as an unsigned 64-bit value; `count` receives their number.
  std::uint64_t digits(std::size_t min_count, std::size_t* count = nullptr) {
    std::uint64_t value = 0;
    std::size_t taken = 0;
    // Overflow is tested at each digit: 18446744073709551615 is read, and 18446744073709551616
    // raises when its last 6 is added.
    while (digit_next()) {
      const auto digit = static_cast<std::uint64_t>(peek() - u'0');
      if (__builtin_mul_overflow(value, 10u, &value) ||
          __builtin_add_overflow(value, digit, &value)) {
        fail();
      }
      ++position_, ++taken;
    }
    if (taken < min_count) fail();
    if (count != nullptr) *count = taken;
    return value;
  }

  // Exactly `count` digits.
  unsigned fixed_digits(std::size_t count) {
    std::size_t taken = 0;
    // digits() takes the whole run, so a run that is too long raises instead of leaving a rest:
    // "123" fails for a count of 2.
    const std::uint64_t value = digits(count, &taken);
    if (taken != count) fail();
    return static_cast<unsigned>(value);
  }

  void finish() {
    if (!at_end()) fail();
  }

  std::string ascii() const { return ToUtf8(span_); }

  [[noreturn]] void fail() const {
    throw Exception("Cannot convert \"" + ToUtf8(raw_) + "\" to " + type_name_ + ".");
  }

 private:
  const XMLCh* raw_;
  XmlSpan span_;
  const char* type_name_;
  std::size_t position_ = 0;
};

// An optional sign, then digits: magnitude and sign.
std::uint64_t signed_magnitude(Scanner& scanner, bool* negative) {
  *negative = scanner.take(u'-');
  if (!*negative) scanner.take(u'+');
  const std::uint64_t magnitude = scanner.digits(1);
  scanner.finish();
  return magnitude;
}

std::uint64_t read_unsigned(const XMLCh* text, std::uint64_t max, const char* type_name) {
  Scanner scanner(text, type_name);
  bool negative = false;
  const std::uint64_t magnitude = signed_magnitude(scanner, &negative);
  // "-0" is a valid lexical form of zero; any other negative value is out of range.
  if ((negative && magnitude != 0) || magnitude > max) scanner.fail();
  return magnitude;
}

std::int64_t read_signed(const XMLCh* text, std::int64_t min, std::int64_t max,
                         const char* type_name) {
  Scanner scanner(text, type_name);
  bool negative = false;
  const std::uint64_t magnitude = signed_magnitude(scanner, &negative);
  // Negating min itself would overflow. For the 32-bit minimum -2147483648, -(min + 1) is
  // 2147483647, and adding 1 as unsigned gives the limit 2147483648.
  const std::uint64_t limit =
      negative ? static_cast<std::uint64_t>(-(min + 1)) + 1 : static_cast<std::uint64_t>(max);
  if (magnitude > limit) scanner.fail();
  if (!negative) return static_cast<std::int64_t>(magnitude);
  // The magnitude 9223372036854775808 does not fit std::int64_t, so one is taken off before the
  // cast and again after the negation. Zero is set apart because magnitude - 1 would wrap.
  return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
}

bool is_leap_year(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table and must be 1 to 12; is_valid tests it earlier in the same
// condition, and that order must stay.
unsigned days_in_month(std::int64_t year, unsigned month) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Seconds with an optional fraction: the whole seconds and the fraction as a double.
double read_seconds(Scanner& scanner) {
  const unsigned whole = scanner.fixed_digits(2);
  double fraction = 0.0;
  if (scanner.take(u'.')) {
    double scale = 0.1;
    std::size_t count = 0;
    while (scanner.digit_next()) {
      fraction += scale * (scanner.peek() - u'0');
      scale /= 10.0;
      scanner.take(scanner.peek());
      ++count;
    }
    // A point needs a digit after it: "05." raises, while "05.25" gives 5 + 0.2 + 0.05.
    if (count == 0) scanner.fail();
  }
  return whole + fraction;
}

struct CalendarDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

struct ClockTime {
  unsigned hour;
  unsigned minute;
  double second;
};

// [-]YYYY-MM-DD; a year of more than four digits may not start with a zero, and there is no year 0.
CalendarDate read_date(Scanner& scanner) {
  const bool negative_year = scanner.take(u'-');
  std::size_t year_digits = 0;
  const std::uint64_t year = scanner.digits(4, &year_digits);
  // The digit count exposes a padded year: "02024" has five digits but the value 2024, so it
  // raises. The limit of int keeps the cast in ParseDateTime exact, with either sign.
  if ((year_digits > 4 && year < 10000) || year == 0 ||
      year > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
    scanner.fail();
  }
  scanner.expect(u'-');
  const unsigned month = scanner.fixed_digits(2);
  scanner.expect(u'-');
  const unsigned day = scanner.fixed_digits(2);
  return {static_cast<std::int64_t>(year) * (negative_year ? -1 : 1), month, day};
}

// hh:mm:ss with an optional fraction of a second.
ClockTime read_time(Scanner& scanner) {
  const unsigned hour = scanner.fixed_digits(2);
  scanner.expect(u':');
  const unsigned minute = scanner.fixed_digits(2);
  scanner.expect(u':');
  return {hour, minute, read_seconds(scanner)};
}

// Fields within their ranges; 24:00:00 is the end of a day.
bool is_valid(const CalendarDate& date, const ClockTime& time) {
  // This form is kept as hour 24 and not moved to the next day, so users of the result can meet
  // that hour.
  const bool end_of_day = time.hour == 24 && time.minute == 0 && time.second == 0.0;
  return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= days_in_month(date.year, date.month) && (time.hour <= 23 || end_of_day) &&
         time.minute <= 59 && time.second < 60.0;
}

int read_timezone(Scanner& scanner, bool* has_timezone) {
  *has_timezone = true;
  if (scanner.take(u'Z')) return 0;
  const bool west = scanner.take(u'-');
  if (!west) scanner.expect(u'+');
  const unsigned hours = scanner.fixed_digits(2);
  scanner.expect(u':');
  const unsigned minutes = scanner.fixed_digits(2);
  const int offset = static_cast<int>(hours * 60 + minutes);
  // Both tests are needed: "+13:60" adds up to 840, which is within the limit, so only the minutes
  // test stops it; "+14:01" gives 841 and fails the other.
  if (minutes > 59 || offset > kMaxTimezoneMinutes) scanner.fail();
  // Offsets east of UTC are positive: "-05:30" gives -330.
  return west ? -offset : offset;
}

// Seconds of a duration, as ticks: the whole seconds already read, an optional fraction (cut to
// 100 ns) and "S". Without whole seconds the fraction must have a digit.
std::uint64_t duration_seconds_ticks(Scanner& scanner, std::uint64_t whole, bool has_whole) {
  std::uint64_t ticks = 0;
  if (__builtin_mul_overflow(whole, static_cast<std::uint64_t>(DayTimeDuration::kTicksPerSecond),
                             &ticks)) {
    scanner.fail();
  }
  if (scanner.take(u'.')) {
    if (!has_whole && !scanner.digit_next()) scanner.fail();
    // The first decimal is worth a tenth of a second, 1000000 ticks, so ".5" adds 5000000. From
    // the eighth digit on, digits are passed over without being added, so nothing is rounded up.
    std::uint64_t scale = DayTimeDuration::kTicksPerSecond / 10;
    for (int i = 0; scanner.digit_next(); ++i) {
      if (i < kFractionDigitsPerTick) ticks += scale * (scanner.peek() - u'0');
      scale /= 10;
      scanner.take(scanner.peek());
    }
  }
  scanner.expect(u'S');
  return ticks;
}

// Adds value × unit to total, raising on overflow.
void add_scaled(Scanner& scanner, std::uint64_t value, std::uint64_t unit, std::uint64_t* total) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(value, unit, &product) ||
      __builtin_add_overflow(*total, product, total)) {
    scanner.fail();
  }
}

// The components before "T": years, months, days, each at most once and in this order.
bool duration_date_part(Scanner& scanner, std::uint64_t* years, std::uint64_t* months,
                        std::uint64_t* ticks) {
  int next = 0;  // index of the first designator still allowed
  bool any = false;
  while (scanner.digit_next()) {
    const std::uint64_t value = scanner.digits(1);
    // A designator is taken only while `next` still allows it. "1Y2M" moves next to 1 and then 2;
    // in "2M1Y" the Y finds next at 2 and raises, as a repeated M does.
    if (next <= 0 && scanner.take(u'Y')) {
      *years = value, next = 1;
    } else if (next <= 1 && scanner.take(u'M')) {
      *months = value, next = 2;
    } else if (next <= 2 && scanner.take(u'D')) {
      // Days have a fixed length here and go straight into ticks, while years and months stay
      // apart because their length varies.
      add_scaled(scanner, value, DayTimeDuration::kTicksPerDay, ticks), next = 3;
    } else {
      scanner.fail();
    }
    any = true;
  }
  return any;
}

// The components after "T": hours, minutes, seconds, each at most once and in this order.
bool duration_time_part(Scanner& scanner, std::uint64_t* ticks) {
  int next = 0;
  bool any = false;
  // Packagers write a fraction of a second without its leading zero ("PT.5S"); it reads as 0.5 s.
  while (scanner.digit_next() || scanner.peek() == u'.') {
    const bool has_whole = scanner.digit_next();
    const std::uint64_t value = has_whole ? scanner.digits(1) : 0;
    if (next <= 0 && scanner.take(u'H')) {
      add_scaled(scanner, value, DayTimeDuration::kTicksPerHour, ticks), next = 1;
    } else if (next <= 1 && scanner.take(u'M')) {
      add_scaled(scanner, value, DayTimeDuration::kTicksPerMinute, ticks), next = 2;
    } else if (next <= 2) {
      // What is not H or M must be seconds, so "1.5H" ends up here and raises when H stands in
      // place of S. The value comes back already in ticks, hence the factor 1.
      add_scaled(scanner, 1, duration_seconds_ticks(scanner, value, has_whole), ticks), next = 3;
    } else {
      scanner.fail();
    }
    any = true;
  }
  return any;
}

// Gives the 6-bit value, or -1 for a character outside the alphabet. '=' gives -1 too, so
// DecodeBase64 has to handle padding before calling this.
int base64_value(XMLCh c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}

}  // namespace

// Stores the fields unchecked; ParseDateTime tests their ranges before it calls this.
DateTime::DateTime(int year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                   double second, bool has_timezone, int timezone_minutes)
    : year_(year),
      month_(month),
      day_(day),
      hour_(hour),
      minute_(minute),
      second_(second),
      has_timezone_(has_timezone),
      timezone_minutes_(timezone_minutes) {}

std::uint32_t ParseUnsigned32(const XMLCh* text) {
  return static_cast<std::uint32_t>(
      read_unsigned(text, std::numeric_limits<std::uint32_t>::max(), "an unsigned 32-bit integer"));
}

std::uint64_t ParseUnsigned64(const XMLCh* text) {
  return read_unsigned(text, std::numeric_limits<std::uint64_t>::max(),
                       "an unsigned 64-bit integer");
}

std::int32_t ParseSigned32(const XMLCh* text) {
  return static_cast<std::int32_t>(read_signed(text, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max(),
                                               "a signed 32-bit integer"));
}

std::int64_t ParseSigned64(const XMLCh* text) {
  return read_signed(text, std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max(), "a signed 64-bit integer");
}

// The comparison is exact in case, so "True" raises. The Scanner is made only to raise the error
// with the raw text.
bool ParseBoolean(const XMLCh* text) {
  const XmlSpan span = TrimXml(text);
  const XmlString value(span.begin, span.length);
  if (value == u"true" || value == u"1") return true;
  if (value == u"false" || value == u"0") return false;
  Scanner(text, "a boolean").fail();
}

double ParseDouble(const XMLCh* text) {
  Scanner scanner(text, "a double");
  const std::string ascii = scanner.ascii();
  if (ascii == "INF" || ascii == "+INF") return std::numeric_limits<double>::infinity();
  if (ascii == "-INF") return -std::numeric_limits<double>::infinity();
  if (ascii == "NaN") return std::numeric_limits<double>::quiet_NaN();
  // Check the lexical form first: the library reader would also take "inf", hex and the like.
  const bool negative = scanner.take(u'-');
  if (!negative) scanner.take(u'+');
  std::size_t digit_count = scanner.skip_digits();
  if (scanner.take(u'.')) digit_count += scanner.skip_digits();
  if (digit_count == 0) scanner.fail();
  if (scanner.take(u'e') || scanner.take(u'E')) {
    if (!scanner.take(u'-')) scanner.take(u'+');
    if (scanner.skip_digits() == 0) scanner.fail();
  }
  scanner.finish();
  // std::from_chars takes a leading minus but no plus, so a plus is stepped over. There is a first
  // character to look at, since a digit was required above.
  const std::size_t skip = ascii[0] == '+' ? 1 : 0;
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(ascii.data() + skip, ascii.data() + ascii.size(), value);
  // A number too large for a double, such as "1e999", has a valid form and raises only here.
  if (error != std::errc() || end != ascii.data() + ascii.size()) scanner.fail();
  return value;
}

DateTime ParseDateTime(const XMLCh* text) {
  Scanner scanner(text, "a date and time");
  const CalendarDate date = read_date(scanner);
  scanner.expect(u'T');
  const ClockTime time = read_time(scanner);
  bool has_timezone = false;
  // Text that ends after the time has no timezone; has_timezone keeps that apart from "Z",
  // although both give an offset of 0.
  const int timezone = scanner.at_end() ? 0 : read_timezone(scanner, &has_timezone);
  scanner.finish();
  // "2023-02-29T00:00:00" reads well field by field and raises here, as that February has 28 days.
  if (!is_valid(date, time)) scanner.fail();
  return DateTime(static_cast<int>(date.year), date.month, date.day, time.hour, time.minute,
                  time.second, has_timezone, timezone);
}

Duration ParseDuration(const XMLCh* text) {
  Scanner scanner(text, "a duration");
  const bool negative = scanner.take(u'-');
  scanner.expect(u'P');
  std::uint64_t years = 0, months = 0, ticks = 0;
  bool any = duration_date_part(scanner, &years, &months, &ticks);
  if (scanner.take(u'T')) {
    // A "T" with nothing after it raises even when a date part came before, as in "P1DT".
    if (!duration_time_part(scanner, &ticks)) scanner.fail();
    any = true;
  }
  scanner.finish();
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t total_months = months;
  // Holding years * 12 + months to the signed limit also bounds years and months one by one, so
  // the casts and the sign below cannot overflow.
  add_scaled(scanner, years, 12, &total_months);
  if (!any || total_months > kMax || ticks > kMax) scanner.fail();
  const std::int64_t sign = negative ? -1 : 1;
  // The sign goes to each part: "-P1Y2M" gives -1 year and -2 months.
  return Duration(sign * static_cast<std::int64_t>(years), sign * static_cast<std::int64_t>(months),
                  sign * static_cast<std::int64_t>(ticks));
}

// Each character adds 6 bits, and a byte leaves as soon as 8 are there. In "TWE=", "TW" makes 12
// bits, gives "M" and leaves 4; "E" makes 10, gives "a" and leaves 2, which one "=" covers.
// Whitespace may stand anywhere, and text without data gives an empty string.
std::string DecodeBase64(const XMLCh* text) {
  Scanner scanner(text, "base64 data");
  std::string bytes;
  std::uint32_t buffer = 0;
  int bits = 0, padding = 0;
  for (const XMLCh* c = text; c != nullptr && *c != 0; ++c) {
    if (IsXmlSpace(*c)) continue;
    if (*c == u'=') {
      ++padding;
      continue;
    }
    const int value = base64_value(*c);
    // Data after padding raises, so '=' can stand only at the end.
    if (value < 0 || padding > 0) scanner.fail();
    // Old bits shift out at the top of the buffer without effect, since only the lowest `bits` are
    // still to be read.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  // Whole groups of four: the leftover bits must be the zero fill that the padding covers.
  const bool whole_groups =
      (bits == 0 && padding == 0) || (bits == 4 && padding == 2) || (bits == 2 && padding == 1);
  // The mask picks the leftover bits: "TWF=" leaves 01 and raises, where "TWE=" leaves 00. A
  // single character in the last group leaves 6 bits, which none of the cases accepts.
  if (!whole_groups || (buffer & ((1u << bits) - 1)) != 0) scanner.fail();
  return bytes;
}

// URI syntax is not checked here: the text is only trimmed and converted.
std::string ParseUri(const XMLCh* text) { return ToUtf8(TrimXml(text)); }

}  // namespace xmlbind
