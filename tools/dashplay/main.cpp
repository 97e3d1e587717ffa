// dashplay: stands in for the television's media framework. It loads zavdash.so, drives it only
// through its descriptor and operation table, and plays up to four presentations side by side.
//
// Exit status: 0 played to the end or for the time asked (or listed, with --tracks), 1 opening or
// playback failed (with one sentence on why), 2 bad usage, 130 interrupted.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "console.h"
#include "module.h"
#include "options.h"
#include "playback_states.h"
#include "playbacks.h"
#include "trace.h"
#include "track_listing.h"
#include "zavpb_tools.h"

namespace dashplay {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kExitPlayed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitInterrupted = 130;
constexpr auto kLiveLinePeriod = std::chrono::milliseconds(250);
constexpr auto kNoDeadline = std::chrono::hours(24 * 365);
constexpr auto kOpeningLimit = std::chrono::seconds(150);

// The callback reaches dashplay's state through these; they outlive every playback.
PlaybackStates* g_states = nullptr;
Trace* g_trace = nullptr;

int32_t on_application_event(uint32_t handle, uint32_t event, uint32_t tag, uint64_t data) {
  g_trace->event(handle, event, data);
  g_states->on_event(tag - 1, event, data);
  return 0;
}

// The module and its players write under ZAVDASH_ROOT; without one, a fresh folder is used so
// that no root rights are needed. A folder made here is removed again after a run that played,
// and kept after one that failed, for the module's log that its sentence names.
struct Root {
  std::string path;
  bool made_here = false;
};

Root prepare_root() {
  const char* root = std::getenv("ZAVDASH_ROOT");
  if (root != nullptr && root[0] != '\0') return {root, false};
  char folder[] = "/tmp/dashplay-XXXXXX";
  if (mkdtemp(folder) == nullptr) return {"", false};
  setenv("ZAVDASH_ROOT", folder, 1);
  return {folder, true};
}

int tidy_up(const Root& root, int status) {
  std::error_code ignored;
  if (root.made_here && status != kExitFailed) std::filesystem::remove_all(root.path, ignored);
  return status;
}

// Ctrl-C and SIGTERM reach one thread, which ends every wait of the main thread. They are
// blocked before the module starts, so none of its threads takes them.
void watch_signals(PlaybackStates& states) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, &states] {
    int received = 0;
    while (sigwait(&signals, &received) == 0) states.request_stop();
  }).detach();
}

void report_downloads_to(Trace& trace, PlaybackStates& states) {
  zavpb::tools::report_downloads([&trace, &states](const zavpb::tools::Download& download) {
    trace.download(download.stream_type, zavpb::tools::download_kind_name(download.kind),
                   download.url, download.http_status, download.start_ms, download.duration_ms);
    if (download.kind == zavpb::tools::DownloadKind::kMedia && download.bytes > 0)
      states.count_media_segment(download.player, download.bytes);
  });
}

// True while a timed play is still to come, which starts stopped playbacks again.
bool play_pending(const Options& options, size_t next_action) {
  return std::any_of(options.actions.begin() + static_cast<std::ptrdiff_t>(next_action),
                     options.actions.end(),
                     [](const TimedAction& action) { return action.verb == "play"; });
}

// Waits for the timed actions, the end of every playback, the time asked or Ctrl-C, showing the
// live line meanwhile.
void play_until_done(const Options& options, PlaybackStates& states, Playbacks& playbacks,
                     Console& console) {
  const Clock::time_point started = Clock::now();
  const Clock::time_point end = options.for_s
                                    ? started + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(*options.for_s))
                                    : started + kNoDeadline;
  size_t next_action = 0;
  while (!states.stop_requested() && Clock::now() < end &&
         (!all_finished(states.snapshot()) || play_pending(options, next_action))) {
    Clock::time_point wake = std::min(end, Clock::now() + kLiveLinePeriod);
    if (next_action < options.actions.size()) {
      const auto due =
          started + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(options.actions[next_action].at_s));
      if (due <= Clock::now()) {
        playbacks.apply(options.actions[next_action++]);
        continue;
      }
      wake = std::min(wake, due);
    }
    states.wait_until(wake, all_finished);
    console.live(playbacks.live_line());
  }
}

// A line on how each playback ended, and a sentence per failed one; the exit status.
int outcome(const Options& options, const PlaybackStates& states, Console& console) {
  int status = states.stop_requested() ? kExitInterrupted : kExitPlayed;
  const std::vector<PlaybackView> views = states.snapshot();
  for (size_t index = 0; index < views.size() && !options.tracks; index++) {
    const std::string summary = summary_of(index, views[index]);
    if (!summary.empty()) console.say(summary);
  }
  for (const PlaybackView& view : views) {
    if (view.phase != Phase::kFailed) continue;
    std::string sentence = "dashplay: " + view.url + " did not play: " + view.failure + ".";
    if (!console.module_log().empty())
      sentence += " The module's log is " + console.module_log() + ".";
    console.say(sentence);
    status = kExitFailed;
  }
  return status;
}

// --tracks: every presentation that opened is listed, then everything is closed.
void list_all(const Module& module, const PlaybackStates& states, Console& console) {
  const std::vector<PlaybackView> views = states.snapshot();
  for (size_t index = 0; index < views.size(); index++) {
    if (views[index].phase != Phase::kOpen) continue;
    console.say("[" + std::to_string(index + 1) + "] " + views[index].url);
    for (const std::string& line : list_tracks(module, views[index])) console.say("  " + line);
  }
}

// An opening waits for as long as the time asked, else for kOpeningLimit: the module's own
// transfers are bounded, but a live MPD without content keeps an opening waiting for it.
void wait_for_openings(const Options& options, PlaybackStates& states) {
  const auto limit = options.for_s ? std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(*options.for_s))
                                   : std::chrono::duration_cast<Clock::duration>(kOpeningLimit);
  states.wait_until(Clock::now() + limit, all_opened);
  if (!states.stop_requested()) states.fail_unopened("it had not opened when the time was up");
}

int run(const Options& options, Console& console, PlaybackStates& states, Trace& trace) {
  const Module module(default_module_path());
  const uint32_t started = module.method<decltype(&IZavDashPb_Ctrl_Init)>(kSlotInit)();
  if (started != IZAV_DASH_PB_ERROR_CODE_OK) {
    console.say("dashplay: the module did not start (result " + std::to_string(started) + ").");
    return kExitFailed;
  }
  zavpb::tools::save_media_to(options.save_dir);
  zavpb::tools::set_fast_clock(options.fast);
  report_downloads_to(trace, states);
  Playbacks playbacks(module, options, states);
  playbacks.open_all(on_application_event);
  wait_for_openings(options, states);
  if (options.tracks) {
    list_all(module, states, console);
  } else {
    playbacks.play_all();
    play_until_done(options, states, playbacks, console);
  }
  playbacks.close_all();
  module.method<decltype(&IZavDashPb_Ctrl_Terminate)>(kSlotTerminate)();
  zavpb::tools::report_downloads({});
  return outcome(options, states, console);
}

}  // namespace
}  // namespace dashplay

int main(int argc, char** argv) {
  using namespace dashplay;
  const Options options = parse_options(argc, argv);
  const Root root = prepare_root();
  Console console(options.verbose, root.path + "/dashplay-module.log");
  // Both live until the process ends: the callback and the signal thread may still look.
  g_states = new PlaybackStates(options.urls);
  watch_signals(*g_states);
  try {
    g_trace = new Trace(options.trace_file);
    return tidy_up(root, run(options, console, *g_states, *g_trace));
  } catch (const std::exception& error) {
    console.say(std::string("dashplay: ") + error.what() + ".");
    return tidy_up(root, kExitFailed);
  }
}
