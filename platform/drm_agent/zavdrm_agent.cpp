// The DRM agent's stand-in. Everything it keeps sits under one mutex; the notification callback is
// called from the agent's completion thread with that mutex released.
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zavdrm.h"
#include "zavdrm_test.h"

// Simulates a DRM agent whose answers a test scripts in advance. The exported zavDrm calls look up
// an instance, record what the caller passed in and answer from the scripted state, while the
// zavdrm_test calls set that state, read back what was recorded and count opens and closes. Marlin
// processing also queues a completion, which goes to the completion thread at once, waits for the
// test to release it, or is dropped. PlayReady processing answers only through its return value.
// Scripted answers belong to the agent, not to an instance, so they must be set before the call
// that should see them.
#define ZAVDRM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Instance {
  uint32_t kind = 0;
  // True for an instance made by zavdrm_test_application_instance; its close is counted apart from
  // those of instances opened through zavDrmOpen.
  bool application = false;
  ZAVDRM_NOTIFY_FCT notify = nullptr;
};

// Holds its own copy of the callback and result, so closing the instance or changing the scripted
// result afterwards does not alter a completion already queued.
struct Pending {
  ZAVDRM_NOTIFY_FCT notify;
  int32_t result;
};

struct Agent {
  std::mutex mutex;
  std::condition_variable wake;
  std::map<uint32_t, Instance> instances;
  uint32_t next_instance = 0x100;
  std::vector<int32_t> playready_results;
  // Counts only calls made while a result list is set; it picks the next entry of that list.
  size_t playready_calls = 0;
  uint32_t recent_result = 0;
  uint32_t recent_initiator = 0;
  ZAVDRM_TEST_COMPLETION completion = ZAVDRM_TEST_COMPLETE_AT_ONCE;
  int32_t completion_result = 0;
  bool has_content_url = false;
  std::string content_url;
  // Says whether the licence record of the same index may be handed out; a reset clears these
  // flags and leaves the records as they are.
  bool has_licence[3] = {false, false, false};
  ZAVDRM_INFO_T licences[3];
  ZAVDRM_TEST_COUNTS counts{};
  std::map<uint32_t, std::string> items;
  std::string token;
  std::vector<uint8_t> header;
  std::deque<Pending> due;   // completions for the thread to deliver
  std::deque<Pending> held;  // completions waiting for the test
  bool thread_started = false;
  bool hold_queries = false;  // a get for the recent result waits until the test lets it go
  uint32_t waiting_queries = 0;
  std::condition_variable queries_released;
};

Agent& agent() {
  static Agent* the_agent = new Agent();  // lives as long as the process, like its thread
  return *the_agent;
}

// The blocks are plain bytes addressed by offset, so words are copied with memcpy, which needs no
// alignment and breaks no aliasing rule.
uint32_t word_at(const uint8_t* bytes, int offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}
void put_word(uint8_t* bytes, int offset, uint32_t value) {
  std::memcpy(bytes + offset, &value, sizeof value);
}
// Copies as many bytes as a pointer has on the platform, 4 or 8, so the block must have that much
// room at the offset.
uintptr_t address_at(const uint8_t* bytes, int offset) {
  uintptr_t value = 0;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}
void put_address(uint8_t* bytes, int offset, uintptr_t value) {
  std::memcpy(bytes + offset, &value, sizeof value);
}

void completion_thread() {
  Agent& a = agent();
  std::unique_lock<std::mutex> lock(a.mutex);
  while (true) {
    // The condition is tested before sleeping, so a completion queued before the thread first gets
    // here is not missed.
    a.wake.wait(lock, [&] { return !a.due.empty(); });
    // Copied and removed while the mutex is still held, because the queue may change as soon as it
    // is released. The callback can then call back into the agent without deadlock.
    const Pending pending = a.due.front();
    a.due.pop_front();
    lock.unlock();
    pending.notify(ZAVDRM_NFY_EVT_PROCESS_DONE, 0, pending.result);
    lock.lock();
  }
}

// With the mutex held.
void schedule(Agent& a, ZAVDRM_NOTIFY_FCT notify) {
  if (notify == nullptr || a.completion == ZAVDRM_TEST_COMPLETE_NEVER) return;
  const Pending pending{notify, a.completion_result};
  // Held completions keep the result that was set when they were scheduled, not the one in force
  // at release.
  if (a.completion == ZAVDRM_TEST_COMPLETE_ON_RELEASE) {
    a.held.push_back(pending);
    return;
  }
  a.due.push_back(pending);
  // The thread is started with the first completion due. It blocks on the mutex until the current
  // call returns, so the callback cannot run inside the processing call that caused it.
  if (!a.thread_started) {
    std::thread(completion_thread).detach();
    a.thread_started = true;
  }
  a.wake.notify_all();
}

// Returns the full length even when the copy is cut short, so a null buffer can be used to ask for
// the size. With 10 bytes stored and room for 4, it copies 4 and returns 10. No terminator is
// added.
size_t copy_out(const void* from, size_t length, void* out, size_t size) {
  if (out != nullptr) std::memcpy(out, from, length < size ? length : size);
  return length;
}

int32_t process_playready(Agent& a, const uint8_t* block) {
  const uint32_t length = word_at(block, ZAVDRM_PR_HEADER_LENGTH_OFFSET);
  const auto* header =
      reinterpret_cast<const uint8_t*>(address_at(block, ZAVDRM_PR_HEADER_POINTER_OFFSET));
  // A null header is recorded as empty whatever length the block gives.
  a.header.assign(header, header + (header == nullptr ? 0 : length));
  ++a.counts.processed[ZAVDRM_KIND_PLAYREADY];
  if (a.playready_results.empty()) return 0;
  // The last result repeats once the list is used up: with results 5 and 7, successive calls
  // return 5, 7, 7.
  const size_t turn = a.playready_calls < a.playready_results.size()
                          ? a.playready_calls
                          : a.playready_results.size() - 1;
  ++a.playready_calls;
  return a.playready_results[turn];
}

// Marlin answers are written into the caller's block before the processing returns.
int32_t process_marlin(Agent& a, uint8_t* block, ZAVDRM_NOTIFY_FCT notify) {
  ++a.counts.processed[ZAVDRM_KIND_MARLIN];
  if (word_at(block, ZAVDRM_PROCESS_MODE_OFFSET) == ZAVDRM_PROCESS_MODE_MS3) {
    char* url = reinterpret_cast<char*>(address_at(block, ZAVDRM_MS3_URL_POINTER_OFFSET));
    if (a.has_content_url && url != nullptr) {
      // Clears the whole buffer, so the caller must provide ZAVDRM_MS3_URL_SIZE bytes; a longer
      // URL is cut to leave room for the terminator.
      std::memset(url, 0, ZAVDRM_MS3_URL_SIZE);
      std::snprintf(url, ZAVDRM_MS3_URL_SIZE, "%s", a.content_url.c_str());
    } else {
      // A zeroed pointer in the caller's own block is how it learns that there is no content URL.
      put_address(block, ZAVDRM_MS3_URL_POINTER_OFFSET, 0);
    }
  } else {
    const uint32_t length = word_at(block, ZAVDRM_MARLIN_TOKEN_LENGTH_OFFSET);
    const char* token =
        reinterpret_cast<const char*>(address_at(block, ZAVDRM_MARLIN_TOKEN_POINTER_OFFSET));
    // Taken by length, so zero bytes inside the token are kept.
    a.token.assign(token == nullptr ? "" : std::string(token, length));
    put_word(block, ZAVDRM_MARLIN_LICENCE_READY_OFFSET, 1u);
  }
  schedule(a, notify);
  return 1;
}

}  // namespace

ZAVDRM_EXPORT int32_t zavDrmOpen(uint32_t* instance, uint32_t kind, ZAVDRM_NOTIFY_FCT notify) {
  Agent& a = agent();
  const std::lock_guard<std::mutex> lock(a.mutex);
  if (instance == nullptr || kind > ZAVDRM_KIND_PLAYREADY) return -1;
  *instance = a.next_instance++;
  a.instances[*instance] = Instance{kind, false, notify};
  ++a.counts.opened;
  ++a.counts.open_now;
  return 0;
}

ZAVDRM_EXPORT int32_t zavDrmSet(uint32_t instance, ZAVDRM_INFO_T* info) {
  Agent& a = agent();
  const std::lock_guard<std::mutex> lock(a.mutex);
  if (info == nullptr || a.instances.count(instance) == 0) return -1;
  const uint32_t item = word_at(info->au1Bytes, ZAVDRM_INFO_ITEM_OFFSET);
  const char* bytes =
      reinterpret_cast<const char*>(address_at(info->au1Bytes, ZAVDRM_INFO_POINTER_OFFSET));
  const uint32_t length = word_at(info->au1Bytes, ZAVDRM_INFO_LENGTH_OFFSET);
  // Items are kept by item number for the whole agent, so a later set through another instance
  // replaces the value. A null pointer stores an empty item.
  a.items[item] = bytes == nullptr ? std::string() : std::string(bytes, length);
  return 0;
}

ZAVDRM_EXPORT int32_t zavDrmProcess(uint32_t instance, ZAVDRM_PROCESS_PARAM_T* param) {
  Agent& a = agent();
  const std::lock_guard<std::mutex> lock(a.mutex);
  const auto found = a.instances.find(instance);
  if (param == nullptr || found == a.instances.end()) return -1;
  if (found->second.kind == ZAVDRM_KIND_PLAYREADY) return process_playready(a, param->au1Bytes);
  return process_marlin(a, param->au1Bytes, found->second.notify);
}

ZAVDRM_EXPORT int32_t zavDrmGet(uint32_t instance, ZAVDRM_INFO_T* info) {
  Agent& a = agent();
  std::unique_lock<std::mutex> lock(a.mutex);
  if (info == nullptr || a.instances.count(instance) == 0) return -1;
  if (word_at(info->au1Bytes, ZAVDRM_INFO_ITEM_OFFSET) == ZAVDRM_GET_RECENT_RESULT) {
    // Raised for every such query, but the mutex is given up only while waiting, so a test sees a
    // non-zero count only when a query is really blocked.
    ++a.waiting_queries;
    a.queries_released.wait(lock, [&] { return !a.hold_queries; });
    --a.waiting_queries;
    // Read after the wait, so a held query reports the values in force when it is let go, not
    // those at the time of the call.
    put_word(info->au1Bytes, ZAVDRM_RECENT_RESULT_OFFSET, a.recent_result);
    put_word(info->au1Bytes, ZAVDRM_RECENT_INITIATOR_OFFSET, a.recent_initiator);
    return 0;
  }
  const auto found = a.instances.find(instance);
  if (found == a.instances.end()) return -1;
  const uint32_t kind = found->second.kind;
  // Licences are kept per kind: every instance of a kind gets the same record, and the get fails
  // while none is set.
  if (!a.has_licence[kind]) return -1;
  *info = a.licences[kind];
  return 0;
}

ZAVDRM_EXPORT int32_t zavDrmClose(uint32_t instance, uint32_t /*kind*/) {
  Agent& a = agent();
  const std::lock_guard<std::mutex> lock(a.mutex);
  const auto found = a.instances.find(instance);
  // A closed instance is erased, so closing it again ends here, as does closing a handle that was
  // never given out.
  if (found == a.instances.end()) {
    ++a.counts.double_closes;
    return -1;
  }
  if (found->second.application) {
    ++a.counts.application_closes;
  } else {
    ++a.counts.closed;
    --a.counts.open_now;
  }
  a.instances.erase(found);
  return 0;
}

// ---- Test controls ---------------------------------------------------------------------------

ZAVDRM_EXPORT void zavdrm_test_reset(void) {
  Agent& a = agent();
  const std::lock_guard<std::mutex> lock(a.mutex);
  // Instances still open are added to the leaks of earlier rounds: 1 leaked before and 2 open now
  // gives 3, which survives the clearing of the counts.
  const uint32_t leaked = a.counts.leaked + a.counts.open_now;
  const uint32_t next = a.next_instance;
  const bool started = a.thread_started;
  std::deque<Pending> due;
  // Completions not yet taken by the thread are dropped; one it has already taken may still be
  // delivered after the reset.
  due.swap(a.due);
  a.instances.clear();
  a.held.clear();
  a.items.clear();
  a.token.clear();
  a.header.clear();
  a.playready_results.clear();
  a.playready_calls = 0;
  a.recent_result = a.recent_initiator = 0;
  a.completion = ZAVDRM_TEST_COMPLETE_AT_ONCE;
  a.completion_result = 0;
  a.has_content_url = false;
  for (bool& has : a.has_licence) has = false;
  a.counts = ZAVDRM_TEST_COUNTS{};
  a.counts.leaked = leaked;
  a.next_instance = next;  // instances are never given out twice
  // The thread outlives a reset; forgetting it would start a second one beside it.
  a.thread_started = started;
  // Lets blocked queries go. The count of waiting queries is left alone, since each one lowers it
  // on waking and a zeroed count would wrap around.
  a.hold_queries = false;
  a.queries_released.notify_all();
}

ZAVDRM_EXPORT void zavdrm_test_set_playready_process_results(const int32_t* results, size_t count) {
  const std::lock_guard<std::mutex> lock(agent().mutex);
  agent().playready_results.assign(results, results + count);
  // A new list starts from its first entry; an empty one makes PlayReady processing return 0
  // again.
  agent().playready_calls = 0;
}
ZAVDRM_EXPORT void zavdrm_test_set_recent(uint32_t result, uint32_t initiator) {
  const std::lock_guard<std::mutex> lock(agent().mutex);
  agent().recent_result = result;
  agent().recent_initiator = initiator;
}
ZAVDRM_EXPORT void zavdrm_test_set_completion(ZAVDRM_TEST_COMPLETION how, int32_t result) {
  const std::lock_guard<std::mutex> lock(agent().mutex);
  agent().completion = how;
  agent().completion_result = result;
}
ZAVDRM_EXPORT void zavdrm_test_set_content_url(const char* url) {
  const std::lock_guard<std::mutex> lock(agent().mutex);
  // An empty URL still counts as present; only null means that there is none.
  agent().has_content_url = url != nullptr;
  agent().content_url = url == nullptr ? "" : url;
}
ZAVDRM_EXPORT void zavdrm_test_release_completion(void) {
  Agent& a = agent();
  const std::lock_guard<std::mutex> lock(a.mutex);
  const ZAVDRM_TEST_COMPLETION how = a.completion;
  // Switched for the loop so that schedule puts each completion in the due queue. In release mode
  // it would append to the held queue being walked.
  a.completion = ZAVDRM_TEST_COMPLETE_AT_ONCE;
  for (const Pending& pending : a.held) {
    a.completion_result = pending.result;
    schedule(a, pending.notify);
  }
  a.held.clear();
  a.completion = how;
}
ZAVDRM_EXPORT void zavdrm_test_hold_queries(int hold) {
  Agent& a = agent();
  {
    const std::lock_guard<std::mutex> lock(a.mutex);
    a.hold_queries = hold != 0;
  }
  a.queries_released.notify_all();
}
ZAVDRM_EXPORT void zavdrm_test_set_licence(uint32_t kind, const ZAVDRM_INFO_T* licence) {
  const std::lock_guard<std::mutex> lock(agent().mutex);
  if (kind > ZAVDRM_KIND_PLAYREADY) return;
  agent().has_licence[kind] = licence != nullptr;
  if (licence != nullptr) agent().licences[kind] = *licence;
}
ZAVDRM_EXPORT uint32_t zavdrm_test_application_instance(uint32_t kind, int valid) {
  Agent& a = agent();
  const std::lock_guard<std::mutex> lock(a.mutex);
  const uint32_t instance = a.next_instance++;
  // With no callback, Marlin processing on this instance completes silently, and it is not counted
  // as opened, so it can never appear as a leak.
  a.instances[instance] = Instance{kind, true, nullptr};
  if (valid != 0) a.recent_initiator = ZAVDRM_INITIATOR_VALID_INSTANCE;
  return instance;
}
ZAVDRM_EXPORT ZAVDRM_TEST_COUNTS zavdrm_test_counts(void) {
  Agent& a = agent();
  const std::lock_guard<std::mutex> lock(a.mutex);
  ZAVDRM_TEST_COUNTS counts = a.counts;
  // The two waiting figures are filled in on the copy, from the live state at the time of the
  // call.
  counts.waiting_completions = static_cast<uint32_t>(a.held.size());
  counts.waiting_queries = a.waiting_queries;
  return counts;
}
ZAVDRM_EXPORT size_t zavdrm_test_last_item(uint32_t item, char* out, size_t size) {
  const std::lock_guard<std::mutex> lock(agent().mutex);
  const auto found = agent().items.find(item);
  // An item never set and an item set to nothing both give 0.
  if (found == agent().items.end()) return 0;
  return copy_out(found->second.data(), found->second.size(), out, size);
}
ZAVDRM_EXPORT size_t zavdrm_test_last_token(char* out, size_t size) {
  const std::lock_guard<std::mutex> lock(agent().mutex);
  return copy_out(agent().token.data(), agent().token.size(), out, size);
}
ZAVDRM_EXPORT size_t zavdrm_test_last_header(uint8_t* out, size_t size) {
  const std::lock_guard<std::mutex> lock(agent().mutex);
  return copy_out(agent().header.data(), agent().header.size(), out, size);
}
