// The trace file: one JSON line per application event and per download, in the order they
// happened, each with the milliseconds since dashplay started.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

namespace dashplay {

class Trace {
 public:
  // No file: nothing is written. Throws std::runtime_error when the file cannot be made.
  explicit Trace(const std::string& path);

  void event(uint32_t handle, uint32_t event, uint64_t datum);
  void download(uint32_t stream, const char* kind, const std::string& url, long status,
                uint64_t start_ms, uint64_t duration_ms);

 private:
  uint64_t elapsed_ms() const;
  void write(const std::string& line);

  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::ofstream file_;
};

}  // namespace dashplay
