/*
 * Carries out the main thread's side of every playback by calling the module through its slot
 * table and recording the outcome in the shared states. Each walk over the playbacks works on a
 * snapshot, a copy taken once, so module calls are made without holding on to the shared list, and
 * a phase may already have moved on when it is tested. The handle that open_all records is what
 * the other walks pass to the module. play_all takes up only playbacks whose phase has become
 * kOpen, so the caller waits for the openings in between, and close_all comes last.
 */
#include "playbacks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "zavpb_tools.h"

namespace dashplay {
namespace {

constexpr uint32_t kPlayMode = 0;
constexpr uint8_t kSeekAndPlay = 0;
// Both ends count: playing() accepts 4, 5 and 6, while 3 or 7 means not playing.
constexpr uint32_t kStatusPlayingFirst = 4;  // pre-buffered play, playing, paused
constexpr uint32_t kStatusPlayingLast = 6;

// An option left empty reaches the module as a null pointer, not as "". The result points into the
// string's own buffer, so the argument must outlive its use; a temporary would leave it dangling.
char* text_or_null(const std::string& text) {
  return text.empty() ? nullptr : const_cast<char*>(text.c_str());
}

uint32_t seek_playback(const Module& module, uint32_t handle, uint64_t time_ms) {
  return module.method<decltype(&IZavDashPb_Ctrl_Seek)>(kSlotSeek)(handle, time_ms, kSeekAndPlay);
}

// The unnamed value is there only to fit the function pointer in VerbRow.
uint32_t pause_playback(const Module& module, uint32_t handle, uint64_t) {
  return module.method<decltype(&IZAVDashPb_Ctrl_Pause)>(kSlotPause)(handle);
}

uint32_t play_playback(const Module& module, uint32_t handle, uint64_t) {
  return module.method<decltype(&IZAVDashPb_Ctrl_Play)>(kSlotPlay)(handle, kPlayMode, 0);
}

uint32_t stop_playback(const Module& module, uint32_t handle, uint64_t) {
  return module.method<decltype(&IZavDashPb_Ctrl_Stop)>(kSlotStop)(handle);
}

// The track is cut to its low 32 bits and then read as signed, so 4294967295 arrives as -1.
uint32_t choose_audio(const Module& module, uint32_t handle, uint64_t track) {
  uint8_t direct = 1;
  return module.method<decltype(&IZavDashPb_Ctrl_SetAudioTrack)>(kSlotSetAudioTrack)(
      handle, static_cast<int32_t>(static_cast<uint32_t>(track)), &direct);
}

uint32_t choose_video(const Module& module, uint32_t handle, uint64_t track) {
  uint8_t direct = 1;
  return module.method<decltype(&IZavDashPb_Ctrl_SetVideoTrack)>(kSlotSetVideoTrack)(
      handle, static_cast<uint32_t>(track), &direct);
}

uint32_t choose_subtitle(const Module& module, uint32_t handle, uint64_t track) {
  return module.method<decltype(&IZavDashPb_Ctrl_SetSubtitleTrack)>(kSlotSetSubtitleTrack)(
      handle, static_cast<uint32_t>(track));
}

// The module takes a choice only among the preselections it has counted for the application.
uint32_t choose_preselection(const Module& module, uint32_t handle, uint64_t index) {
  uint32_t count = 0;
  // Called for its effect inside the module: neither the count nor the result is used, yet without
  // this call the choice below would not be taken.
  module.method<decltype(&IZavDashPb_Ctrl_GetPreSelectTrackNumber)>(kSlotGetPreSelectTrackNumber)(
      handle, &count);
  return module.method<decltype(&IZavDashPb_Ctrl_SetPreSelectTrack)>(kSlotSetPreSelectTrack)(
      handle, static_cast<uint32_t>(index));
}

// A verb of the timed actions: the operation it calls with the action's value, and the phase
// that the playback enters when the module accepts it (none: it stays where it is).
struct VerbRow {
  const char* verb;
  uint32_t (*act)(const Module& module, uint32_t handle, uint64_t value);
  std::optional<Phase> accepted_phase;
};

// pause has no phase of its own, so a paused playback stays kPlaying and apply() still lets a
// later seek or play through. After stop only a play gets through.
constexpr VerbRow kVerbs[] = {
    {"seek", seek_playback, std::nullopt},
    {"pause", pause_playback, std::nullopt},
    {"play", play_playback, Phase::kPlaying},
    {"stop", stop_playback, Phase::kStopped},
    {"audio", choose_audio, std::nullopt},
    {"video", choose_video, std::nullopt},
    {"subtitle", choose_subtitle, std::nullopt},
    {"preselection", choose_preselection, std::nullopt},
};

const VerbRow* row_of(const std::string& verb) {
  for (const VerbRow& row : kVerbs)
    if (verb == row.verb) return &row;
  return nullptr;
}

}  // namespace

// Only references are kept, so all three arguments must outlive this object.
Playbacks::Playbacks(const Module& module, const Options& options, PlaybackStates& states)
    : module_(module), options_(options), states_(states) {}

IZAV_DASH_PB_OPEN_PARAM_T Playbacks::open_options() {
  // Zeroed first, so options that are not given stay null and the bytes after a short language
  // stay 0.
  IZAV_DASH_PB_OPEN_PARAM_T params{};
  params.pu1Proxy = text_or_null(options_.proxy);
  params.pu1UserAgent = text_or_null(options_.user_agent);
  params.pu1Cookie = text_or_null(options_.cookie);
  params.pu1RootCert = text_or_null(options_.ca);
  params.pu1ClientCert = text_or_null(options_.cert);
  params.pu1ClientCertKey = text_or_null(options_.key);
  // The options' language field holds up to four characters, not necessarily terminated.
  std::memcpy(params.prefer_lang, options_.lang.data(),
              std::min(options_.lang.size(), sizeof(params.prefer_lang)));
  // Without a start option begin_time stays null, which differs from a start of 0. The value is
  // copied into a member because a local would be gone once the parameters are returned.
  if (options_.start_ms) {
    begin_ms_ = *options_.start_ms;
    params.begin_time = &begin_ms_;
  }
  return params;
}

void Playbacks::open_all(IZAV_DASH_PB_NOTIFY_CB callback) {
  const auto open = module_.method<decltype(&IZavDashPb_Ctrl_Open)>(kSlotOpen);
  const std::vector<PlaybackView> views = states_.snapshot();
  for (size_t index = 0; index < views.size(); index++) {
    IZAV_DASH_PB_OPEN_PARAM_T params = open_options();
    uint32_t handle = 0;
    // The tag is the playback's index; 0 is refused as a tag, so it is shifted by one.
    const uint32_t result =
        open(&handle, callback, views[index].url.c_str(), static_cast<uint32_t>(index + 1), &params,
             IZAV_DASH_PB_MPD_ANCHOR_T{});
    if (result != IZAV_DASH_PB_ERROR_CODE_OK) {
      // The text completes a sentence: a result of 5 gives "the module refused to open it (result
      // 5)". The loop goes on, so one refusal does not keep the other URLs from being opened.
      states_.fail(index, "the module refused to open it (result " + std::to_string(result) + ")");
      continue;
    }
    states_.set_handle(index, handle);
  }
}

void Playbacks::play_all() {
  const auto play = module_.method<decltype(&IZAVDashPb_Ctrl_Play)>(kSlotPlay);
  const auto pb_handle = module_.method<decltype(&IZavDashPb_Ctrl_GetpbHandle)>(kSlotGetpbHandle);
  const std::vector<PlaybackView> views = states_.snapshot();
  for (size_t index = 0; index < views.size(); index++) {
    // A playback still opening at the time of the snapshot is passed over, not waited for.
    if (views[index].phase != Phase::kOpen) continue;
    // Known before Play, so that the first downloads are counted for the playback.
    uint32_t player = 0;
    // Failing to get the player does not prevent playing; the playback merely starts without one
    // recorded to count segments by.
    if (pb_handle(views[index].handle, &player) == IZAV_DASH_PB_ERROR_CODE_OK)
      states_.set_player(index, player);
    const uint32_t result = play(views[index].handle, kPlayMode, options_.start_ms.value_or(0));
    if (result != IZAV_DASH_PB_ERROR_CODE_OK) {
      states_.fail(index, "the module refused to play it (result " + std::to_string(result) + ")");
      continue;
    }
    states_.set_phase(index, Phase::kPlaying);
  }
}

// Asks the module itself instead of trusting the recorded phase; a query that fails counts as not
// playing.
bool Playbacks::playing(uint32_t handle) const {
  const auto state =
      module_.method<decltype(&IZavDashPb_Ctrl_GetPlaybackState)>(kSlotGetPlaybackState);
  uint32_t status = 0;
  return state(handle, &status) == IZAV_DASH_PB_ERROR_CODE_OK && status >= kStatusPlayingFirst &&
         status <= kStatusPlayingLast;
}

void Playbacks::apply(const TimedAction& action) {
  const std::vector<PlaybackView> views = states_.snapshot();
  for (size_t index = 0; index < views.size(); index++) {
    // A "play" thus reaches playbacks in kPlaying and kStopped, a "seek" only those in kPlaying;
    // ended and failed ones get neither.
    const bool restart = action.verb == "play" && views[index].phase == Phase::kStopped;
    if (views[index].phase == Phase::kPlaying || restart) act(action, index, views[index].handle);
  }
}

void Playbacks::act(const TimedAction& action, size_t index, uint32_t handle) {
  const VerbRow* row = row_of(action.verb);
  if (row == nullptr) return;
  const uint32_t result = row->act(module_, handle, action.value);
  // A refusal is printed and leaves the phase as it was, and apply() goes on to the next playback.
  // Numbers shown to the user start at 1, as in live_line().
  if (result != IZAV_DASH_PB_ERROR_CODE_OK) {
    std::fprintf(stderr, "dashplay: %s on playback %zu answered %u\n", action.verb.c_str(),
                 index + 1, result);
    return;
  }
  if (row->accepted_phase) states_.set_phase(index, *row->accepted_phase);
}

void Playbacks::close_all() {
  const auto stop = module_.method<decltype(&IZavDashPb_Ctrl_Stop)>(kSlotStop);
  const auto close = module_.method<decltype(&IZavDashPb_Ctrl_Close)>(kSlotClose);
  for (const PlaybackView& view : states_.snapshot()) {
    // Chosen by handle and not by phase, so playbacks that ended or failed after being opened are
    // closed too. The handles stay in the states, so a second call would close them again.
    if (!view.has_handle) continue;
    if (playing(view.handle)) stop(view.handle);
    close(view.handle);
  }
}

std::string Playbacks::live_line() {
  const auto pb_handle = module_.method<decltype(&IZavDashPb_Ctrl_GetpbHandle)>(kSlotGetpbHandle);
  std::string line;
  const std::vector<PlaybackView> views = states_.snapshot();
  for (size_t index = 0; index < views.size(); index++) {
    uint32_t player = 0;
    zavpb::tools::Figures figures;
    // The order matters: the player is fetched first because read_figures needs it. A playback
    // that fails either step is left out of the line and keeps its last recorded position.
    if (views[index].phase != Phase::kPlaying || pb_handle(views[index].handle, &player) != 0 ||
        !zavpb::tools::read_figures(player, figures)) {
      continue;
    }
    states_.set_position(index, figures.position_ms);
    char part[160];
    // For example, position 12500, bitrate 3500000 and speed 100000 print as "12.5 s", "3.50
    // Mbit/s" and "1.00x". The separator goes in front of every part but the first.
    std::snprintf(part, sizeof(part), "%s[%zu] %.1f s  buffer %.1f s  %.2f Mbit/s  %.2fx",
                  line.empty() ? "" : "  |  ", index + 1, figures.position_ms / 1000.0,
                  figures.buffered_ms / 1000.0, figures.video_bitrate / 1e6,
                  figures.speed / 100000.0);
    line += part;
  }
  return line;
}

}  // namespace dashplay
