// Waiting on a condition in tests: poll it until it holds or a generous deadline passes.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zavdash::test {

// True as soon as `condition` holds; false when it still does not after `limit`.
inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace zavdash::test
