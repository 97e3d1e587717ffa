// A storm on the loaded module: several threads call random operations through the operation
// table on the four handles, and the application's callback calls some of its own, while the
// origin holds answers back, cuts them short, stalls, redirects and fails. No call may crash or
// hang; afterwards every handle closes, Terminate answers 0, and no thread or descriptor of the
// module is left.
//
// ZAVDASH_STORM_OPERATIONS sets the number of operations (a short run by default) and
// ZAVDASH_STORM_SEED the seed; each thread draws from its own generator, seeded from it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/e2e_media.h"
#include "support/origin_server.h"
#include "support/wait.h"
#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"
#include "zavpb_test.h"
#include "zavpb_tools.h"

namespace zavdash::e2e {
namespace {

using test::LoggedRequest;
using test::OriginServer;
using test::ScriptedAnswer;

enum Slot : uint32_t {
  kOpen = 2,
  kClose = 3,
  kSetSpeed = 5,
  kPlay = 6,
  kPause = 7,
  kSeek = 8,
  kStop = 9,
  kGetTotalDuration = 11,
  kGetAudioTrackNumber = 12,
  kSetAudioTrack = 13,
  kGetPlaybackState = 17,
  kGetCurTime = 18,
  kGetVideoStreamNum = 21,
  kSetVideoTrack = 33,
  kGetBufferStatus = 35,
};

constexpr uint32_t kOk = IZAV_DASH_PB_ERROR_CODE_OK;
constexpr uint32_t kHandleSlots = IZAV_DASH_PB_HANDLE_COUNT;
constexpr uint64_t kDefaultOperations = 3000;
constexpr uint64_t kDefaultSeed = 1;
constexpr int kCallerThreads = 4;
constexpr uint32_t kTag = 1;
// A call that has not returned after this long counts as hung.
constexpr std::chrono::seconds kHungCall{90};
// Answers that stall hold a worker of the origin until it stops; a few of them are enough.
constexpr int kMostStalls = 6;
constexpr uint32_t kSegmentsMade = 4;
constexpr uint32_t kNormalSpeed = 100000;
constexpr int kMostPauseUs = 4000;

uint64_t from_environment(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

size_t entries_in(const char* folder) {
  size_t count = 0;
  DIR* directory = opendir(folder);
  if (directory == nullptr) return 0;
  while (const dirent* entry = readdir(directory)) count += entry->d_name[0] != '.';
  closedir(directory);
  return count;
}
size_t thread_count() { return entries_in("/proc/self/task"); }
// The listing's own descriptor is counted in both figures alike.
size_t descriptor_count() { return entries_in("/proc/self/fd"); }

std::string an_hour_ago_utc() {
  const std::time_t then = std::time(nullptr) - 3600;
  std::tm parts{};
  gmtime_r(&then, &parts);
  char text[32] = {};
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// A live presentation over ffmpeg's segments, its numbers taken in turn from the four made.
std::string live_mpd() {
  return "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"dynamic\" "
         "availabilityStartTime=\"" +
         an_hour_ago_utc() +
         "\" minimumUpdatePeriod=\"PT2S\" timeShiftBufferDepth=\"PT20S\" minBufferTime=\"PT2S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\"><Period id=\"p0\" start=\"PT0S\">"
         "<AdaptationSet id=\"0\" mimeType=\"video/mp4\" codecs=\"avc1.64000d\">"
         "<SegmentTemplate timescale=\"1000\" duration=\"1000\" startNumber=\"1\" "
         "initialization=\"init-stream$RepresentationID$.m4s\" "
         "media=\"chunk-stream$RepresentationID$-$Number%05d$.m4s\"/>"
         "<Representation id=\"0\" bandwidth=\"300000\" width=\"320\" height=\"180\"/>"
         "</AdaptationSet></Period></MPD>";
}

// The origin's misbehaviour, drawn for each request under /storm/; the same files are served
// well under /plain/, where the redirects lead.
class StormOrigin {
 public:
  StormOrigin(const std::string& folder, uint64_t seed) : random_(seed) {
    for (const auto& file : std::filesystem::directory_iterator(folder))
      files_[file.path().filename().string()] = read_file(file.path().string());
    files_["live.mpd"] = live_mpd();
    serve_folder(server_, "/plain", folder);
    server_.serve_computed(kPrefix, [this](const LoggedRequest& request) {
      return answer(request.path.substr(sizeof(kPrefix) - 1));
    });
  }

  OriginServer& server() { return server_; }

 private:
  enum class Fault { kNone, kDelay, kCut, kStall, kRedirect, kServerError, kMissing };

  // A live segment number beyond those made is served by one of them.
  std::string made_name(const std::string& name) const {
    constexpr char kChunk[] = "chunk-stream0-";
    if (files_.count(name) != 0 || name.rfind(kChunk, 0) != 0) return name;
    const uint32_t number =
        static_cast<uint32_t>(std::strtoul(name.c_str() + sizeof(kChunk) - 1, nullptr, 10));
    char made[64] = {};
    std::snprintf(made, sizeof(made), "%s%05u.m4s", kChunk, (number % kSegmentsMade) + 1);
    return made;
  }

  Fault draw() {
    // Percent of the requests that meet each fault.
    static constexpr std::pair<Fault, int> kShares[] = {
        {Fault::kNone, 60},    {Fault::kDelay, 10},      {Fault::kCut, 8},    {Fault::kStall, 2},
        {Fault::kRedirect, 8}, {Fault::kServerError, 7}, {Fault::kMissing, 5}};
    const std::lock_guard<std::mutex> lock(mutex_);
    int roll = std::uniform_int_distribution<int>(0, 99)(random_);
    for (const auto& [fault, share] : kShares) {
      if ((roll -= share) >= 0) continue;
      if (fault != Fault::kStall) return fault;
      return stalls_++ < kMostStalls ? Fault::kStall : Fault::kNone;
    }
    return Fault::kNone;
  }

  ScriptedAnswer answer(const std::string& requested) {
    const std::string name = made_name(requested);
    const auto found = files_.find(name);
    if (found == files_.end()) {
      ScriptedAnswer missing;
      missing.status = 404;
      return missing;
    }
    ScriptedAnswer answer =
        answer_of(found->second, name.size() > 4 && name.substr(name.size() - 4) == ".mpd"
                                     ? "application/dash+xml"
                                     : "video/mp4");
    switch (draw()) {
      case Fault::kNone:
        break;
      case Fault::kDelay:
        answer.delay = std::chrono::milliseconds(150);
        break;
      case Fault::kCut:
        answer.body.resize(answer.body.size() / 2);
        break;
      case Fault::kStall:
        answer.stall_after_bytes = answer.body.size() / 2 + 1;
        break;
      case Fault::kRedirect:
        answer.status = 302;
        answer.redirect_to = "/plain/" + (files_.count(requested) != 0 ? requested : name);
        break;
      case Fault::kServerError:
        answer.status = 500;
        answer.body = "busy";
        break;
      case Fault::kMissing:
        answer.status = 404;
        answer.body = "gone";
        break;
    }
    return answer;
  }

  static constexpr char kPrefix[] = "/storm/";

  std::map<std::string, std::string> files_;  // read before the first request, then only read
  std::mutex mutex_;
  std::mt19937_64 random_;
  int stalls_ = 0;
  // Last, so that it stops before what its answers read goes away.
  OriginServer server_;
};

class Storm;
std::atomic<Storm*> g_storm{nullptr};  // the callback's way back to the running storm

// One random operation, from a caller thread or from inside the callback.
struct Operation {
  const char* name;
  int weight;
  bool from_callback;  // may run inside the application's callback
  std::function<void(Storm&, std::mt19937_64&, uint32_t handle)> run;
};

class Storm {
 public:
  Storm(std::vector<std::string> urls, uint64_t operations, uint64_t seed)
      : urls_(std::move(urls)), budget_(operations), callback_random_(seed) {}

  // Takes one operation from the budget; false when it is spent.
  bool take_one() { return taken_.fetch_add(1) < budget_; }
  uint64_t done() const { return done_.load(); }
  // Counts an operation of a caller thread done, and keeps the longest.
  void count_done(const char* name, std::chrono::steady_clock::duration took) {
    done_++;
    const std::lock_guard<std::mutex> lock(longest_mutex_);
    if (took <= longest_) return;
    longest_ = took;
    longest_name_ = name;
  }
  std::string longest() {
    const std::lock_guard<std::mutex> lock(longest_mutex_);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(longest_).count();
    return std::string(longest_name_) + " " + std::to_string(ms) + " ms";
  }
  const std::string& url(std::mt19937_64& random) const {
    return urls_[std::uniform_int_distribution<size_t>(0, urls_.size() - 1)(random)];
  }

  // The callback runs an operation of its own for one event in four; its draws come from one
  // generator.
  void from_callback(uint32_t handle);

 private:
  const std::vector<std::string> urls_;
  const uint64_t budget_;
  std::atomic<uint64_t> taken_{0};
  std::atomic<uint64_t> done_{0};
  std::mutex longest_mutex_;
  std::chrono::steady_clock::duration longest_{0};
  const char* longest_name_ = "none";
  std::mutex callback_mutex_;
  std::mt19937_64 callback_random_;
};

// How often each application event arrived, so that a run shows how deep it went.
constexpr uint32_t kEventCodes = 256;
std::array<std::atomic<uint64_t>, kEventCodes> g_event_counts{};

int32_t on_event(uint32_t handle, uint32_t event, uint32_t, uint64_t) {
  g_event_counts[event % kEventCodes]++;
  Storm* const storm = g_storm.load();
  if (storm != nullptr) storm->from_callback(handle);
  return 0;
}

template <typename Function>
Function op(Slot slot) {
  return operation_of<Function>(slot);
}

// One draw in twenty is a handle out of range.
uint32_t random_handle(std::mt19937_64& random) {
  const uint32_t roll = std::uniform_int_distribution<uint32_t>(0, 19)(random);
  return roll == 19 ? kHandleSlots : roll % kHandleSlots;
}

const std::vector<Operation> kOperations = {
    {"Open", 6, false,
     [](Storm& storm, std::mt19937_64& random, uint32_t) {
       IZAV_DASH_PB_OPEN_PARAM_T options{};
       uint32_t handle = kHandleSlots;
       op<decltype(&IZavDashPb_Ctrl_Open)>(kOpen)(&handle, on_event, storm.url(random).c_str(),
                                                  kTag, &options, IZAV_DASH_PB_MPD_ANCHOR_T{});
     }},
    {"Close", 4, true,
     [](Storm&, std::mt19937_64&, uint32_t handle) {
       op<decltype(&IZavDashPb_Ctrl_Stop)>(kStop)(handle);
       op<decltype(&IZavDashPb_Ctrl_Close)>(kClose)(handle);
     }},
    {"Play", 6, true,
     [](Storm&, std::mt19937_64&, uint32_t handle) {
       op<decltype(&IZAVDashPb_Ctrl_Play)>(kPlay)(handle, 0, 0);
     }},
    {"Pause", 3, true,
     [](Storm&, std::mt19937_64&, uint32_t handle) {
       op<decltype(&IZAVDashPb_Ctrl_Pause)>(kPause)(handle);
     }},
    {"Stop", 2, true,
     [](Storm&, std::mt19937_64&, uint32_t handle) {
       op<decltype(&IZavDashPb_Ctrl_Stop)>(kStop)(handle);
     }},
    {"Seek", 3, true,
     [](Storm&, std::mt19937_64& random, uint32_t handle) {
       const uint64_t to_ms = std::uniform_int_distribution<uint64_t>(0, 5000)(random);
       op<decltype(&IZavDashPb_Ctrl_Seek)>(kSeek)(handle, to_ms, 0);
     }},
    {"SetSpeed", 2, true,
     [](Storm&, std::mt19937_64& random, uint32_t handle) {
       const uint32_t speeds[] = {kNormalSpeed, 2 * kNormalSpeed, kNormalSpeed / 2, 0};
       op<decltype(&IZavDashPb_Ctrl_SetSpeed)>(kSetSpeed)(
           handle, speeds[std::uniform_int_distribution<int>(0, 3)(random)]);
     }},
    {"SetTrack", 2, true,
     [](Storm&, std::mt19937_64& random, uint32_t handle) {
       uint8_t direct = 0;
       const int track = std::uniform_int_distribution<int>(0, 2)(random);
       op<decltype(&IZavDashPb_Ctrl_SetAudioTrack)>(kSetAudioTrack)(handle, track, &direct);
       op<decltype(&IZavDashPb_Ctrl_SetVideoTrack)>(kSetVideoTrack)(
           handle, static_cast<uint32_t>(track), &direct);
     }},
    {"Queries", 10, true,
     [](Storm&, std::mt19937_64&, uint32_t handle) {
       uint64_t position = 0, seconds = 0, duration = 0;
       uint32_t jiffies[4] = {}, status = 0, count = 0;
       IZAV_DASH_PB_BUFFER_STATUS_T buffer{};
       op<decltype(&IZavDashPb_Ctrl_GetCurTime)>(kGetCurTime)(handle, &position, &seconds, jiffies);
       op<decltype(&IZavDashPb_Ctrl_GetPlaybackState)>(kGetPlaybackState)(handle, &status);
       op<decltype(&IZavDashPb_Ctrl_GetTotalDuration)>(kGetTotalDuration)(handle, &duration);
       op<decltype(&IZavDashPb_Ctrl_GetAudioTrackNumber)>(kGetAudioTrackNumber)(handle, &count);
       op<decltype(&IZavDashPb_Ctrl_GetVideoStreamNum)>(kGetVideoStreamNum)(handle, &count);
       op<decltype(&IZavDashPb_Ctrl_GetBufferStatus)>(kGetBufferStatus)(handle, &buffer);
     }},
};

const Operation& draw_operation(std::mt19937_64& random, bool in_callback) {
  static const int total = [] {
    int sum = 0;
    for (const Operation& operation : kOperations) sum += operation.weight;
    return sum;
  }();
  while (true) {
    int roll = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const Operation& operation : kOperations) {
      if ((roll -= operation.weight) >= 0) continue;
      if (in_callback && !operation.from_callback) break;
      return operation;
    }
  }
}

void Storm::from_callback(uint32_t handle) {
  const Operation* chosen = nullptr;
  uint64_t seed = 0;
  {
    const std::lock_guard<std::mutex> lock(callback_mutex_);
    if (std::uniform_int_distribution<int>(0, 3)(callback_random_) != 0) return;
    chosen = &draw_operation(callback_random_, true);
    seed = callback_random_();
  }
  if (!take_one()) return;
  std::mt19937_64 random(seed);
  const auto since = std::chrono::steady_clock::now();
  chosen->run(*this, random, handle);
  count_done(chosen->name, std::chrono::steady_clock::now() - since);
}

// Each caller thread notes the operation it is in, so that a hang names it.
struct Caller {
  std::thread thread;
  std::atomic<const char*> in_operation{nullptr};
  std::atomic<std::chrono::steady_clock::rep> since{0};
};

class StormTest : public testing::Test {
 protected:
  void SetUp() override {
    zavpb::test::reset();
    zavpb::tools::set_fast_clock(true);
    loaded_module_table();
    media_ = &make_media("storm", kSegmentsMade,
                         {"-f", "dash", "-seg_duration", "1", "-use_template", "1", "-use_timeline",
                          "0", "manifest.mpd"});
  }

  const Media* media_ = nullptr;
};

void run_caller(Storm& storm, Caller& caller, uint64_t seed) {
  std::mt19937_64 random(seed);
  while (storm.take_one()) {
    const Operation& operation = draw_operation(random, false);
    const auto since = std::chrono::steady_clock::now();
    caller.since = since.time_since_epoch().count();
    caller.in_operation = operation.name;
    operation.run(storm, random, random_handle(random));
    caller.in_operation = nullptr;
    storm.count_done(operation.name, std::chrono::steady_clock::now() - since);
    // A caller's pace, not a wait for anything: playbacks get the time to open and to play.
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, kMostPauseUs)(random)));
  }
}

std::string event_summary() {
  std::string text;
  for (uint32_t event = 0; event < kEventCodes; event++) {
    const uint64_t count = g_event_counts[event].load();
    if (count != 0) text += std::to_string(event) + "x" + std::to_string(count) + " ";
  }
  return text;
}

// The name of an operation that has run longer than kHungCall, or null.
const char* hung_operation(const std::array<Caller, kCallerThreads>& callers) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  for (const Caller& caller : callers) {
    const char* name = caller.in_operation.load();
    const auto since = std::chrono::steady_clock::duration(caller.since.load());
    if (name != nullptr && now - since > kHungCall) return name;
  }
  return nullptr;
}

TEST_F(StormTest, OperationsOnFourHandlesWhileTheOriginMisbehaves) {
  const uint64_t operations = from_environment("ZAVDASH_STORM_OPERATIONS", kDefaultOperations);
  const uint64_t seed = from_environment("ZAVDASH_STORM_SEED", kDefaultSeed);
  RecordProperty("operations", std::to_string(operations));
  RecordProperty("seed", std::to_string(seed));
  // A sanitizer's runtime starts a thread of its own with the first thread of the process. A
  // joined thread can stay in the task list for a moment (under an emulator for longer).
  pid_t first = 0;
  std::thread([&first] { first = gettid(); }).join();
  const std::string first_task = "/proc/self/task/" + std::to_string(first);
  ASSERT_TRUE(test::wait_until([&] { return !std::filesystem::exists(first_task); }));
  const size_t threads_before = thread_count();
  const size_t descriptors_before = descriptor_count();
  const auto started = std::chrono::steady_clock::now();
  {
    StormOrigin misbehaving(media_->folder, seed);
    OriginServer& origin = misbehaving.server();
    wait_until_serving(origin);
    ASSERT_EQ(init(), kOk);
    Storm storm({origin.url("/storm/manifest.mpd"), origin.url("/storm/live.mpd"),
                 origin.url("/plain/manifest.mpd")},
                operations, seed);
    g_storm = &storm;
    std::array<Caller, kCallerThreads> callers;
    for (int index = 0; index < kCallerThreads; index++) {
      callers[index].thread = std::thread(run_caller, std::ref(storm), std::ref(callers[index]),
                                          seed * kCallerThreads + index);
    }
    const bool finished = test::wait_until(
        [&] { return storm.done() >= operations || hung_operation(callers) != nullptr; },
        std::chrono::hours(24));
    const char* hung = hung_operation(callers);
    if (hung != nullptr) {
      // A hung call cannot be undone; the report names it and the run ends here.
      std::fprintf(stderr, "storm: %s has not returned for %lld s\n", hung,
                   static_cast<long long>(kHungCall.count()));
      std::abort();
    }
    ASSERT_TRUE(finished);
    for (Caller& caller : callers) caller.thread.join();
    std::printf("storm: longest operation %s\n", storm.longest().c_str());
    // As the framework ends: every handle stopped, whatever it was doing, and closed.
    for (uint32_t handle = 0; handle < kHandleSlots; handle++) {
      stop(handle);
      EXPECT_EQ(close(handle), kOk) << "handle " << handle;
    }
    g_storm = nullptr;
    EXPECT_EQ(terminate(), kOk);
  }
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  RecordProperty("seconds", std::to_string(seconds.count()));
  std::printf("storm: %llu operations with seed %llu in %lld s\n",
              static_cast<unsigned long long>(operations), static_cast<unsigned long long>(seed),
              static_cast<long long>(seconds.count()));
  std::printf("storm events: %s\n", event_summary().c_str());
  // A storm that never opened or played a presentation would show nothing.
  EXPECT_GT(g_event_counts[IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE].load(), 0u);
  EXPECT_GT(g_event_counts[IZAV_DASH_PB_CTRL_EVENT_PLAY_DONE].load(), 0u);
  EXPECT_TRUE(test::wait_until([&] { return thread_count() == threads_before; }))
      << thread_count() << " threads, " << threads_before << " before";
  EXPECT_TRUE(test::wait_until([&] { return descriptor_count() == descriptors_before; }))
      << descriptor_count() << " descriptors, " << descriptors_before << " before";
}

}  // namespace
}  // namespace zavdash::e2e
