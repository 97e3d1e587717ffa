// One player of the stand-in: a download thread per stream type, a play clock and an event
// thread. Every member function but the constructor may be called from any thread, also from
// inside the player's own callbacks. The player's lock is never held during a callback.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http_fetch.h"
#include "zavpb_ctrl.h"
#include "zavpb_tools.h"

namespace zavpb {

constexpr size_t kStreamCount = 3;  // video, audio, subtitle
constexpr int32_t kResultOk = 0;
constexpr int32_t kResultFailed = -1;
constexpr int32_t kResultBadArgument = -2;
constexpr int32_t kResultState = -3;
constexpr int32_t kResultInOwnCallback = -4;

// Records handed over by calls of their own are kept among the settings, under items that the
// module's generic settings do not use.
constexpr uint32_t kEncryptInfoItem = 0x10001;
constexpr uint32_t kDrmHandleItem = 0x10002;
constexpr uint32_t kRectangleItem = 0x10003;
constexpr uint32_t kExtraInfoItem = 0x10004;
constexpr uint32_t kSubtitleShownItem = 0x10005;
constexpr uint32_t kAc4AttrItem = 0x10006;
constexpr uint32_t kMpeghActionItem = 0x10007;
constexpr uint32_t kMultiStreamItem = 0x10008;

// Settings that a player takes from the tools when it opens.
struct PlayerOptions {
  std::string save_directory;
  bool fast_clock = false;
};

struct BufferedSegment {
  uint64_t start_ms = 0;
  uint64_t end_ms = 0;
  uint64_t bytes = 0;
  std::string entry_key;
};

struct Stream {
  uint32_t type = 0;
  bool wanted = false;
  bool ended = false;
  bool first_in = false;
  uint64_t request_ms = 0;
  uint64_t end_ms = 0;  // end of the media received so far
  std::deque<BufferedSegment> buffer;
  std::string playing_key;
  std::string received_key;  // the entry key of the media segment received last
  // A selection change asked for: its done event follows the first segment of another set.
  bool change_pending = false;
  std::string change_from_set;
  std::string init_identity;  // URL and range of the initialisation segment fetched last
  uint64_t media_bitrate = 0;
  uint64_t measured_bitrate = 0;
  uint64_t previous_rate = 0;
  HttpFetcher* fetcher = nullptr;  // owned by the stream's thread
  std::atomic<bool> abort{false};  // the transfer under way is no longer wanted
  std::thread worker;
  // Written by the stream's own thread only.
  std::unique_ptr<std::ofstream> saved_file;
  uint32_t saved_files = 0;
};

struct QueuedEvent {
  uint32_t code = 0;
  uint64_t datum = 0;
  std::vector<uint8_t> record;  // when not empty, the datum is its address
};

enum class PlayState { kOpened, kReady, kPrebuffering, kPlaying, kPaused, kDestroyed, kStopped };

class Player {
 public:
  Player(uint32_t handle, PlayerOptions options);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  uint32_t handle() const { return handle_; }

  int32_t set_engine(const IZAV_PB_CTRL_ENGINE_PARAM_T& param);
  int32_t register_callback(uint32_t* tag, IZAV_PB_CTRL_EVENT_FCT callback);
  int32_t set_proxy(const char* proxy);
  int32_t add_header(const char* line);
  int32_t set_ca_file(const char* path);

  int32_t play(uint64_t start_ms, bool paused);
  int32_t set_stream_flags(uint32_t flags);
  int32_t play_prebuffered();
  int32_t pause();
  int32_t destroy_streams();
  int32_t restore_streams();
  int32_t stop();
  int32_t seek(uint64_t position_ms);
  int32_t set_speed(uint32_t speed);
  int32_t dash_set(uint32_t code);
  int32_t set_item(uint32_t type, const void* value, uint32_t size);
  int32_t set_audio_streams(const IZAV_PB_CTRL_MULTI_STREAM_INFO_T& info);
  int32_t get_item(uint32_t item, void* value, uint32_t size);
  int32_t set_track(uint32_t stream_type, uint16_t track);

  uint32_t state() const;
  tools::Figures figures() const;
  IZAV_PB_CTRL_MEDIA_INFO_T media_info() const;
  IZAV_PB_CTRL_BUFFER_STATUS_T buffer_status() const;
  uint64_t position_ms() const;
  uint32_t audio_track() const;
  IZAV_PB_CTRL_VID_TRACK_INFO_T video_info() const;

  // True when the calling thread is inside one of this player's callbacks.
  bool in_own_callback() const;
  // Stops every thread, waiting for running callbacks. Refused from inside one of them.
  int32_t shut_down();

 private:
  void start_threads();
  void run_stream(Stream& stream);
  void run_clock();
  void run_events();

  bool stream_may_fetch(const Stream& stream) const;
  void pause_stream(std::unique_lock<std::mutex>& lock);
  bool ask_provider(std::unique_lock<std::mutex>& lock, Stream& stream,
                    IZAV_PB_CTRL_DASH_ENTRY_T& entry, int32_t& answer);
  void handle_entry(Stream& stream, const IZAV_PB_CTRL_DASH_ENTRY_T& entry, uint64_t generation,
                    int32_t answer);
  bool fetch_init(Stream& stream, const IZAV_PB_CTRL_DASH_SUBENTRY_T* init, uint64_t generation);
  bool fetch_one(Stream& stream, const IZAV_PB_CTRL_DASH_SUBENTRY_T& sub, uint64_t generation,
                 FetchResult& result);
  void accept_media(Stream& stream, const IZAV_PB_CTRL_DASH_SUBENTRY_T& sub,
                    const FetchResult& media, bool parsed, std::vector<std::vector<uint8_t>> emsgs);
  void end_stream(Stream& stream);
  void queue_network_error(const Stream& stream, const std::string& url, uint32_t code);
  std::vector<std::vector<uint8_t>> emsg_records(const Stream& stream,
                                                 const IZAV_PB_CTRL_DASH_SUBENTRY_T& sub,
                                                 const std::string& body) const;
  void save_init(Stream& stream, const std::string& body);
  void save_media(Stream& stream, const std::string& body);

  tools::Figures current_figures() const;
  void advance_clock(std::chrono::steady_clock::time_point now);
  bool start_clock();
  void report_position(std::chrono::steady_clock::time_point now);
  void reach_limit();
  bool streams_have(uint64_t position) const;
  void expect_change(Stream& stream);
  void note_received(Stream& stream, const std::string& entry_key);
  uint64_t playable_limit() const;
  bool all_ended() const;
  void check_prepared();
  void check_prebuffer_full();
  void consume_buffers();
  void restart_streams(uint64_t position_ms);
  void queue_event(uint32_t code, uint64_t datum, std::vector<uint8_t> record = {});
  void wait_for_callbacks(std::unique_lock<std::mutex>& lock);
  bool begin_callback();
  void end_callback();

  const uint32_t handle_;
  const PlayerOptions options_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;       // workers and clock
  std::condition_variable events_cv_;  // event thread
  std::condition_variable callbacks_cv_;

  IZAV_PB_CTRL_ENGINE_PARAM_T engine_{};
  bool engine_set_ = false;
  IZAV_PB_CTRL_EVENT_FCT callback_ = nullptr;
  uint32_t* tag_ = nullptr;
  HttpSettings http_;
  std::string local_ip_;

  PlayState state_ = PlayState::kOpened;
  bool closing_ = false;
  bool released_ = false;    // the module allowed the buffered data to be played
  uint64_t generation_ = 0;  // raised whenever what the streams fetch is no longer wanted
  uint64_t nudges_ = 0;      // raised to end the short waits of the streams
  uint64_t position_ms_ = 0;
  uint32_t speed_ = 100000;
  bool play_done_sent_ = false;
  bool prepared_sent_ = false;
  bool prebuffer_sent_ = false;
  bool eos_sent_ = false;
  bool seek_pending_ = false;
  bool underflow_sent_ = false;
  uint64_t last_report_position_ms_ = 0;
  std::chrono::steady_clock::time_point last_report_time_{};
  std::chrono::steady_clock::time_point last_tick_{};
  std::array<Stream, kStreamCount> streams_;
  std::map<uint32_t, std::vector<uint8_t>> settings_;
  std::array<uint16_t, kStreamCount> tracks_{};

  std::deque<QueuedEvent> events_;
  int running_callbacks_ = 0;
  int waiting_inside_ = 0;  // threads inside a callback that wait for the others
  std::thread clock_;
  std::thread event_thread_;
  bool threads_started_ = false;
};

}  // namespace zavpb
