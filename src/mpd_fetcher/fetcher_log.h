// The fetcher's lines name the fetcher function that they report on, also when a smaller function
// that it calls writes them.
#pragma once

#include "runtime/log.h"

#define FETCHER_LOG_ERROR(function, ...) \
  ZAVDASH_LOG(::zavdash::LogKind::kError, ::zavdash::kCtrlTag, function, __VA_ARGS__)
#define FETCHER_LOG_MAIN(function, ...) \
  ZAVDASH_LOG(::zavdash::LogKind::kMain, ::zavdash::kCtrlTag, function, __VA_ARGS__)
#define FETCHER_LOG_INFO(function, ...) \
  ZAVDASH_LOG(::zavdash::LogKind::kInfo, ::zavdash::kCtrlTag, function, __VA_ARGS__)

namespace zavdash {

inline constexpr char kLauncherFunction[] = "mpd_fecther_lancher";
inline constexpr char kTerminateFunction[] = "mpd_fecther_terminate";
inline constexpr char kThreadFunction[] = "mpd_fecther_main";
inline constexpr char kNotifyFunction[] = "mpd_fecther_notify";
inline constexpr char kBodyWriteFunction[] = "mpd_fecther_http_body_write";
inline constexpr char kProgressFunction[] = "mpd_fecther_http_progress";
inline constexpr char kHeaderFunction[] = "mpd_fecther_http_header_write";
inline constexpr char kAddSourceFunction[] = "mpd_fecther_add_source";

}  // namespace zavdash
