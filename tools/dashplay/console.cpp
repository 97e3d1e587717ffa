/*
 * Swaps file descriptors so that the process's standard output lands in a log file while this
 * object keeps a duplicate of the original for its own lines. If either descriptor cannot be had,
 * output stays shared and the log name stays empty.
 */
#include "console.h"

#include <fcntl.h>
#include <unistd.h>

namespace dashplay {

Console::Console(bool verbose, const std::string& module_log) {
  terminal_ = isatty(STDOUT_FILENO) != 0;
  if (verbose) return;
  const int own = dup(STDOUT_FILENO);
  const int log = open(module_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (own < 0 || log < 0) {
    if (own >= 0) close(own);
    if (log >= 0) close(log);
    return;
  }
  // Text still buffered in stdout must leave before the swap, or it would end up in the log.
  std::fflush(stdout);
  dup2(log, STDOUT_FILENO);
  close(log);
  out_ = fdopen(own, "w");
  if (out_ == nullptr) out_ = stderr;
  module_log_ = module_log;
}

Console::~Console() {
  if (live_shown_) std::fputc('\n', out_);
  std::fflush(out_);
  if (out_ != stdout && out_ != stderr) std::fclose(out_);
}

void Console::live(const std::string& line) {
  if (!terminal_) return;
  std::fprintf(out_, "\r\033[K%s", line.c_str());
  std::fflush(out_);
  live_shown_ = true;
}

void Console::say(const std::string& line) {
  if (live_shown_) std::fputs("\r\033[K", out_);
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
  live_shown_ = false;
}

}  // namespace dashplay
