// The application's events as a test's notification callback hears them, from any thread of the
// module, kept for the test to look at.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace zavdash::test {

struct HeardEvent {
  uint32_t code;
  uint64_t datum;
};

namespace heard_detail {
inline std::mutex& lock() {
  static std::mutex mutex;
  return mutex;
}
inline std::vector<HeardEvent>& list() {
  static std::vector<HeardEvent> events;
  return events;
}
}  // namespace heard_detail

// An IZAV_DASH_PB_NOTIFY_CB that keeps every event.
inline int32_t record_event(uint32_t, uint32_t event, uint32_t, uint64_t datum) {
  const std::lock_guard<std::mutex> guard(heard_detail::lock());
  heard_detail::list().push_back({event, datum});
  return 0;
}

inline void clear_events() {
  const std::lock_guard<std::mutex> guard(heard_detail::lock());
  heard_detail::list().clear();
}

inline std::vector<HeardEvent> events() {
  const std::lock_guard<std::mutex> guard(heard_detail::lock());
  return heard_detail::list();
}

inline std::vector<uint32_t> event_codes() {
  std::vector<uint32_t> codes;
  for (const HeardEvent& event : events()) codes.push_back(event.code);
  return codes;
}

inline bool has_event(uint32_t code, uint64_t datum) {
  for (const HeardEvent& event : events())
    if (event.code == code && event.datum == datum) return true;
  return false;
}

}  // namespace zavdash::test
