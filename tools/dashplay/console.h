// dashplay's own output. The module writes its log lines to standard output; unless --verbose
// asks to see them they go to a file, and dashplay keeps the terminal for itself.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "playback_states.h"

namespace dashplay {

class Console {
 public:
  // Sends the process's standard output to `module_log` unless `verbose`.
  Console(bool verbose, const std::string& module_log);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Replaces the live line; only on a terminal.
  void live(const std::string& line);
  // A line of its own, after the live line if one is shown.
  void say(const std::string& line);
  const std::string& module_log() const { return module_log_; }

 private:
  FILE* out_ = stdout;
  bool terminal_ = false;
  bool live_shown_ = false;
  std::string module_log_;
};

}  // namespace dashplay
