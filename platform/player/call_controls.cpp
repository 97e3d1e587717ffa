/*
 * Holds the one process-wide record through which tests steer back-end calls and watch what they
 * do. A call enters through call_refused, which asks the probe, waits at a closed gate and then
 * looks for a refusal; the test functions set these up and read the recordings back. One mutex
 * guards that state, a second guards a progress counter that wakes wait_for. The progress lock may
 * be taken while the main one is held, so the reverse order must not appear.
 */
#include "call_controls.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "zavpb_test.h"

namespace zavpb {
namespace {

constexpr auto kLookAgainAfter = std::chrono::milliseconds(5);

struct Refusal {
  int32_t result = 0;
  bool every_time = false;
};

// `held` counts threads inside pass_gate, and falls as each one wakes, not when the gate opens.
struct Gate {
  bool closed = false;
  int held = 0;
};

struct Controls {
  std::mutex mutex;
  std::condition_variable gates_changed;
  std::map<std::string, Refusal> refusals;
  std::map<std::string, Gate> gates;
  std::vector<test::DrmCall> drm_calls;
  std::map<uint32_t, std::chrono::nanoseconds> longest_provider_calls;
  std::atomic<bool (*)(void)> probe{nullptr};
  int violations = 0;
  std::string last_violation;

  std::mutex progress_mutex;
  std::condition_variable progress_changed;
  uint64_t progress = 0;
};

// Never destroyed: players' threads may still report while the process ends.
Controls& controls() {
  static Controls* const instance = new Controls;
  return *instance;
}

void check_probe(Controls& c, const char* call) {
  // The probe runs before `mutex` is locked, so it may take locks of its own without nesting them
  // in this one.
  bool (*const probe)(void) = c.probe.load();
  if (probe == nullptr || !probe()) return;
  const std::lock_guard<std::mutex> lock(c.mutex);
  ++c.violations;
  c.last_violation = std::string(call) + " called with the controller mutex held";
}

// `lock` must hold c.mutex; the wait releases it, so other calls and open_gate get through
// meanwhile.
void pass_gate(Controls& c, std::unique_lock<std::mutex>& lock, const std::string& call) {
  const auto gate = c.gates.find(call);
  if (gate == c.gates.end() || !gate->second.closed) return;
  ++gate->second.held;
  // Lets a wait_for on held_count see the new arrival at once.
  signal_progress();
  // The gate is looked up again by name after the wait, so entries must stay in the map while a
  // thread is held.
  c.gates_changed.wait(lock, [&] { return !c.gates[call].closed; });
  --c.gates[call].held;
}

}  // namespace

bool call_refused(const char* call, int32_t& result) {
  Controls& c = controls();
  check_probe(c, call);
  std::unique_lock<std::mutex> lock(c.mutex);
  // With nothing set up a call passes without building a string.
  if (c.refusals.empty() && c.gates.empty()) return false;
  const std::string name(call);
  pass_gate(c, lock, name);
  // Looked up after the gate, so a refusal set while the call was held still applies to it.
  const auto refusal = c.refusals.find(name);
  if (refusal == c.refusals.end()) return false;
  result = refusal->second.result;
  // A one-time refusal is used up by the first call that meets it.
  if (!refusal->second.every_time) c.refusals.erase(refusal);
  return true;
}

void signal_progress() {
  Controls& c = controls();
  {
    const std::lock_guard<std::mutex> lock(c.progress_mutex);
    ++c.progress;
  }
  c.progress_changed.notify_all();
}

void record_provider_call(uint32_t player, std::chrono::nanoseconds took) {
  const std::lock_guard<std::mutex> lock(controls().mutex);
  std::chrono::nanoseconds& longest = controls().longest_provider_calls[player];
  longest = std::max(longest, took);
}

void record_drm_call(const char* call, uint32_t player, uint32_t value,
                     const IZAV_PB_CTRL_ENCRYPT_INFO_T* info) {
  test::DrmCall recorded;
  recorded.call = call;
  recorded.player = player;
  recorded.value = value;
  if (info != nullptr) {
    recorded.info = *info;
    const bool marlin = info->eEncryptMode == IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN;
    // The count comes from the caller's record, so it is capped at the array's size.
    const int count = std::min<int>(info->ui1_valid_cnt, IZAV_PB_CTRL_ENCRYPT_ENTRY_COUNT);
    for (int index = 0; index < count; ++index) {
      const char* text = marlin ? info->uEncryptInfo.tMarlin[index].pu1ContentId
                                : info->uEncryptInfo.tPlayReady[index].pu1ContentId;
      // The texts are copied, so a test can read them after the caller's memory is gone; a null
      // one still takes its place in the list.
      recorded.content_ids.emplace_back(text == nullptr ? "" : text);
    }
  }
  {
    const std::lock_guard<std::mutex> lock(controls().mutex);
    controls().drm_calls.push_back(std::move(recorded));
  }
  signal_progress();
}

namespace test {

void refuse_call(const std::string& call, int32_t result, bool every_time) {
  const std::lock_guard<std::mutex> lock(controls().mutex);
  controls().refusals[call] = Refusal{result, every_time};
}

void close_gate(const std::string& call) {
  const std::lock_guard<std::mutex> lock(controls().mutex);
  controls().gates[call].closed = true;
}

void open_gate(const std::string& call) {
  {
    const std::lock_guard<std::mutex> lock(controls().mutex);
    controls().gates[call].closed = false;
  }
  controls().gates_changed.notify_all();
}

int held_count(const std::string& call) {
  const std::lock_guard<std::mutex> lock(controls().mutex);
  const auto gate = controls().gates.find(call);
  return gate == controls().gates.end() ? 0 : gate->second.held;
}

void set_lock_probe(bool (*probe)(void)) { controls().probe.store(probe); }

int lock_violations() {
  const std::lock_guard<std::mutex> lock(controls().mutex);
  return controls().violations;
}

std::string last_violation() {
  const std::lock_guard<std::mutex> lock(controls().mutex);
  return controls().last_violation;
}

std::chrono::nanoseconds longest_provider_call(uint32_t player) {
  const std::lock_guard<std::mutex> lock(controls().mutex);
  const auto found = controls().longest_provider_calls.find(player);
  return found == controls().longest_provider_calls.end() ? std::chrono::nanoseconds(0)
                                                          : found->second;
}

std::vector<DrmCall> drm_calls() {
  const std::lock_guard<std::mutex> lock(controls().mutex);
  return controls().drm_calls;
}

bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  Controls& c = controls();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    // The counter is read before the condition is tried: progress made during the check then
    // differs from `seen` and ends the wait at once.
    uint64_t seen = 0;
    {
      const std::lock_guard<std::mutex> lock(c.progress_mutex);
      seen = c.progress;
    }
    // The condition may call into the stand-in, so it runs without the progress lock.
    if (condition()) return true;
    // Conditions that the stand-in does not see change are looked at again after a short while.
    const auto next_look = std::min(deadline, std::chrono::steady_clock::now() + kLookAgainAfter);
    std::unique_lock<std::mutex> lock(c.progress_mutex);
    c.progress_changed.wait_until(lock, next_look, [&] { return c.progress != seen; });
    // One last look at the deadline, so even a zero limit tries the condition.
    if (std::chrono::steady_clock::now() >= deadline) return condition();
  }
}

void reset() {
  Controls& c = controls();
  {
    const std::lock_guard<std::mutex> lock(c.mutex);
    // Gates are opened but not erased, since held threads still lower their counts on these
    // entries.
    for (auto& gate : c.gates) gate.second.closed = false;
    c.refusals.clear();
    c.drm_calls.clear();
    c.longest_provider_calls.clear();
    c.violations = 0;
    c.last_violation.clear();
  }
  c.probe.store(nullptr);
  c.gates_changed.notify_all();
}

}  // namespace test
}  // namespace zavpb
