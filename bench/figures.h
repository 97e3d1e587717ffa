// Each benchmark reports one figure: what it measured, its reference measured in the same run,
// and the time that its limit allows. main() prints them all in one table.
#pragma once

#include <benchmark/benchmark.h>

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

}  // namespace zavdash::bench
