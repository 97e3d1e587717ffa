// The application's events as a test's notification callback hears them, from any thread of the
// module, kept in the order they came for the test to look at and to wait on. One list serves the
// whole test process.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavdash::test {

struct HeardEvent {
  uint32_t code;
  uint64_t datum;
  uint32_t handle = 0;
  uint32_t tag = 0;  // the tag given to Open
};

// Stands for the events of every tag where a tag selects some of them.
inline constexpr uint32_t kEveryTag = UINT32_MAX;
// How long a wait for an event lasts at most: generous, since a sanitiser or an emulator may run
// the module.
inline constexpr std::chrono::seconds kEventLimit{30};

// An IZAV_DASH_PB_NOTIFY_CB that keeps every event.
int32_t record_event(uint32_t handle, uint32_t event, uint32_t tag, uint64_t datum);

// Runs for each event on the callback's thread, before the event is kept and without the list's
// lock, so that a test can act from inside the application's callback (close the playback, copy
// a record that the datum points at) and whoever waits for the event sees what the hook did.
using EventHook = std::function<void(const HeardEvent&)>;
// Replaces the hook; an empty one removes it.
void on_each_event(EventHook hook);

void clear_events();
std::vector<HeardEvent> events();
std::vector<uint32_t> event_codes();
bool has_event(uint32_t code, uint64_t datum);
size_t count_events(uint32_t code, uint32_t tag = kEveryTag);
// How many events of `tag` came, of whatever code.
size_t count_events_of(uint32_t tag);
// The codes as text, for a failure message.
std::string event_text();

// True as soon as `code` of `tag` has come `times` times; false when it has not by kEventLimit.
bool wait_for_event(uint32_t code, uint32_t tag = kEveryTag, size_t times = 1);
// The datum of the first `code` of `tag`, once it has come; none after kEventLimit.
std::optional<uint64_t> wait_for_datum(uint32_t code, uint32_t tag = kEveryTag);
// The first event whose code is one of `codes`, once one has come; 0 after kEventLimit.
uint32_t wait_for_first_of(const std::set<uint32_t>& codes);

}  // namespace zavdash::test
