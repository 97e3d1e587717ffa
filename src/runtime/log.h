// The module's one log. A line goes to standard output (levels 4 to 7) or to the log file (levels
// 0 to 3), never to both. The level is tested before any argument is evaluated, so a disabled line
// costs only that test. Any thread may log at any time.
#pragma once

#include <sys/time.h>

#include <cstdio>

#include "runtime/export.h"

extern "C" {

// The open log file, or null. Written only under the log mutex.
extern FILE* g_dash_log_p;

// The process-wide level, 0 to 7; 4 until the level file has been read.
int debug_level_dash(void);
// The wall-clock time of day that prefixes a file line.
struct timeval getLogTime(void);
// The size in bytes of an open descriptor, or -1.0 when it cannot be read.
double getFileSize(int fd);
// The guard before a file line: 0 when no file is open or emptying it failed, 1 when the line may
// be written (after emptying the file when it had reached its cap). Takes the log mutex itself.
int isFileSizeOverFlow(void);
// (Re)opens the log file; 1 when it is open and its size readable, else 0.
int IZavDashPb_open_log_file(void);
// Closes the log file; later lines at levels 0 to 3 are dropped.
void IZavDashPb_close_log_file(void);
// Opens the log file, then sets the level from the level file. The first step of Init.
void IZavDashPb_read_loglevel(void);
// Prints a timing mark to standard output whatever the level.
void IZavDashPb_printCuttentTime(const char* tag);
}

namespace zavdash {

enum class LogKind : int { kError, kMain, kInfo, kDebug };

inline constexpr const char kCtrlTag[] = "[DASH_CTRL]";
inline constexpr const char kParserTag[] = "[MPD_PARSER]";

// True when a line of this kind is written anywhere at the current level.
bool log_kind_enabled(LogKind kind);

// Writes one line: tag, level word, function and source line, then the message as formatted.
// The message brings its own line end.
void write_log_line(LogKind kind, const char* tag, const char* function, int line,
                    const char* format, ...) __attribute__((format(printf, 5, 6)));

}  // namespace zavdash

#define ZAVDASH_LOG(kind, tag, function, ...)                                \
  do {                                                                       \
    if (::zavdash::log_kind_enabled(kind))                                   \
      ::zavdash::write_log_line(kind, tag, function, __LINE__, __VA_ARGS__); \
  } while (false)

#define DASH_LOG_ERROR(...) \
  ZAVDASH_LOG(::zavdash::LogKind::kError, ::zavdash::kCtrlTag, __func__, __VA_ARGS__)
#define DASH_LOG_MAIN(...) \
  ZAVDASH_LOG(::zavdash::LogKind::kMain, ::zavdash::kCtrlTag, __func__, __VA_ARGS__)
#define DASH_LOG_INFO(...) \
  ZAVDASH_LOG(::zavdash::LogKind::kInfo, ::zavdash::kCtrlTag, __func__, __VA_ARGS__)
#define DASH_LOG_DEBUG(...) \
  ZAVDASH_LOG(::zavdash::LogKind::kDebug, ::zavdash::kCtrlTag, __func__, __VA_ARGS__)

// Lines of the MPD document model and of most of its conversion into the table. It has no debug
// lines.
#define MPD_LOG_ERROR(...) \
  ZAVDASH_LOG(::zavdash::LogKind::kError, ::zavdash::kParserTag, __func__, __VA_ARGS__)
#define MPD_LOG_MAIN(...) \
  ZAVDASH_LOG(::zavdash::LogKind::kMain, ::zavdash::kParserTag, __func__, __VA_ARGS__)
#define MPD_LOG_INFO(...) \
  ZAVDASH_LOG(::zavdash::LogKind::kInfo, ::zavdash::kParserTag, __func__, __VA_ARGS__)

// For the lines that belong to an operation but are written by a function that it calls, or whose
// text names another function than the one that writes them.
#define DASH_LOG_ERROR_AS(function, ...) \
  ZAVDASH_LOG(::zavdash::LogKind::kError, ::zavdash::kCtrlTag, function, __VA_ARGS__)
#define DASH_LOG_MAIN_AS(function, ...) \
  ZAVDASH_LOG(::zavdash::LogKind::kMain, ::zavdash::kCtrlTag, function, __VA_ARGS__)
#define DASH_LOG_INFO_AS(function, ...) \
  ZAVDASH_LOG(::zavdash::LogKind::kInfo, ::zavdash::kCtrlTag, function, __VA_ARGS__)
#define DASH_LOG_DEBUG_AS(function, ...) \
  ZAVDASH_LOG(::zavdash::LogKind::kDebug, ::zavdash::kCtrlTag, function, __VA_ARGS__)
#define MPD_LOG_ERROR_AS(function, ...) \
  ZAVDASH_LOG(::zavdash::LogKind::kError, ::zavdash::kParserTag, function, __VA_ARGS__)
#define MPD_LOG_MAIN_AS(function, ...) \
  ZAVDASH_LOG(::zavdash::LogKind::kMain, ::zavdash::kParserTag, function, __VA_ARGS__)
#define MPD_LOG_INFO_AS(function, ...) \
  ZAVDASH_LOG(::zavdash::LogKind::kInfo, ::zavdash::kParserTag, function, __VA_ARGS__)
