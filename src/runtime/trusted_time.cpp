#include "runtime/trusted_time.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/allocator.h"
#include "runtime/http_transfer.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/utc_time.h"

namespace zavdash {
namespace {

// mkstemp replaces the X's, so that every fetch has a file of its own.
constexpr char kDownloadFileTemplate[] = "trust_timeXXXXXX";
// "YYYY-MM-DDThh:mm:ss": 'd' stands for a decimal digit, anything else for itself.
constexpr std::string_view kTimeStringPattern = "dddd-dd-ddTdd:dd:dd";
constexpr std::string_view kDateHeaderName = "Date:";
constexpr std::string_view kDateHeaderEnd = "GMT";

// The operations whose lines the functions below write.
constexpr char kGetTrustTimeFunction[] = "IZavDashPb_Get_TrustTime";
constexpr char kGetFileFunction[] = "IZavDashPb_Get_FileFromServer";
constexpr char kGetTimeStrFunction[] = "IZavDashPb_Get_TimeStr";
constexpr char kWriteHeaderFunction[] = "IZavDashPb_Write_header";
constexpr char kWriteTimeInfoFunction[] = "IZavDashPb_Write_timeInfo";

// The download file of one fetch: created exclusively, removed when the fetch ends.
class DownloadFile {
 public:
  DownloadFile() {
    std::string path = rooted_path(kDownloadDirectory) + kDownloadFileTemplate;
    const int descriptor = mkstemp(path.data());
    if (descriptor < 0) return;
    path_ = path;
    file_ = fdopen(descriptor, "w+");
    if (file_ == nullptr) close(descriptor);
  }
  ~DownloadFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  FILE* get() const { return file_; }

 private:
  std::string path_;
  FILE* file_ = nullptr;
};

using ScanBuffer = std::unique_ptr<char, decltype(&IZavDashPb_free)>;

void write_platform_time(char* time_text) {
  const CalendarTime now = calendar_from_utc_seconds(wall_clock_seconds());
  std::snprintf(time_text, kTimeTextBytes, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                static_cast<long long>(now.year), static_cast<long long>(now.month),
                static_cast<long long>(now.day), static_cast<long long>(now.hour),
                static_cast<long long>(now.minute), static_cast<long long>(now.second));
  DASH_LOG_INFO_AS(kGetFileFunction, "do not have UTCTiming url, use platform time info. t = %s\n",
                   time_text);
}

// Runs the transfer into `file`; its own result does not matter, the file's content decides.
bool download(const char* url, bool head_request, const TlsSettings& tls,
              const TimeFetchLimits& limits, FILE* file, HeaderDate* header_date) {
  initialise_http_once();
  const EasyHandle easy(curl_easy_init());
  if (easy == nullptr) {
    DASH_LOG_ERROR_AS(kGetFileFunction, "Easy handle is NULL!\n");
    return false;
  }
  TransferPlan plan;
  plan.url = url;
  plan.head_request = head_request;
  plan.connect_timeout_s = limits.connect_timeout_s;
  plan.overall_timeout_s = limits.overall_timeout_s;
  plan.max_redirects = limits.max_redirects;
  plan.tls = &tls;
  plan.write_function = &IZavDashPb_Write_timeInfo;
  plan.write_data = file;
  plan.header_function = &IZavDashPb_Write_header;
  plan.header_data = header_date;
  if (!set_up_transfer(easy.get(), plan, TransferLogStyle::kTrustedTime)) return true;
  const CURLcode code = curl_easy_perform(easy.get());
  DASH_LOG_DEBUG_AS(kGetFileFunction, "time transfer ended: %s\n", curl_easy_strerror(code));
  return true;
}

// Reads the first bytes of the download and copies its first date-time into `time_text`.
uint32_t scan_download(FILE* file, char* time_text) {
  const ScanBuffer buffer(static_cast<char*>(IZavDashPb_malloc(kTrustedTimeScanBytes)),
                          &IZavDashPb_free);
  if (buffer == nullptr) {
    DASH_LOG_ERROR_AS(kGetFileFunction, "malloc fail.\n");
    return 1;
  }
  std::rewind(file);
  if (std::fread(buffer.get(), 1, kTrustedTimeScanBytes, file) == kTrustedTimeScanBytes)
    DASH_LOG_MAIN_AS(kGetFileFunction, "Trust file len is bigger then 512, please check.\n");
  buffer.get()[kTrustedTimeScanBytes - 1] = '\0';
  IZavDashPb_printCuttentTime("dash get utc time end");
  const char* found = find_time_string(buffer.get());
  if (found == nullptr) {
    DASH_LOG_MAIN_AS(kGetTimeStrFunction, "Cannot find time string.\n");
    DASH_LOG_ERROR_AS(kGetFileFunction, "Get time string error!\n");
    return 1;
  }
  std::memcpy(time_text, found, kTimeStringPattern.size());
  std::memcpy(time_text + kTimeStringPattern.size(), "Z", 2);
  DASH_LOG_INFO_AS(kGetFileFunction, "The trust time string is: %s.\n", time_text);
  return 0;
}

bool matches_time_pattern(const char* text) {
  for (size_t i = 0; i < kTimeStringPattern.size(); ++i) {
    const char wanted = kTimeStringPattern[i];
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (wanted == 'd' ? !digit : text[i] != wanted) return false;
  }
  return true;
}

uint32_t time_from_header(const TimeFetch& fetch, bool head_request, uint64_t* out) {
  if (!head_request || !fetch.header_date.valid) {
    DASH_LOG_ERROR_AS(kGetTrustTimeFunction, "Get File from server fail.\n");
    return 1;
  }
  *out = static_cast<uint64_t>(fetch.header_date.utc_s);
  DASH_LOG_MAIN_AS(kGetTrustTimeFunction, "Get time from header\n");
  return 0;
}

size_t offered_bytes(size_t size, size_t count) {
  if (size != 0 && count > std::numeric_limits<size_t>::max() / size)
    return std::numeric_limits<size_t>::max();
  return size * count;
}

// The date parser rolls an impossible day (31 February) over into the next month; every HTTP date
// form gives the day of the month as its first number, so comparing that refuses such dates.
bool names_its_own_day(const char* text, int64_t seconds) {
  const char* digits = std::strpbrk(text, "0123456789");
  if (digits == nullptr) return false;
  return std::strtol(digits, nullptr, 10) == calendar_from_utc_seconds(seconds).day;
}

// Keeps the value of a "Date:" line, from after the name's blanks up to and including "GMT". A
// line that holds no valid date leaves what an earlier line of the transfer kept.
void keep_date(std::string_view line, HeaderDate* date) {
  const size_t end = line.find(kDateHeaderEnd, kDateHeaderName.size());
  if (end == std::string_view::npos) {
    DASH_LOG_ERROR_AS(kWriteHeaderFunction, "date error\n");
    return;
  }
  const size_t start = line.find_first_not_of(" \t", kDateHeaderName.size());
  const size_t length = end + kDateHeaderEnd.size() - start;
  if (length + 1 > sizeof(date->text)) {
    DASH_LOG_ERROR_AS(kWriteHeaderFunction, "the Time String subLen illegal!\n");
    return;
  }
  char text[kHeaderDateTextBytes] = {};
  std::memcpy(text, line.data() + start, length);
  // Signed: a date that the parser refuses, or that a 32-bit time_t cannot hold, reads as -1.
  const int64_t seconds = static_cast<int64_t>(curl_getdate(text, nullptr));
  DASH_LOG_MAIN_AS(kWriteHeaderFunction, "date: %lld\n", static_cast<long long>(seconds));
  if (seconds <= 0 || !names_its_own_day(text, seconds)) return;
  std::memcpy(date->text, text, sizeof(date->text));
  date->utc_s = seconds;
  date->valid = true;
}

}  // namespace

const char* find_time_string(const char* text) {
  for (const char* at = text; *at != '\0'; ++at) {
    if (matches_time_pattern(at) && at[kTimeStringPattern.size()] != '\0') return at;
  }
  return nullptr;
}

TimeFetch fetch_time_text(const char* url, char* time_text, bool head_request,
                          const TlsSettings& tls, const TimeFetchLimits& limits) {
  IZavDashPb_printCuttentTime("dash get utc time start");
  DASH_LOG_MAIN_AS(kGetFileFunction, "IZavDashPb_Get_FileFromServer.\n");
  TimeFetch fetch;
  if (time_text == nullptr) {
    DASH_LOG_ERROR_AS(kGetFileFunction, "timeStr is NULL !\n");
    return fetch;
  }
  if (url == nullptr || *url == '\0') {
    write_platform_time(time_text);
    fetch.result = 0;
    return fetch;
  }
  const DownloadFile file;
  if (file.get() == nullptr) {
    DASH_LOG_ERROR_AS(kGetFileFunction, "Fle open fail !\n");
    return fetch;
  }
  if (!download(url, head_request, tls, limits, file.get(), &fetch.header_date)) return fetch;
  fetch.result = scan_download(file.get(), time_text);
  return fetch;
}

uint32_t get_trusted_time(uint64_t* out, const char* url, bool head_request, const TlsSettings& tls,
                          const TimeFetchLimits& limits) {
  if (url == nullptr || out == nullptr) {
    DASH_LOG_ERROR_AS(kGetTrustTimeFunction, "Invalid URL.\n");
    return 1;
  }
  char time_text[kTimeTextBytes] = {};
  const TimeFetch fetch = fetch_time_text(url, time_text, head_request, tls, limits);
  if (fetch.result != 0) return time_from_header(fetch, head_request, out);
  if (IZavDashPb_Convert_strToTime(time_text, out) != 0) {
    DASH_LOG_ERROR_AS(kGetTrustTimeFunction, "Convert time fail.\n");
    return 1;
  }
  return 0;
}

}  // namespace zavdash

extern "C" {

uint32_t IZavDashPb_Get_TrustTime(uint64_t* out, const char* url, uint8_t isHead) {
  try {
    return zavdash::get_trusted_time(out, url, isHead != 0, zavdash::TlsSettings{},
                                     zavdash::TimeFetchLimits{});
  } catch (...) {
    DASH_LOG_ERROR_AS(zavdash::kGetTrustTimeFunction, "malloc fail.\n");
    return 1;
  }
}

uint32_t IZavDashPb_Get_FileFromServer(const char* url, char* timeText, uint8_t isHead) {
  try {
    return zavdash::fetch_time_text(url, timeText, isHead != 0, zavdash::TlsSettings{},
                                    zavdash::TimeFetchLimits{})
        .result;
  } catch (...) {
    DASH_LOG_ERROR_AS(zavdash::kGetFileFunction, "malloc fail.\n");
    return 1;
  }
}

size_t IZavDashPb_Write_timeInfo(char* data, size_t size, size_t count, void* file) {
  FILE* download = static_cast<FILE*>(file);
  if (download == nullptr || data == nullptr) return 0;
  const long held = std::ftell(download);
  if (held < 0) return 0;
  const size_t room = static_cast<size_t>(held) >= zavdash::kTrustedTimeScanBytes
                          ? 0
                          : zavdash::kTrustedTimeScanBytes - static_cast<size_t>(held);
  const size_t taken = std::min(zavdash::offered_bytes(size, count), room);
  const size_t written = taken == 0 ? 0 : std::fwrite(data, 1, taken, download);
  DASH_LOG_INFO_AS(zavdash::kWriteTimeInfoFunction, "The file write size is: %d.\n",
                   static_cast<int>(written));
  return written;
}

size_t IZavDashPb_Write_header(char* data, size_t size, size_t count, void* userdata) {
  const size_t length = zavdash::offered_bytes(size, count);
  auto* date = static_cast<zavdash::HeaderDate*>(userdata);
  if (date == nullptr || data == nullptr) return length;
  if (length >= zavdash::kHeaderDateTextBytes) {
    DASH_LOG_ERROR_AS(zavdash::kWriteHeaderFunction, "header line of %zu bytes is too long\n",
                      length);
    return length;
  }
  const std::string_view line(data, length);
  const std::string_view name = zavdash::kDateHeaderName;
  if (line.size() >= name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0)
    zavdash::keep_date(line, date);
  return length;
}
}
