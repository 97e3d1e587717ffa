// Tools of the player stand-in for the framework's stand-in (dashplay): keep the received media,
// trace the downloads, read live figures and run the play clock fast. Not part of the interface
// that the module sees.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#ifndef ZAVPB_API
#define ZAVPB_API __attribute__((visibility("default")))
#endif

namespace zavpb::tools {

// Players opened from now on write the media they receive into `directory` (made when missing):
// one file per stream and initialisation segment, "<handle>-<stream type>-<n>.mp4", holding that
// initialisation segment followed by the media segments fetched after it. Empty: nothing saved.
ZAVPB_API void save_media_to(const std::string& directory);

enum class DownloadKind { kInitialisation, kIndex, kMedia };

struct Download {
  uint32_t player = 0;
  uint32_t stream_type = 0;  // 2 video, 3 audio, 4 subtitle
  DownloadKind kind = DownloadKind::kMedia;
  std::string url;
  long http_status = 0;  // 0 when the transfer failed before an answer
  uint64_t start_ms = 0;
  uint64_t duration_ms = 0;
  uint64_t bytes = 0;
};

// Called on a player's download thread after each download, with no lock of the stand-in held.
// It must not block for long. An empty function stops the reports.
ZAVPB_API void report_downloads(std::function<void(const Download&)> report);

struct Figures {
  uint64_t position_ms = 0;
  uint64_t buffered_ms = 0;       // the least over the streams that run
  uint64_t video_bitrate = 0;     // bit/s of the media being fetched
  uint64_t measured_bitrate = 0;  // bit/s of the last downloads
  uint32_t speed = 0;             // 100000 = normal
  uint32_t state = 0;             // IZAV_PB_CTRL_STATE_*
};

// False for a handle that is not open.
ZAVPB_API bool read_figures(uint32_t player, Figures& figures);

// The play clock of players started from now on runs as fast as the data arrive instead of in
// real time. Also switched on by the environment variable ZAVPB_FAST=1.
ZAVPB_API void set_fast_clock(bool fast);

ZAVPB_API const char* download_kind_name(DownloadKind kind);

}  // namespace zavpb::tools
