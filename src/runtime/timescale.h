// The module's one conversion between timescale units and milliseconds or seconds. Segment times
// of live content are epoch-scale, and timescales reach 10,000,000, so a plain units * 1000
// overflows 64 bits; every conversion here is exact where the result fits and clamps where it
// does not. Plain functions without state, safe on any thread.
#pragma once

#include <cstdint>

namespace zavdash {

inline constexpr uint64_t kMsPerSecond = 1000;

// units * 1000 / timescale, truncated; UINT64_MAX when the result does not fit. A timescale of 0
// gives 0: the callers refuse such a timescale before they convert.
uint64_t timescale_to_ms(uint64_t units, uint32_t timescale);
// ms * timescale / 1000, truncated, with the same clamp.
uint64_t ms_to_timescale(uint64_t ms, uint32_t timescale);
// units / timescale in whole seconds, truncated; 0 for a timescale of 0.
uint64_t timescale_to_seconds(uint64_t units, uint32_t timescale);

// seconds * timescale truncated toward zero: 0 for a negative or NaN product, UINT64_MAX above
// the 64-bit range.
uint64_t seconds_to_timescale(double seconds, uint32_t timescale);
// The same product with halves rounded up: the truncated value, plus 1 when the dropped fraction
// is 0.5 or more.
uint64_t seconds_to_timescale_rounded(double seconds, uint32_t timescale);

// a + b, UINT64_MAX when the sum does not fit.
uint64_t saturating_add(uint64_t a, uint64_t b);

}  // namespace zavdash
