// The benchmark program. Like the tests it runs under a scratch root of its own, with the module's
// log in a file there, and prints every figure beside its reference and its limit. It fails when a
// figure is over its limit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "mpd_fetcher/fetcher.h"
#include "runtime/http_transfer.h"
#include "runtime/log.h"
#include "support/scratch_root.h"

namespace {

struct Figure {
  double measured = 0.0;
  double reference = 0.0;
  double allowed = 0.0;
  const char* unit = "ms";
  std::string rule;
};

// The counter names of each unit that figures.h reports in.
struct FigureUnit {
  const char* measured;
  const char* reference;
  const char* allowed;
  const char* printed;
};
constexpr FigureUnit kFigureUnits[] = {
    {"measured_ms", "reference_ms", "allowed_ms", "ms"},
    {"measured_bytes", "reference_bytes", "allowed_bytes", "B"},
};

// Prints as usual and keeps each figure; with repetitions, the median.
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) keep(run);
  }

  // The table of figures; false when any is over its limit.
  bool print_table() const {
    bool all_within = true;
    std::printf("\n%-44s %12s %12s %7s  %-34s %s\n", "figure", "measured", "reference", "ratio",
                "limit", "");
    for (const auto& [name, figure] : figures_) {
      const bool within = figure.measured <= figure.allowed;
      all_within = all_within && within;
      std::printf("%-44s %9.3f %-2s %9.3f %-2s %7.2f  %-34s %s\n", name.c_str(), figure.measured,
                  figure.unit, figure.reference, figure.unit, figure.measured / figure.reference,
                  figure.rule.c_str(), within ? "within" : "OVER");
    }
    return all_within;
  }

 private:
  void keep(const Run& run) {
    const FigureUnit* unit = nullptr;
    for (const FigureUnit& candidate : kFigureUnits)
      if (run.counters.count(candidate.allowed) != 0) unit = &candidate;
    if (run.error_occurred || run.iterations == 0 || unit == nullptr) return;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.run_type == Run::RT_Aggregate && !median) return;
    const std::string name =
        run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
    if (!median && figures_.count(name) != 0) return;
    figures_[name] = Figure{run.counters.at(unit->measured), run.counters.at(unit->reference),
                            run.counters.at(unit->allowed), unit->printed, run.report_label};
  }

  std::map<std::string, Figure> figures_;
};

// Level 0: only error lines, and those into the log file under the scratch root.
void quieten_the_module() {
  zavdash::test::write_level_file("0\n");
  IZavDashPb_read_loglevel();
}

int run_benchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  quieten_the_module();
  zavdash::initialise_http_once();
  if (mpd_fecther_lancher() != 0) return 1;
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  mpd_fecther_terminate();
  IZavDashPb_close_log_file();
  benchmark::Shutdown();
  return reporter.print_table() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = zavdash::test::scratch_root();
  const int result = run_benchmarks(argc, argv);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return result;
}
