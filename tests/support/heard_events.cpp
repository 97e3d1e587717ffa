/*
 * Collects events from a notification callback into one process-wide list and lets test threads
 * read it or wait on it. record_event runs the hook, then appends the event under the list's mutex
 * and wakes the waiters. Queries such as has_event work on a copy taken by events(), while the
 * waits scan the list itself under the lock. Events stay until clear_events, so a wait can be met
 * by one that came before it began.
 */
#include "support/heard_events.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <utility>

namespace zavdash::test {
namespace {

struct HeardList {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<HeardEvent> events;
  EventHook hook;
};

HeardList& heard() {
  static HeardList list;
  return list;
}

bool matches(const HeardEvent& event, uint32_t code, uint32_t tag) {
  return event.code == code && (tag == kEveryTag || event.tag == tag);
}

// The first event that `found` accepts, once there is one; null after kEventLimit. The list's
// lock is held by `lock` when it returns.
template <typename Found>
const HeardEvent* wait_for_locked(std::unique_lock<std::mutex>& lock, Found found) {
  HeardList& list = heard();
  const HeardEvent* first = nullptr;
  list.changed.wait_for(lock, kEventLimit, [&] {
    const auto at = std::find_if(list.events.begin(), list.events.end(), found);
    // Points into the vector, whose elements a later push_back may move, so the result is valid
    // only while the caller keeps the lock.
    first = at == list.events.end() ? nullptr : &*at;
    return first != nullptr;
  });
  return first;
}

}  // namespace

int32_t record_event(uint32_t handle, uint32_t event, uint32_t tag, uint64_t datum) {
  HeardList& list = heard();
  const HeardEvent heard_event{event, datum, handle, tag};
  EventHook hook;
  {
    const std::lock_guard<std::mutex> lock(list.mutex);
    // Copied so that the hook can run with the mutex free: std::mutex is not recursive, and a hook
    // that calls events() would otherwise deadlock.
    hook = list.hook;
  }
  if (hook) hook(heard_event);
  const std::lock_guard<std::mutex> lock(list.mutex);
  list.events.push_back(heard_event);
  // Waiting threads may look for different codes or tags, so waking just one could pick a thread
  // that this event does not help.
  list.changed.notify_all();
  return 0;
}

void on_each_event(EventHook hook) {
  const std::lock_guard<std::mutex> lock(heard().mutex);
  heard().hook = std::move(hook);
}

void clear_events() {
  const std::lock_guard<std::mutex> lock(heard().mutex);
  heard().events.clear();
}

std::vector<HeardEvent> events() {
  const std::lock_guard<std::mutex> lock(heard().mutex);
  return heard().events;
}

std::vector<uint32_t> event_codes() {
  std::vector<uint32_t> codes;
  for (const HeardEvent& event : events()) codes.push_back(event.code);
  return codes;
}

bool has_event(uint32_t code, uint64_t datum) {
  for (const HeardEvent& event : events())
    if (event.code == code && event.datum == datum) return true;
  return false;
}

size_t count_events(uint32_t code, uint32_t tag) {
  const std::vector<HeardEvent> seen = events();
  return static_cast<size_t>(std::count_if(
      seen.begin(), seen.end(), [&](const HeardEvent& e) { return matches(e, code, tag); }));
}

size_t count_events_of(uint32_t tag) {
  const std::vector<HeardEvent> seen = events();
  return static_cast<size_t>(
      std::count_if(seen.begin(), seen.end(), [&](const HeardEvent& e) { return e.tag == tag; }));
}

std::string event_text() {
  std::ostringstream out;
  for (const uint32_t code : event_codes()) out << code << ' ';
  return out.str();
}

// Counts from the last clear_events, not from the call: with one match already kept, `times` = 2
// needs one more.
bool wait_for_event(uint32_t code, uint32_t tag, size_t times) {
  HeardList& list = heard();
  std::unique_lock<std::mutex> lock(list.mutex);
  return list.changed.wait_for(lock, kEventLimit, [&] {
    const auto count = std::count_if(list.events.begin(), list.events.end(),
                                     [&](const HeardEvent& e) { return matches(e, code, tag); });
    return static_cast<size_t>(count) >= times;
  });
}

std::optional<uint64_t> wait_for_datum(uint32_t code, uint32_t tag) {
  std::unique_lock<std::mutex> lock(heard().mutex);
  const HeardEvent* first =
      wait_for_locked(lock, [&](const HeardEvent& e) { return matches(e, code, tag); });
  if (first == nullptr) return std::nullopt;
  return first->datum;
}

// Order of arrival decides, not the order of the set: for codes {5, 7} and a list holding 7 then
// 5, the result is 7.
uint32_t wait_for_first_of(const std::set<uint32_t>& codes) {
  std::unique_lock<std::mutex> lock(heard().mutex);
  const HeardEvent* first =
      wait_for_locked(lock, [&](const HeardEvent& e) { return codes.count(e.code) != 0; });
  return first == nullptr ? 0 : first->code;
}

}  // namespace zavdash::test
