// The command line of dashplay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dashplay {

// One --at SECONDS:ACTION, counted from Play.
struct TimedAction {
  double at_s = 0.0;
  std::string verb;  // seek, pause, play, stop, audio, video, subtitle, preselection
  uint64_t value = 0;
};

struct Options {
  std::vector<std::string> urls;  // one to four
  bool fast = false;
  bool tracks = false;  // open, list the tracks, close
  std::optional<double> for_s;
  std::optional<uint64_t> start_ms;
  std::string lang;
  std::string user_agent, cookie, proxy, ca, cert, key;
  std::vector<TimedAction> actions;  // in time order
  std::string save_dir;
  std::string trace_file;
  bool verbose = false;
};

// Parses the command line. Bad usage prints why and the usage to standard error and ends the
// program with status 2; --help prints the usage and ends it with 0.
Options parse_options(int argc, char** argv);

}  // namespace dashplay
