/*
 * Turns events and downloads into JSON objects and appends them to a file, one per line. Both
 * entry points stamp and build their line before taking the lock, then hand it to write(), where
 * threads take turns. With an empty path the file is never opened and both return at once.
 */
#include "trace.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace dashplay {

Trace::Trace(const std::string& path) {
  if (path.empty()) return;
  file_.open(path, std::ios::out | std::ios::trunc);
  if (!file_) throw std::runtime_error("the trace file " + path + " could not be written");
}

// Counts from this object's construction on a steady clock, so changes to the system time do not
// affect it.
uint64_t Trace::elapsed_ms() const {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start_)
                                   .count());
}

void Trace::event(uint32_t handle, uint32_t event, uint64_t datum) {
  if (!file_.is_open()) return;
  write(nlohmann::json{{"ms", elapsed_ms()}, {"handle", handle}, {"event", event}, {"datum", datum}}
            .dump());
}

void Trace::download(uint32_t stream, const char* kind, const std::string& url, long status,
                     uint64_t start_ms, uint64_t duration_ms) {
  if (!file_.is_open()) return;
  // URLs come from the network: invalid UTF-8 is replaced rather than refused.
  write(nlohmann::json{{"ms", elapsed_ms()},
                       {"stream", stream},
                       {"kind", kind},
                       {"url", url},
                       {"status", status},
                       {"start_ms", start_ms},
                       {"duration_ms", duration_ms}}
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The lock keeps lines from mixing, and flushing each one leaves earlier lines in the file if the
// process dies.
void Trace::write(const std::string& line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  file_ << line << '\n';
  file_.flush();
}

}  // namespace dashplay
