/*
 * Runs playback without decoding: a worker per stream asks the engine's provider for the next
 * segment, downloads it and buffers it, while a clock thread moves the position over the buffered
 * data and an event thread delivers queued events. Control calls change state under `mutex_` and
 * wake the threads through `wake_`. set_engine must come before play, since it starts the threads,
 * and the clock also waits until dash_set releases the data. Moving playback raises `generation_`,
 * by which a worker sees that its result is stale. Provider and event callbacks run without the
 * lock.
 */
#include "player.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "bmff_boxes.h"
#include "call_controls.h"
#include "tool_state.h"

namespace zavpb {
namespace {

using Clock = std::chrono::steady_clock;

// Index order of `streams_`: 0 video, 1 audio, 2 subtitle. The flag bits below follow it, and
// other code uses the indexes directly.
constexpr uint32_t kStreamTypes[kStreamCount] = {
    IZAV_PB_CTRL_STREAM_VIDEO, IZAV_PB_CTRL_STREAM_AUDIO, IZAV_PB_CTRL_STREAM_SUBTITLE};
constexpr uint32_t kPlayFlagBits[kStreamCount] = {0x1u, 0x2u, 0x4u};
// Start and duration are each cut to milliseconds, so their sum can still lie inside the same
// segment.
constexpr uint64_t kNextSegmentLeadMs = 10;
// A stream asks for no more data once it holds this much ahead of the position, and pre-buffering
// is complete at the same mark.
constexpr uint64_t kBufferCapacityMs = 30000;
constexpr auto kAskAgainAfter = std::chrono::milliseconds(100);
constexpr auto kClockTick = std::chrono::milliseconds(20);
constexpr auto kFastClockTick = std::chrono::milliseconds(2);
constexpr auto kPositionReportInterval = std::chrono::milliseconds(500);
constexpr uint64_t kPositionReportIntervalMs = 500;
constexpr uint32_t kNormalSpeed = 100000;
constexpr uint32_t kMaxPlayoutRate = 8;
constexpr uint32_t kContainerMp4 = 11;
constexpr uint32_t kSettingLimitBytes = 16384;
// Applies to position updates alone; other events are queued whatever the length.
constexpr size_t kEventQueueLimit = 256;
constexpr uint64_t kPlayDoneDatum = 1;
// Transfers that got no answer are reported with this code, which the module treats like a
// server error of the base URL.
constexpr uint32_t kTransportErrorCode = 1000;
constexpr long kFirstFailedStatus = 400;

// Lets a call made from inside a callback be told from one made by another thread.
thread_local const Player* t_callback_player = nullptr;

// Marks the calling thread as running a callback of `player` for the scope's life.
class CallbackScope {
 public:
  explicit CallbackScope(const Player* player) : previous_(t_callback_player) {
    t_callback_player = player;
  }
  ~CallbackScope() { t_callback_player = previous_; }
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

 private:
  // Restored at the end, so nested scopes on one thread, even of two players, unwind correctly.
  const Player* previous_;
};

// Cuts to N - 1 bytes and adds the zero: ten characters into a field of 8 leave seven.
template <size_t N>
void copy_text(char (&field)[N], const std::string& text) {
  const size_t length = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// The raw bytes of a plain record, owned by the queued event until its callback returns.
template <typename Record>
std::vector<uint8_t> record_bytes(const Record& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(bytes, bytes + sizeof(record));
}

// Reads at most `limit` bytes, so a full field without a terminator is fine.
std::string bounded(const char* text, size_t limit) {
  return std::string(text, strnlen(text, limit));
}

// 0-0 stands for the whole resource, and a last byte before the first is ignored as well; 0-99 and
// 100-100 are ranges.
bool has_range(const IZAV_PB_CTRL_DASH_SUBENTRY_T& sub) {
  return (sub.u8RangeFirst != 0 || sub.u8RangeLast != 0) && sub.u8RangeLast >= sub.u8RangeFirst;
}

// The range belongs to the identity because several initialisation segments can share one URL.
std::string identity_of(const IZAV_PB_CTRL_DASH_SUBENTRY_T& sub) {
  return bounded(sub.url, sizeof(sub.url)) + "#" + std::to_string(sub.u8RangeFirst) + "-" +
         std::to_string(sub.u8RangeLast);
}

// Milliseconds of data ahead: an end of 12000 at position 9500 gives 2500. An empty buffer counts
// as 0 even if `end_ms` lies ahead, and the comparison keeps the subtraction from wrapping.
uint64_t buffered_ms(const Stream& stream, uint64_t position) {
  return stream.buffer.empty() || stream.end_ms <= position ? 0 : stream.end_ms - position;
}

// 1250000 bytes in 500000 microseconds give 20000000. Doubles keep the product from overflowing, a
// time of 0 counts as 1, and rates near the 64-bit limit are clamped before the cast.
uint64_t bits_per_second(uint64_t bytes, uint64_t elapsed_us) {
  const double rate = static_cast<double>(bytes) * 8.0 * 1e6 /
                      static_cast<double>(std::max<uint64_t>(elapsed_us, 1));
  return rate >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(rate);
}

tools::DownloadKind kind_of(const IZAV_PB_CTRL_DASH_SUBENTRY_T& sub) {
  if (sub.u4Kind == IZAV_PB_CTRL_DASH_KIND_INIT) return tools::DownloadKind::kInitialisation;
  if (sub.u4Kind == IZAV_PB_CTRL_DASH_KIND_INDEX) return tools::DownloadKind::kIndex;
  return tools::DownloadKind::kMedia;
}

}  // namespace

Player::Player(uint32_t handle, PlayerOptions options)
    : handle_(handle), options_(std::move(options)) {
  for (size_t i = 0; i < kStreamCount; ++i) streams_[i].type = kStreamTypes[i];
}

// shut_down refuses inside the player's own callbacks, so the last owner has to let go outside
// them.
Player::~Player() { shut_down(); }

bool Player::in_own_callback() const { return t_callback_player == this; }

// ---- Set-up -----------------------------------------------------------------------------------

int32_t Player::set_engine(const IZAV_PB_CTRL_ENGINE_PARAM_T& param) {
  if (param.pEntryFct == nullptr) return kResultBadArgument;
  const std::lock_guard<std::mutex> lock(mutex_);
  engine_ = param;
  engine_set_ = true;
  // No play flag at all means pre-buffering: every stream that the provider answers.
  for (size_t i = 0; i < kStreamCount; ++i)
    streams_[i].wanted = param.u4PlayFlag == 0 || (param.u4PlayFlag & kPlayFlagBits[i]) != 0;
  // A later call replaces the engine but leaves a state past kOpened as it is.
  if (state_ == PlayState::kOpened) state_ = PlayState::kReady;
  // The threads first block on `mutex_`, which is held here, and so start with the engine in
  // place.
  start_threads();
  return kResultOk;
}

int32_t Player::register_callback(uint32_t* tag, IZAV_PB_CTRL_EVENT_FCT callback) {
  if (callback == nullptr) return kResultBadArgument;
  const std::lock_guard<std::mutex> lock(mutex_);
  callback_ = callback;
  tag_ = tag;
  return kResultOk;
}

int32_t Player::set_proxy(const char* proxy) {
  if (proxy == nullptr) return kResultBadArgument;
  const std::lock_guard<std::mutex> lock(mutex_);
  http_.proxy = bounded(proxy, IZAV_PB_CTRL_DASH_URL_SIZE);
  return kResultOk;
}

int32_t Player::add_header(const char* line) {
  if (line == nullptr) return kResultBadArgument;
  const std::string text = bounded(line, IZAV_PB_CTRL_DASH_URL_SIZE);
  // A line break would split the request's header, and a line without a colon is no header.
  if (text.find_first_of("\r\n") != std::string::npos || text.find(':') == std::string::npos)
    return kResultBadArgument;
  const std::lock_guard<std::mutex> lock(mutex_);
  http_.headers.push_back(text);
  return kResultOk;
}

int32_t Player::set_ca_file(const char* path) {
  if (path == nullptr) return kResultBadArgument;
  const std::lock_guard<std::mutex> lock(mutex_);
  http_.ca_file = bounded(path, IZAV_PB_CTRL_DASH_URL_SIZE);
  return kResultOk;
}

// ---- Playback control -------------------------------------------------------------------------

int32_t Player::play(uint64_t start_ms, bool paused) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!engine_set_) return kResultState;
  // A resume: playback had begun, so buffers and position stay and `start_ms` is not used. If
  // paused before that, play starts afresh below.
  if (state_ == PlayState::kPaused && play_done_sent_) {
    state_ = paused ? PlayState::kPaused : PlayState::kPlaying;
    // Otherwise the next tick would also count time before this call.
    last_tick_ = Clock::now();
    wake_.notify_all();
    return kResultOk;
  }
  if (state_ == PlayState::kPlaying || state_ == PlayState::kPrebuffering) return kResultOk;
  // The lock covers the restart and the new state, so the workers see both together.
  restart_streams(start_ms);
  play_done_sent_ = prepared_sent_ = prebuffer_sent_ = seek_pending_ = false;
  for (Stream& stream : streams_) stream.first_in = false;
  // Without play flags the streams fill but the clock stands still until play_prebuffered.
  if (engine_.u4PlayFlag == 0)
    state_ = PlayState::kPrebuffering;
  else
    state_ = paused ? PlayState::kPaused : PlayState::kPlaying;
  last_tick_ = Clock::now();
  return kResultOk;
}

int32_t Player::set_stream_flags(uint32_t flags) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Buffers of deselected streams stay, but these streams no longer fetch nor hold back the clock.
  for (size_t i = 0; i < kStreamCount; ++i) streams_[i].wanted = (flags & kPlayFlagBits[i]) != 0;
  wake_.notify_all();
  return kResultOk;
}

int32_t Player::play_prebuffered() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != PlayState::kPrebuffering && state_ != PlayState::kPaused) return kResultState;
  state_ = PlayState::kPlaying;
  last_tick_ = Clock::now();
  wake_.notify_all();
  return kResultOk;
}

int32_t Player::pause() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != PlayState::kPlaying && state_ != PlayState::kPaused &&
      state_ != PlayState::kPrebuffering)
    return kResultState;
  // Workers go on fetching while paused, up to the buffer's capacity.
  state_ = PlayState::kPaused;
  return kResultOk;
}

int32_t Player::destroy_streams() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (state_ == PlayState::kOpened || state_ == PlayState::kReady || state_ == PlayState::kStopped)
    return kResultState;
  // Drops the data but keeps the position, from which restore_streams fetches again.
  restart_streams(position_ms_);
  state_ = PlayState::kDestroyed;
  return kResultOk;
}

int32_t Player::restore_streams() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != PlayState::kDestroyed) return kResultState;
  restart_streams(position_ms_);
  state_ = PlayState::kPlaying;
  last_tick_ = Clock::now();
  return kResultOk;
}

int32_t Player::stop() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (state_ != PlayState::kOpened && state_ != PlayState::kReady) {
    restart_streams(position_ms_);
    state_ = PlayState::kStopped;
    // The next playback waits again until dash_set releases its data.
    released_ = false;
    events_.clear();
  }
  // After this no callback of the earlier playback is still running, except one that itself waits
  // here.
  wait_for_callbacks(lock);
  return kResultOk;
}

int32_t Player::seek(uint64_t position_ms) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (state_ == PlayState::kOpened || state_ == PlayState::kReady ||
      state_ == PlayState::kStopped) {
    // Nothing runs that would need a restart, so the position is merely stored.
    position_ms_ = position_ms;
    return kResultOk;
  }
  restart_streams(position_ms);
  // The clock reports the seek as done once the player is playing and its streams have data at the
  // new position.
  seek_pending_ = true;
  return kResultOk;
}

int32_t Player::set_speed(uint32_t speed) {
  const std::lock_guard<std::mutex> lock(mutex_);
  speed_ = speed;
  return kResultOk;
}

int32_t Player::dash_set(uint32_t code) {
  constexpr uint32_t kPushDownBufferedData = 7;
  constexpr uint32_t kVideoSelectionChanged = 1;
  constexpr uint32_t kAudioSelectionChanged = 2;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (code == kPushDownBufferedData) released_ = true;
  if (code == kVideoSelectionChanged) expect_change(streams_[0]);
  // The audio stream takes a new selection at its next segment, which it reports as its switch
  // point; the module then tells which adaptation set to fetch from.
  if (code == kAudioSelectionChanged) {
    queue_event(IZAV_PB_CTRL_EVENT_AUDIO_SWITCH, 0);
    expect_change(streams_[1]);
  }
  // Moves the counter that pause_stream compares, so a resting stream asks the provider again at
  // once.
  ++nudges_;
  wake_.notify_all();
  return kResultOk;
}

// Reports the change as done at once; unlike dash_set it waits for no segment. A type other than
// video is stored as audio.
int32_t Player::set_track(uint32_t stream_type, uint16_t track) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const bool video = stream_type == IZAV_PB_CTRL_STREAM_VIDEO;
  tracks_[video ? 0 : 1] = track;
  queue_event(video ? IZAV_PB_CTRL_EVENT_VIDEO_CHANGE_DONE : IZAV_PB_CTRL_EVENT_AUDIO_CHANGE_DONE,
              track);
  return kResultOk;
}

namespace {

// "period-set" of an entry key "period-set-representation".
std::string set_of(const std::string& entry_key) {
  // "3-1-7" gives "3-1"; a key with fewer than two dashes comes back whole.
  const size_t first = entry_key.find('-');
  return first == std::string::npos ? entry_key
                                    : entry_key.substr(0, entry_key.find('-', first + 1));
}

}  // namespace

// Called with the lock held. A change of set is done, and reported as done, once the stream has
// received a segment of another set than the one it received last before the change.
void Player::expect_change(Stream& stream) {
  stream.change_pending = true;
  // With nothing received yet the old set is empty, so the first segment that has a key completes
  // the change.
  stream.change_from_set = set_of(stream.received_key);
}

// Called with the lock held.
void Player::note_received(Stream& stream, const std::string& entry_key) {
  stream.received_key = entry_key;
  // Segments of the old set that were still under way do not end the wait.
  if (!stream.change_pending || set_of(entry_key) == stream.change_from_set) return;
  stream.change_pending = false;
  const bool video = stream.type == IZAV_PB_CTRL_STREAM_VIDEO;
  queue_event(video ? IZAV_PB_CTRL_EVENT_VIDEO_CHANGE_DONE : IZAV_PB_CTRL_EVENT_AUDIO_CHANGE_DONE,
              0);
}

// Called with the lock held: what the streams fetched or are fetching is dropped, and they start
// again at `position_ms`.
void Player::restart_streams(uint64_t position_ms) {
  // Results of requests made under the old number are dropped when they come in, even if the
  // download was already complete.
  ++generation_;
  ++nudges_;
  position_ms_ = position_ms;
  for (Stream& stream : streams_) {
    stream.ended = false;
    stream.buffer.clear();
    // With end and position equal the stream holds 0 ms and has room to fetch at once.
    stream.end_ms = position_ms;
    stream.request_ms = position_ms;
    // Stops the running download; ask_provider clears it for the next request.
    stream.abort = true;
  }
  // Lets a playback that had ended run on after a seek.
  eos_sent_ = underflow_sent_ = false;
  wake_.notify_all();
}

// ---- Settings and readings --------------------------------------------------------------------

int32_t Player::set_item(uint32_t type, const void* value, uint32_t size) {
  if (value == nullptr || size == 0 || size > kSettingLimitBytes) return kResultBadArgument;
  const auto* bytes = static_cast<const uint8_t*>(value);
  const std::lock_guard<std::mutex> lock(mutex_);
  // Kept as raw bytes under the number, replacing an earlier value; get_item and video_info read
  // them back.
  settings_[type].assign(bytes, bytes + size);
  return kResultOk;
}

// New audio preselection information is an audio selection too: once the streams run, the audio
// stream takes it at its next segment and reports that switch point, as after code 2.
int32_t Player::set_audio_streams(const IZAV_PB_CTRL_MULTI_STREAM_INFO_T& info) {
  // set_item takes the lock itself, so it has to run before this method does.
  const int32_t stored = set_item(kMultiStreamItem, &info, sizeof(info));
  if (stored != kResultOk) return stored;
  const std::lock_guard<std::mutex> lock(mutex_);
  const bool running = state_ == PlayState::kPlaying || state_ == PlayState::kPaused ||
                       state_ == PlayState::kPrebuffering;
  // Outside playback there is no segment to switch at, so storing is enough.
  if (!running) return kResultOk;
  queue_event(IZAV_PB_CTRL_EVENT_AUDIO_SWITCH, 0);
  expect_change(streams_[1]);
  ++nudges_;
  wake_.notify_all();
  return kResultOk;
}

namespace {

// A number as a 32-bit word, clamped.
int32_t put_word(uint64_t number, void* value, uint32_t size) {
  if (size < sizeof(uint32_t)) return kResultBadArgument;
  // 5000000000 becomes 4294967295 instead of losing its upper bits.
  const uint32_t word = static_cast<uint32_t>(std::min<uint64_t>(number, UINT32_MAX));
  std::memcpy(value, &word, sizeof(word));
  return kResultOk;
}

// A text cut to fit, ending in a zero.
int32_t put_text(const std::string& text, void* value, uint32_t size) {
  // get_item has refused size 0, so size - 1 cannot wrap.
  const size_t length = std::min<size_t>(text.size(), size - 1);
  std::memcpy(value, text.data(), length);
  static_cast<char*>(value)[length] = '\0';
  return kResultOk;
}

}  // namespace

int32_t Player::get_item(uint32_t item, void* value, uint32_t size) {
  if (value == nullptr || size == 0) return kResultBadArgument;
  // The items that the player answers of its own, as a number or as a text; the others answer
  // what set_item stored.
  struct OwnItem {
    uint32_t item;
    uint64_t (*number)(const Player&);
    std::string (*text)(const Player&);
  };
  // Each row has one of the two functions. They run with the lock held, so they must not call
  // methods that take it.
  static const OwnItem kOwnItems[] = {
      {IZAV_PB_CTRL_GET_DOWNLOAD_SPEED,
       [](const Player& player) -> uint64_t { return player.current_figures().measured_bitrate; },
       nullptr},
      {IZAV_PB_CTRL_GET_VIDEO_ENTRY_KEY, nullptr,
       [](const Player& player) { return player.streams_[0].playing_key; }},
      {IZAV_PB_CTRL_GET_AUDIO_ENTRY_KEY, nullptr,
       [](const Player& player) { return player.streams_[1].playing_key; }},
      {IZAV_PB_CTRL_GET_SUBTITLE_ENTRY_KEY, nullptr,
       [](const Player& player) { return player.streams_[2].playing_key; }},
      {IZAV_PB_CTRL_GET_IP_ADDRESS, nullptr,
       [](const Player& player) {
         return player.local_ip_.empty() ? std::string("0.0.0.0") : player.local_ip_;
       }},
      {IZAV_PB_CTRL_GET_MAX_PLAYOUT_RATE, [](const Player&) -> uint64_t { return kMaxPlayoutRate; },
       nullptr},
  };
  const std::lock_guard<std::mutex> lock(mutex_);
  // Own items win over a stored setting of the same number.
  for (const OwnItem& own : kOwnItems) {
    if (own.item != item) continue;
    return own.text != nullptr ? put_text(own.text(*this), value, size)
                               : put_word(own.number(*this), value, size);
  }
  const auto stored = settings_.find(item);
  // A stored value is never cut: a buffer too small for it fails, unlike the texts above.
  if (stored == settings_.end() || stored->second.size() > size) return kResultFailed;
  std::memcpy(value, stored->second.data(), stored->second.size());
  return kResultOk;
}

uint32_t Player::state() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  // The caller sees pre-buffering as playing, and destroyed streams as paused.
  switch (state_) {
    case PlayState::kOpened:
      return IZAV_PB_CTRL_STATE_OPENED;
    case PlayState::kReady:
      return IZAV_PB_CTRL_STATE_READY;
    case PlayState::kPrebuffering:
    case PlayState::kPlaying:
      return IZAV_PB_CTRL_STATE_PLAYING;
    case PlayState::kPaused:
    case PlayState::kDestroyed:
      return IZAV_PB_CTRL_STATE_PAUSED;
    case PlayState::kStopped:
      break;
  }
  return IZAV_PB_CTRL_STATE_STOPPED;
}

tools::Figures Player::figures() const {
  // state() locks the same mutex, which is not recursive, so it is asked first.
  uint32_t state_now = state();
  const std::lock_guard<std::mutex> lock(mutex_);
  tools::Figures figures = current_figures();
  figures.state = state_now;
  return figures;
}

// Called with the lock held.
tools::Figures Player::current_figures() const {
  tools::Figures figures;
  figures.position_ms = position_ms_;
  figures.speed = speed_;
  // The stream with the least data decides: 8000 ms of video and 6000 ms of audio give 6000.
  // UINT64_MAX marks that no stream counted, which is reported as 0.
  uint64_t least = UINT64_MAX;
  // A stream that has fetched its last segment still plays out what it holds.
  for (const Stream& stream : streams_) {
    if (!stream.wanted || (stream.ended && stream.buffer.empty())) continue;
    least = std::min(least, buffered_ms(stream, position_ms_));
    figures.measured_bitrate = std::max(figures.measured_bitrate, stream.measured_bitrate);
  }
  figures.buffered_ms = least == UINT64_MAX ? 0 : least;
  figures.video_bitrate = streams_[0].media_bitrate;
  return figures;
}

IZAV_PB_CTRL_MEDIA_INFO_T Player::media_info() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  IZAV_PB_CTRL_MEDIA_INFO_T info{};
  info.u8TotalDuration = engine_.u8TotalDuration;
  info.u4VideoBitrate =
      static_cast<uint32_t>(std::min<uint64_t>(streams_[0].media_bitrate, UINT32_MAX));
  info.u4AudioBitrate =
      static_cast<uint32_t>(std::min<uint64_t>(streams_[1].media_bitrate, UINT32_MAX));
  info.u4ContainerType = engine_.u4ContainerType;
  // Flags show streams that are wanted and have delivered a segment since playback was started.
  for (size_t i = 0; i < kStreamCount; ++i)
    if (streams_[i].wanted && streams_[i].first_in) info.u4StreamFlags |= kPlayFlagBits[i];
  return info;
}

IZAV_PB_CTRL_BUFFER_STATUS_T Player::buffer_status() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  auto ms = [&](size_t i) {
    return static_cast<uint32_t>(
        std::min<uint64_t>(buffered_ms(streams_[i], position_ms_), UINT32_MAX));
  };
  return IZAV_PB_CTRL_BUFFER_STATUS_T{ms(0), ms(1), ms(2),
                                      static_cast<uint32_t>(kBufferCapacityMs)};
}

uint64_t Player::position_ms() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return position_ms_;
}

uint32_t Player::audio_track() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return tracks_[1];
}

IZAV_PB_CTRL_VID_TRACK_INFO_T Player::video_info() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  IZAV_PB_CTRL_VID_TRACK_INFO_T info{};
  info.u4Track = tracks_[0];
  const auto resolution = settings_.find(IZAV_PB_CTRL_SET_TYPE_MAX_RESOLUTION);
  // The setting is raw bytes of the caller's size, so it is read only if two 32-bit words are
  // there; else width and height stay 0.
  if (resolution != settings_.end() && resolution->second.size() >= 2 * sizeof(uint32_t)) {
    std::memcpy(&info.u4Width, resolution->second.data(), sizeof(uint32_t));
    std::memcpy(&info.u4Height, resolution->second.data() + sizeof(uint32_t), sizeof(uint32_t));
  }
  info.u4Bitrate = static_cast<uint32_t>(std::min<uint64_t>(streams_[0].media_bitrate, UINT32_MAX));
  copy_text(info.au1EntryKey, streams_[0].playing_key);
  return info;
}

// ---- Threads and callbacks --------------------------------------------------------------------

// Called with the lock held.
void Player::start_threads() {
  // A second set_engine must not assign over running threads.
  if (threads_started_) return;
  threads_started_ = true;
  // The threads keep `this` and references to its streams, so the player must stay at its address
  // until they are joined.
  for (Stream& stream : streams_)
    stream.worker = std::thread([this, &stream] { run_stream(stream); });
  clock_ = std::thread([this] { run_clock(); });
  event_thread_ = std::thread([this] { run_events(); });
}

int32_t Player::shut_down() {
  // A callback that joined its own thread would wait for itself forever.
  if (in_own_callback()) return kResultInOwnCallback;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so that a thread about to wait cannot miss it. A second call finds
    // nothing joinable and so does no harm.
    closing_ = true;
    for (Stream& stream : streams_) stream.abort = true;
    events_.clear();
    wake_.notify_all();
    events_cv_.notify_all();
  }
  // Joining waits for the callbacks that run on these threads.
  for (Stream& stream : streams_)
    if (stream.worker.joinable()) stream.worker.join();
  if (clock_.joinable()) clock_.join();
  if (event_thread_.joinable()) event_thread_.join();
  return kResultOk;
}

// Called with the lock held.
bool Player::begin_callback() {
  if (closing_) return false;
  // Counted before the caller lets the lock go, so stop cannot overlook a callback that is about
  // to run.
  ++running_callbacks_;
  return true;
}

// Called with the lock held.
void Player::end_callback() {
  --running_callbacks_;
  callbacks_cv_.notify_all();
}

// A thread inside one of the player's callbacks does not wait for itself, nor for another such
// thread that waits here too.
void Player::wait_for_callbacks(std::unique_lock<std::mutex>& lock) {
  const bool inside = in_own_callback();
  if (inside) ++waiting_inside_;
  callbacks_cv_.notify_all();
  // An event callback that calls stop while no other runs gives 1 <= 1 and goes on; with a
  // provider call also running it is 2 <= 1, and it waits for that call.
  callbacks_cv_.wait(lock, [&] { return running_callbacks_ <= waiting_inside_; });
  if (inside) --waiting_inside_;
}

// Called with the lock held.
void Player::queue_event(uint32_t code, uint64_t datum, std::vector<uint8_t> record) {
  const bool droppable = code == IZAV_PB_CTRL_EVENT_CUR_TIME_UPDATE;
  if (closing_ || (droppable && events_.size() >= kEventQueueLimit)) return;
  events_.push_back(QueuedEvent{code, datum, std::move(record)});
  events_cv_.notify_all();
}

void Player::run_events() {
  try {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      events_cv_.wait(lock, [&] { return closing_ || !events_.empty(); });
      if (closing_) return;
      // Moved out under the lock: stop may clear the queue while the callback runs, and the record
      // has to live until it returns.
      QueuedEvent event = std::move(events_.front());
      events_.pop_front();
      const IZAV_PB_CTRL_EVENT_FCT callback = callback_;
      uint32_t* const tag = tag_;
      if (callback == nullptr || !begin_callback()) continue;
      lock.unlock();
      // With a record the datum is its address, valid only during the callback.
      const uint64_t datum =
          event.record.empty()
              ? event.datum
              : static_cast<uint64_t>(reinterpret_cast<uintptr_t>(event.record.data()));
      {
        const CallbackScope scope(this);
        callback(event.code, tag, datum);
      }
      signal_progress();
      lock.lock();
      end_callback();
    }
  } catch (...) {
    // Nothing may leave the thread; the player stops reporting.
  }
}

// ---- The streams ------------------------------------------------------------------------------

// Called with the lock held.
bool Player::stream_may_fetch(const Stream& stream) const {
  const bool fetching = state_ == PlayState::kPlaying || state_ == PlayState::kPaused ||
                        state_ == PlayState::kPrebuffering;
  return fetching && stream.wanted && !stream.ended &&
         buffered_ms(stream, position_ms_) < kBufferCapacityMs;
}

// Called with the lock held; waits a little, or until playback is started, moved or stopped.
void Player::pause_stream(std::unique_lock<std::mutex>& lock) {
  // The clock notifies `wake_` whenever it moves; comparing the counter keeps those wake-ups from
  // cutting the rest short.
  const uint64_t seen = nudges_;
  wake_.wait_for(lock, kAskAgainAfter, [&] { return closing_ || nudges_ != seen; });
}

void Player::run_stream(Stream& stream) {
  try {
    // Lives on the worker's stack, and `stream.fetcher` points to it for the downloads made on
    // this thread.
    HttpFetcher fetcher;
    std::unique_lock<std::mutex> lock(mutex_);
    stream.fetcher = &fetcher;
    while (true) {
      wake_.wait(lock, [&] { return closing_ || stream_may_fetch(stream); });
      if (closing_) return;
      // Taken in the same lock hold as the request, so a restart from here on shows as a
      // difference.
      const uint64_t generation = generation_;
      IZAV_PB_CTRL_DASH_ENTRY_T entry;
      int32_t answer = 0;
      if (!ask_provider(lock, stream, entry, answer)) return;
      lock.unlock();
      handle_entry(stream, entry, generation, answer);
      lock.lock();
    }
  } catch (...) {
    // Nothing may leave the thread; the stream stops fetching.
  }
}

// Called with the lock held, which it leaves during the call; false when the player closes.
bool Player::ask_provider(std::unique_lock<std::mutex>& lock, Stream& stream,
                          IZAV_PB_CTRL_DASH_ENTRY_T& entry, int32_t& answer) {
  // Built before `previous_rate` is updated, so it carries the current rate and the one sent with
  // the request before.
  const IZAV_PB_CTRL_DASH_ENTRY_REQ_T request{
      stream.measured_bitrate, buffered_ms(stream, position_ms_), stream.previous_rate};
  const uint64_t time_ms = stream.request_ms;
  const IZAV_PB_CTRL_DASH_ENTRY_FCT provider = engine_.pEntryFct;
  stream.previous_rate = stream.measured_bitrate;
  // Cleared under the lock after the generation was read; a later restart sets it again and stops
  // the coming download.
  stream.abort = false;
  if (!begin_callback()) return false;
  lock.unlock();
  // A provider that fills in nothing then leaves zero sub-entries, which handle_entry takes as no
  // media.
  std::memset(&entry, 0, sizeof(entry));
  {
    const CallbackScope scope(this);
    const auto asked = std::chrono::steady_clock::now();
    answer = provider(handle_, &entry, stream.type, &request, time_ms, -1);
    record_provider_call(handle_, std::chrono::steady_clock::now() - asked);
  }
  lock.lock();
  end_callback();
  return true;
}

// Pointers into the entry, valid as long as it is; null means that the kind is absent.
struct EntryParts {
  const IZAV_PB_CTRL_DASH_SUBENTRY_T* media = nullptr;
  const IZAV_PB_CTRL_DASH_SUBENTRY_T* index = nullptr;
  const IZAV_PB_CTRL_DASH_SUBENTRY_T* init = nullptr;
};

static EntryParts parts_of(const IZAV_PB_CTRL_DASH_ENTRY_T& entry) {
  EntryParts parts;
  // The count is the provider's, so it is capped at the array's size. If a kind occurs twice the
  // last one counts.
  const uint32_t count = std::min<uint32_t>(entry.u4EntryNum, IZAV_PB_CTRL_DASH_SUBENTRY_COUNT);
  for (uint32_t i = 0; i < count; ++i) {
    const IZAV_PB_CTRL_DASH_SUBENTRY_T& sub = entry.atSubEntry[i];
    if (sub.u4Kind == IZAV_PB_CTRL_DASH_KIND_INIT)
      parts.init = &sub;
    else if (sub.u4Kind == IZAV_PB_CTRL_DASH_KIND_INDEX)
      parts.index = &sub;
    else
      parts.media = &sub;
  }
  return parts;
}

// Runs without the lock. The initialisation segment is fetched only when it differs from the last
// one; the media segment goes into the buffer unless playback moved meanwhile.
void Player::handle_entry(Stream& stream, const IZAV_PB_CTRL_DASH_ENTRY_T& entry,
                          uint64_t generation, int32_t answer) {
  const EntryParts parts = parts_of(entry);
  if (answer != kResultOk || parts.media == nullptr) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (generation != generation_) return;
    // An end flag with nothing to fetch ends the stream; a plain refusal or an entry without media
    // is asked for again after a rest.
    if (entry.fgEos != 0 && (answer != kResultOk || entry.u4EntryNum == 0))
      end_stream(stream);
    else
      pause_stream(lock);
    return;
  }
  FetchResult media;
  // The parts go in order and the first failure ends the chain. An index body lands in `media` too
  // and is then overwritten by the media's.
  const bool fetched =
      fetch_init(stream, parts.init, generation) &&
      (parts.index == nullptr || fetch_one(stream, *parts.index, generation, media)) &&
      fetch_one(stream, *parts.media, generation, media);
  std::unique_lock<std::mutex> lock(mutex_);
  if (generation != generation_) return;
  if (!fetched) {
    // The segment is asked for anew after the rest, as `request_ms` has not moved.
    pause_stream(lock);
    return;
  }
  // Parsing and writing files take time, so they run unlocked; the generation is compared again
  // afterwards.
  lock.unlock();
  const bool parsed = engine_.u4ContainerType != kContainerMp4 || is_bmff(media.body);
  if (parsed) save_media(stream, media.body);
  std::vector<std::vector<uint8_t>> emsgs =
      parsed ? emsg_records(stream, *parts.media, media.body) : std::vector<std::vector<uint8_t>>{};
  lock.lock();
  if (generation != generation_) return;
  accept_media(stream, *parts.media, media, parsed, std::move(emsgs));
  // The flag can come with the last segment itself, which is buffered first.
  if (entry.fgEos != 0) end_stream(stream);
}

// Runs without the lock.
bool Player::fetch_init(Stream& stream, const IZAV_PB_CTRL_DASH_SUBENTRY_T* init,
                        uint64_t generation) {
  if (init == nullptr) return true;
  const std::string identity = identity_of(*init);
  // Entries that name the same initialisation segment in a row cost one download. The identity is
  // stored after success only, so a failure is tried again.
  if (identity == stream.init_identity) return true;
  FetchResult result;
  if (!fetch_one(stream, *init, generation, result)) return false;
  stream.init_identity = identity;
  save_init(stream, result.body);
  return true;
}

// Runs without the lock. A failed download is reported, one given up because playback moved is not.
bool Player::fetch_one(Stream& stream, const IZAV_PB_CTRL_DASH_SUBENTRY_T& sub, uint64_t generation,
                       FetchResult& result) {
  const std::string url = bounded(sub.url, sizeof(sub.url));
  HttpSettings settings;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A copy, so the setters can change the settings while this download runs.
    settings = http_;
  }
  const ByteRange range{sub.u8RangeFirst, sub.u8RangeLast};
  result = stream.fetcher->fetch(url, has_range(sub) ? &range : nullptr, settings, stream.abort);
  report_download(tools::Download{handle_, stream.type, kind_of(sub), url, result.http_status,
                                  sub.u8StartTime, sub.u8Duration, result.body.size()});
  signal_progress();
  const bool failed = !result.transferred || result.http_status >= kFirstFailedStatus;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!result.local_ip.empty()) local_ip_ = result.local_ip;
  // An answer of 404 is reported as 404, no complete answer as 1000.
  if (failed && !stream.abort && generation == generation_)
    queue_network_error(
        stream, url,
        result.transferred ? static_cast<uint32_t>(result.http_status) : kTransportErrorCode);
  if (!failed) stream.measured_bitrate = bits_per_second(result.body.size(), result.elapsed_us);
  return !failed;
}

// Called with the lock held.
void Player::accept_media(Stream& stream, const IZAV_PB_CTRL_DASH_SUBENTRY_T& sub,
                          const FetchResult& media, bool parsed,
                          std::vector<std::vector<uint8_t>> emsgs) {
  const uint64_t end_ms = sub.u8StartTime + sub.u8Duration;
  // A segment from 4000 of 4000 ms leads to a request for 8010. This is done before the parse
  // check, so a malformed segment is passed over rather than fetched again.
  stream.request_ms = end_ms + kNextSegmentLeadMs;
  if (!parsed) {
    IZAV_PB_CTRL_PARSE_ERR_INFO_T info{};
    copy_text(info.url, bounded(sub.url, sizeof(sub.url)));
    queue_event(IZAV_PB_CTRL_EVENT_PARSE_ERROR, 0, record_bytes(info));
    return;
  }
  // The first segment sets the bitrate without an event, as there is nothing to compare.
  if (stream.media_bitrate != 0 && sub.u8Bitrate != stream.media_bitrate)
    queue_event(IZAV_PB_CTRL_EVENT_BITRATE_CHANGE, sub.u8Bitrate);
  stream.media_bitrate = sub.u8Bitrate;
  for (auto& record : emsgs) queue_event(IZAV_PB_CTRL_EVENT_EMSG_INFO, 0, std::move(record));
  const std::string entry_key = bounded(sub.entryKey, sizeof(sub.entryKey));
  stream.buffer.push_back(BufferedSegment{sub.u8StartTime, end_ms, media.body.size(), entry_key});
  note_received(stream, entry_key);
  // An overlapping segment that ends earlier does not pull the end back.
  stream.end_ms = std::max(stream.end_ms, end_ms);
  stream.first_in = true;
  check_prepared();
  wake_.notify_all();
}

// Called with the lock held.
void Player::end_stream(Stream& stream) {
  stream.ended = true;
  // Ending counts as ready, so a stream without segments does not hold up PREPARED_DONE.
  check_prepared();
  wake_.notify_all();
  signal_progress();
}

// Called with the lock held.
void Player::queue_network_error(const Stream& stream, const std::string& url, uint32_t code) {
  NETWORK_ERR_INFO info{};
  info.code = code;
  info.stream_type = stream.type;
  copy_text(info.url, url);
  queue_event(IZAV_PB_CTRL_EVENT_NETWORK_ERRORSTATES, 0, record_bytes(info));
}

// Runs without the lock. Version 1 boxes carry an absolute time; it is handed on as the delta to
// the segment's start, which is what the record holds.
std::vector<std::vector<uint8_t>> Player::emsg_records(const Stream& stream,
                                                       const IZAV_PB_CTRL_DASH_SUBENTRY_T& sub,
                                                       const std::string& body) const {
  std::vector<std::vector<uint8_t>> records;
  for (const EmsgBox& box : find_emsg_boxes(body)) {
    IZAV_PB_CTRL_EMSG_INFO_T info{};
    info.type = stream.type;
    copy_text(info.schemeIdUri, box.scheme_id_uri);
    copy_text(info.value, box.value);
    copy_text(info.message_data, box.message_data);
    copy_text(info.entryKey, bounded(sub.entryKey, sizeof(sub.entryKey)));
    info.timescale = box.timescale;
    uint64_t delta = box.presentation_time;
    if (box.version == 1) {
      // Ticks of the segment's start, with seconds and rest apart to keep the products small:
      // 12500 ms at 90000 gives 12 * 90000 + 500 * 90000 / 1000 = 1125000. A box time of 1215000
      // then becomes a delta of 90000.
      const uint64_t start_ticks =
          sub.u8StartTime / 1000 * box.timescale + sub.u8StartTime % 1000 * box.timescale / 1000;
      // An event from before the segment is given as starting with it.
      delta = delta > start_ticks ? delta - start_ticks : 0;
    }
    info.presentation_time_delta = static_cast<uint32_t>(std::min<uint64_t>(delta, UINT32_MAX));
    info.event_duration = box.event_duration;
    info.id = box.id;
    records.push_back(record_bytes(info));
  }
  return records;
}

// ---- The saved media --------------------------------------------------------------------------

// Runs on the stream's own thread: a new file begins with each initialisation segment.
void Player::save_init(Stream& stream, const std::string& body) {
  if (options_.save_directory.empty()) return;
  // The counter in the name keeps a later initialisation of the same stream from overwriting an
  // earlier file.
  const std::string name = options_.save_directory + "/" + std::to_string(handle_) + "-" +
                           std::to_string(stream.type) + "-" +
                           std::to_string(++stream.saved_files) + ".mp4";
  stream.saved_file = std::make_unique<std::ofstream>(name, std::ios::binary | std::ios::trunc);
  stream.saved_file->write(body.data(), static_cast<std::streamsize>(body.size()));
}

void Player::save_media(Stream& stream, const std::string& body) {
  if (options_.save_directory.empty()) return;
  // Media without an initialisation segment still needs a file, which begins empty.
  if (stream.saved_file == nullptr) save_init(stream, std::string());
  stream.saved_file->write(body.data(), static_cast<std::streamsize>(body.size()));
  stream.saved_file->flush();
}

// ---- The play clock ---------------------------------------------------------------------------

void Player::run_clock() {
  try {
    std::unique_lock<std::mutex> lock(mutex_);
    last_tick_ = last_report_time_ = Clock::now();
    while (!closing_) {
      // No predicate: a notification meant for the workers merely causes an early tick, and the
      // normal clock's step follows the time elapsed, not the number of ticks.
      wake_.wait_for(lock, options_.fast_clock ? kFastClockTick : kClockTick);
      if (!closing_) advance_clock(Clock::now());
    }
  } catch (...) {
    // Nothing may leave the thread; the clock stops.
  }
}

// Called with the lock held.
bool Player::streams_have(uint64_t position) const {
  // Ended streams do not count, or the last segments of a longer stream could not play.
  for (const Stream& stream : streams_)
    if (stream.wanted && !stream.ended && buffered_ms(stream, position) == 0) return false;
  return true;
}

// Called with the lock held: how far the clock may run on the data received.
uint64_t Player::playable_limit() const {
  // The shortest running stream sets the limit: video to 12000, audio to 10000 and subtitles ended
  // at 9000 give 10000. Once all have ended the longest one does. The position is the lower bound,
  // so the limit never lies behind it.
  uint64_t running = UINT64_MAX;
  uint64_t ended = position_ms_;
  for (const Stream& stream : streams_) {
    if (!stream.wanted) continue;
    if (stream.ended)
      ended = std::max(ended, stream.end_ms);
    else
      running = std::min(running, std::max(stream.end_ms, position_ms_));
  }
  return running == UINT64_MAX ? ended : running;
}

// Called with the lock held.
bool Player::all_ended() const {
  for (const Stream& stream : streams_)
    if (stream.wanted && !stream.ended) return false;
  return true;
}

// Called with the lock held.
void Player::check_prepared() {
  // Sent once per fresh start; play clears the mark.
  if (prepared_sent_) return;
  for (const Stream& stream : streams_)
    if (stream.wanted && !stream.first_in && !stream.ended) return;
  prepared_sent_ = true;
  queue_event(IZAV_PB_CTRL_EVENT_PREPARED_DONE, 0);
}

// Called with the lock held.
void Player::check_prebuffer_full() {
  if (state_ != PlayState::kPrebuffering || prebuffer_sent_) return;
  // The same capacity at which stream_may_fetch stops, so a full stream cannot keep this waiting.
  for (const Stream& stream : streams_)
    if (stream.wanted && !stream.ended && buffered_ms(stream, position_ms_) < kBufferCapacityMs)
      return;
  prebuffer_sent_ = true;
  queue_event(IZAV_PB_CTRL_EVENT_PREBUFFER_READY, 0);
}

// Called with the lock held: segments played are dropped; the key of the one playing is kept.
void Player::consume_buffers() {
  for (Stream& stream : streams_) {
    // At position 4000 the segment 0-4000 is dropped and 4000-8000 becomes the playing one. The
    // key is taken from dropped segments as well, so a gap in the data keeps the last key.
    while (!stream.buffer.empty() && stream.buffer.front().end_ms <= position_ms_) {
      stream.playing_key = stream.buffer.front().entry_key;
      stream.buffer.pop_front();
    }
    if (!stream.buffer.empty() && stream.buffer.front().start_ms <= position_ms_)
      stream.playing_key = stream.buffer.front().entry_key;
  }
}

// Called with the lock held. Runs only while playing, once the module has let the data go.
void Player::advance_clock(Clock::time_point now) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_tick_);
  // Moved on even when the clock stands still, so a pause does not turn into a jump later.
  last_tick_ = now;
  // Comes before the state check, which lets nothing but kPlaying through.
  check_prebuffer_full();
  if (state_ != PlayState::kPlaying || !released_ || eos_sent_) return;
  if (!play_done_sent_ && !start_clock()) return;
  // Checked before the step, so the event reports the position before the clock moves on.
  if (seek_pending_ && streams_have(position_ms_)) {
    seek_pending_ = false;
    queue_event(IZAV_PB_CTRL_EVENT_TIMESEEK_DONE, position_ms_);
  }
  const uint64_t limit = playable_limit();
  // 20 ms at speed 200000 are 40 ms of media. The fast clock has no step size and goes straight to
  // the limit.
  const uint64_t step = options_.fast_clock
                            ? UINT64_MAX
                            : static_cast<uint64_t>(elapsed.count()) * speed_ / kNormalSpeed;
  const uint64_t before = position_ms_;
  // Taking the minimum with the room left keeps UINT64_MAX from overflowing the position.
  if (limit > position_ms_) position_ms_ += std::min(step, limit - position_ms_);
  consume_buffers();
  report_position(now);
  if (position_ms_ != before) {
    wake_.notify_all();
    signal_progress();
  }
  // A position below the limit arms the next underflow event.
  if (position_ms_ < limit)
    underflow_sent_ = false;
  else
    reach_limit();
}

// Called with the lock held: playback starts once every stream has data at the position.
bool Player::start_clock() {
  // Started at 0 with video from 60000 and audio from 60010, the position becomes 60010.
  if (!streams_have(position_ms_)) return false;
  // A decoder starts at the first sample that it has: a live stream's first segment lies far
  // past the position that the player was started at.
  for (const Stream& stream : streams_)
    if (stream.wanted && !stream.ended && !stream.buffer.empty())
      position_ms_ = std::max(position_ms_, stream.buffer.front().start_ms);
  play_done_sent_ = true;
  queue_event(IZAV_PB_CTRL_EVENT_PLAY_DONE, kPlayDoneDatum);
  queue_event(IZAV_PB_CTRL_EVENT_CUR_TIME_UPDATE, position_ms_);
  last_report_position_ms_ = position_ms_;
  last_report_time_ = Clock::now();
  return true;
}

// Called with the lock held.
void Player::report_position(Clock::time_point now) {
  // The fast clock covers much media in little real time, so it counts media time.
  const bool due = options_.fast_clock
                       ? position_ms_ >= last_report_position_ms_ + kPositionReportIntervalMs
                       : now - last_report_time_ >= kPositionReportInterval;
  if (!due) return;
  last_report_position_ms_ = position_ms_;
  last_report_time_ = now;
  queue_event(IZAV_PB_CTRL_EVENT_CUR_TIME_UPDATE, position_ms_);
}

// Called with the lock held: the end of all streams, or of the data received so far.
void Player::reach_limit() {
  if (all_ended()) {
    // The final position goes out before EOS, whether or not a report is due.
    queue_event(IZAV_PB_CTRL_EVENT_CUR_TIME_UPDATE, position_ms_);
    queue_event(IZAV_PB_CTRL_EVENT_EOS, 0);
    eos_sent_ = true;
    return;
  }
  // One event per stall, not one per tick.
  if (underflow_sent_) return;
  underflow_sent_ = true;
  queue_event(IZAV_PB_CTRL_EVENT_BUFFER_UNDERFLOW, position_ms_);
}

}  // namespace zavpb
