// Each benchmark reports one figure: what it measured, its reference measured in the same run,
// and what its limit allows. A figure is a time or an amount of heap; main() prints them all in
// one table, each in its own unit.
#pragma once

#include <benchmark/benchmark.h>

#include <limits>
#include <string>

namespace zavdash::bench {

// Sets the counters that the figure table reads. Times are totals over the run's iterations.
inline void report_figure(benchmark::State& state, double measured_s, double reference_s,
                          double allowed_s, const std::string& limit_rule) {
  const double iterations = static_cast<double>(state.iterations());
  state.counters["measured_ms"] = 1000.0 * measured_s / iterations;
  state.counters["reference_ms"] = 1000.0 * reference_s / iterations;
  state.counters["allowed_ms"] = 1000.0 * allowed_s / iterations;
  state.SetLabel(limit_rule);
}

// The same for a figure in bytes. The measured bytes are a total over the run's iterations; the
// reference and the allowance are fixed amounts, not measured.
inline void report_bytes_figure(benchmark::State& state, double measured_bytes,
                                double reference_bytes, double allowed_bytes,
                                const std::string& limit_rule) {
  const double iterations = static_cast<double>(state.iterations());
  state.counters["measured_bytes"] = measured_bytes / iterations;
  state.counters["reference_bytes"] = reference_bytes;
  state.counters["allowed_bytes"] = allowed_bytes;
  state.SetLabel(limit_rule);
}

// A figure in bytes that is shown for its own sake: its allowance is unbounded, so it is always
// within. `reference_bytes` is the scale that the ratio is read against.
inline void report_unlimited_bytes_figure(benchmark::State& state, double measured_bytes,
                                          double reference_bytes, const std::string& rule) {
  report_bytes_figure(state, measured_bytes, reference_bytes,
                      std::numeric_limits<double>::infinity(), rule);
}

}  // namespace zavdash::bench
