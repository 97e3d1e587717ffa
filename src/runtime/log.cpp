#include "runtime/log.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/file_handle.h"
#include "runtime/paths.h"

FILE* g_dash_log_p = nullptr;

namespace {

constexpr int kInitialLevel = 4;
// The first level that sends lines to standard output; below it they go to the file.
constexpr int kFirstConsoleLevel = 4;
constexpr int kHighestLevel = 7;
// A first byte outside "0" to "7" in a two-byte level file.
constexpr int kLevelForUnknownDigit = 5;
// A level file of any length but two bytes.
constexpr int kLevelForOddLength = 1;
constexpr size_t kLevelFileReadBytes = 20;
constexpr size_t kLevelFileExpectedBytes = 2;
constexpr double kLogFileCapMiB = 30.0;
constexpr double kBytesPerKiB = 1024.0;

constexpr char kLogFileName[] = "/Dash_Ctrl_Log";
constexpr char kLevelFileName[] = "/dash/log_level";

// Read without a lock: it changes only during initialisation, before other module threads exist.
std::atomic<int> g_dash_log_level{kInitialLevel};

// Serialises opening, closing, emptying and every line written to the log file. Recursive, since
// the size guard takes it too and runs inside a file line.
pthread_mutex_t g_log_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

// A kind's level word and the lowest level at which it is written to the file; it reaches standard
// output at that level plus kFirstConsoleLevel.
struct LineKind {
  const char* word;
  int lowest_file_level;
};

constexpr LineKind kLineKinds[] = {
    {"rror", 0},
    {"Main", 1},
    {"Info", 2},
    {"Debug", 3},
};

const LineKind& line_kind(zavdash::LogKind kind) { return kLineKinds[static_cast<int>(kind)]; }

bool goes_to_console(const LineKind& kind, int level) {
  return level >= kind.lowest_file_level + kFirstConsoleLevel && level <= kHighestLevel;
}

bool goes_to_file(const LineKind& kind, int level) {
  return level >= kind.lowest_file_level && level < kFirstConsoleLevel;
}

// Messages of the log itself, shown whatever the level.
void console(const char* format, ...) __attribute__((format(printf, 1, 2)));
void console(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

// The prefix and the message are two writes; holding the stream keeps the line whole.
void print_line(FILE* stream, const LineKind& kind, const char* tag, const char* function, int line,
                const char* format, va_list args) {
  flockfile(stream);
  std::fprintf(stream, "%s%s:[%s][%d] ", tag, kind.word, function, line);
  std::vfprintf(stream, format, args);
  std::fflush(stream);
  funlockfile(stream);
}

void print_file_line(const LineKind& kind, const char* tag, const char* function, int line,
                     const char* format, va_list args) {
  const struct timeval now = getLogTime();
  std::fprintf(g_dash_log_p, "[%llds, %lldus]", static_cast<long long>(now.tv_sec),
               static_cast<long long>(now.tv_usec));
  print_line(g_dash_log_p, kind, tag, function, line, format, args);
}

// A failure of the log mutex is itself an error line; in the file it skips the size guard, which
// would need the mutex.
void report_mutex_failure(const char* function, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void report_mutex_failure(const char* function, int line, const char* format, ...) {
  const LineKind& kind = line_kind(zavdash::LogKind::kError);
  const int level = debug_level_dash();
  va_list args;
  va_start(args, format);
  if (goes_to_console(kind, level)) {
    print_line(stdout, kind, zavdash::kCtrlTag, function, line, format, args);
  } else if (goes_to_file(kind, level) && g_dash_log_p != nullptr) {
    print_file_line(kind, zavdash::kCtrlTag, function, line, format, args);
  }
  va_end(args);
}

// Holds g_log_mutex for a scope. A failed take is reported and the work goes on without it.
class LogMutexLock {
 public:
  explicit LogMutexLock(const char* function) : function_(function) {
    locked_ = pthread_mutex_lock(&g_log_mutex) == 0;
    if (!locked_) report_mutex_failure(function_, __LINE__, "LOCK log fail.\n");
  }
  ~LogMutexLock() {
    if (locked_ && pthread_mutex_unlock(&g_log_mutex) != 0)
      report_mutex_failure(function_, __LINE__, "UNLOCK log fail.\n");
  }
  LogMutexLock(const LogMutexLock&) = delete;
  LogMutexLock& operator=(const LogMutexLock&) = delete;

 private:
  const char* function_;
  bool locked_;
};

void close_log_stream() {
  if (g_dash_log_p == nullptr) return;
  std::fclose(g_dash_log_p);
  g_dash_log_p = nullptr;
}

int level_from_file_text(const char* text, size_t length) {
  if (length != kLevelFileExpectedBytes) return kLevelForOddLength;
  if (text[0] >= '0' && text[0] <= '7') return text[0] - '0';
  return kLevelForUnknownDigit;
}

}  // namespace

extern "C" {

int debug_level_dash(void) { return g_dash_log_level.load(std::memory_order_relaxed); }

struct timeval getLogTime(void) {
  struct timeval now {};
  gettimeofday(&now, nullptr);
  return now;
}

double getFileSize(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return -1.0;
  return static_cast<double>(status.st_size);
}

int isFileSizeOverFlow(void) {
  const LogMutexLock lock(__func__);
  if (g_dash_log_p == nullptr) return 0;
  const int fd = fileno(g_dash_log_p);
  if (getFileSize(fd) / kBytesPerKiB / kBytesPerKiB < kLogFileCapMiB) return 1;
  if (ftruncate(fd, 0) != 0) {
    console("clean log file failure!\n");
    return 0;
  }
  if (std::fseek(g_dash_log_p, 0, SEEK_SET) != 0) {
    console("seek log file failure!\n");
    return 0;
  }
  return 1;
}

int IZavDashPb_open_log_file(void) {
  const std::string directory = zavdash::rooted_path(zavdash::kWritableDirectory);
  const std::string path = directory + kLogFileName;
  console("rw_path(%s) \n", directory.c_str());
  console("now dash module log store in (%s) \n", path.c_str());
  const LogMutexLock lock(__func__);
  close_log_stream();
  FILE* opened = std::fopen(path.c_str(), "a+");
  if (opened == nullptr) {
    console("fopen failed (%s) \n", path.c_str());
    return 0;
  }
  console("fopen success (%s) \n", path.c_str());
  g_dash_log_p = opened;
  if (getFileSize(fileno(opened)) < 0) {
    console("Get log file size failure! Need output dash_ctrl log in terminal!\n");
    return 0;
  }
  return 1;
}

void IZavDashPb_close_log_file(void) {
  const LogMutexLock lock(__func__);
  close_log_stream();
}

void IZavDashPb_read_loglevel(void) {
  if (IZavDashPb_open_log_file() == 0) console("Open DashLog failure!\n");
  const std::string path = zavdash::rooted_path(zavdash::kWritableDirectory) + kLevelFileName;
  const zavdash::FileHandle file(std::fopen(path.c_str(), "r"));
  if (!file) return;
  char text[kLevelFileReadBytes];
  const size_t length = std::fread(text, 1, sizeof text, file.get());
  g_dash_log_level.store(level_from_file_text(text, length), std::memory_order_relaxed);
}

void IZavDashPb_printCuttentTime(const char* tag) {
  const struct timeval now = getLogTime();
  std::printf("critical function Current time is %lld s %lld us %s\n",
              static_cast<long long>(now.tv_sec), static_cast<long long>(now.tv_usec),
              tag != nullptr ? tag : "");
}
}

namespace zavdash {

bool log_kind_enabled(LogKind kind) {
  const LineKind& line = line_kind(kind);
  const int level = debug_level_dash();
  return goes_to_console(line, level) || goes_to_file(line, level);
}

void write_log_line(LogKind kind, const char* tag, const char* function, int line,
                    const char* format, ...) {
  const LineKind& line_of = line_kind(kind);
  const int level = debug_level_dash();
  va_list args;
  va_start(args, format);
  if (goes_to_console(line_of, level)) {
    print_line(stdout, line_of, tag, function, line, format, args);
  } else if (goes_to_file(line_of, level)) {
    const LogMutexLock lock(__func__);
    if (isFileSizeOverFlow() != 0) print_file_line(line_of, tag, function, line, format, args);
  }
  va_end(args);
}

}  // namespace zavdash
