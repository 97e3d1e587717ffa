// What the runtime tests share: capturing standard output and choosing the log level.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "runtime/log.h"
#include "runtime/paths.h"
#include "support/scratch_root.h"

namespace zavdash::test {

// Sends the process's standard output (descriptor 1) to a temporary file while it lives.
class ConsoleCapture {
 public:
  ConsoleCapture() : file_(std::tmpfile()) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    dup2(fileno(file_), STDOUT_FILENO);
  }
  ~ConsoleCapture() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    std::fclose(file_);
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Everything written so far.
  std::string text() const {
    std::fflush(stdout);
    struct stat status {};
    fstat(fileno(file_), &status);
    std::string text(static_cast<size_t>(status.st_size), '\0');
    if (pread(fileno(file_), text.data(), text.size(), 0) < 0) return {};
    return text;
  }

 private:
  FILE* file_;
  int saved_;
};

// What `work` writes to standard output. Assertions belong after the capture ends, or their reports
// would be captured too.
inline std::string console_output_of(const std::function<void()>& work) {
  const ConsoleCapture console;
  work();
  return console.text();
}

inline std::string log_file_path() { return rooted_path(kWritableDirectory) + "/Dash_Ctrl_Log"; }

inline std::string read_whole_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Writes `level_text` to the level file and reads it as initialisation does, opening the log file;
// what that prints to standard output is returned.
inline std::string read_log_level_from(const std::string& level_text) {
  std::filesystem::create_directories(rooted_path(kWritableDirectory) + "/dash");
  write_level_file(level_text);
  return console_output_of(IZavDashPb_read_loglevel);
}

}  // namespace zavdash::test
