#include "runtime/timescale.h"

#include <cmath>
#include <limits>

namespace zavdash {
namespace {

constexpr uint64_t kMaxUnits = std::numeric_limits<uint64_t>::max();
// 2^64 as a double: every double below it converts to uint64_t without overflow.
constexpr double kUnitsLimit = 18446744073709551616.0;

// value * multiplier / divisor, truncated, clamped to 64 bits. The value is split into quotient
// and remainder by the divisor, so that no intermediate product exceeds 64 bits on any target:
// both factors and the divisor fit 32 bits, so remainder * multiplier does too.
uint64_t scaled(uint64_t value, uint64_t multiplier, uint64_t divisor) {
  const uint64_t whole = value / divisor;
  const uint64_t part = value % divisor * multiplier / divisor;
  if (whole != 0 && multiplier > (kMaxUnits - part) / whole) return kMaxUnits;
  return whole * multiplier + part;
}

// The product as a double, or a negative value when it is NaN, so that it clamps to 0.
double product_of(double seconds, uint32_t timescale) {
  const double product = seconds * static_cast<double>(timescale);
  return std::isnan(product) ? -1.0 : product;
}

uint64_t clamped_units(double value) {
  if (value <= 0.0) return 0;
  if (value >= kUnitsLimit) return kMaxUnits;
  return static_cast<uint64_t>(value);
}

}  // namespace

uint64_t timescale_to_ms(uint64_t units, uint32_t timescale) {
  if (timescale == 0) return 0;
  return scaled(units, kMsPerSecond, timescale);
}

uint64_t ms_to_timescale(uint64_t ms, uint32_t timescale) {
  return scaled(ms, timescale, kMsPerSecond);
}

uint64_t timescale_to_seconds(uint64_t units, uint32_t timescale) {
  return timescale == 0 ? 0 : units / timescale;
}

uint64_t seconds_to_timescale(double seconds, uint32_t timescale) {
  return clamped_units(product_of(seconds, timescale));
}

uint64_t seconds_to_timescale_rounded(double seconds, uint32_t timescale) {
  const double product = product_of(seconds, timescale);
  const uint64_t truncated = clamped_units(product);
  if (truncated == kMaxUnits || product <= 0.0) return truncated;
  const bool half_or_more = product - static_cast<double>(truncated) >= 0.5;
  return half_or_more ? truncated + 1 : truncated;
}

uint64_t saturating_add(uint64_t a, uint64_t b) { return a > kMaxUnits - b ? kMaxUnits : a + b; }

}  // namespace zavdash
