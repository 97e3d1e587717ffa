/*
 * Builds the query of a playback's error report and sends it to the reporting URL with one HTTP
 * GET. The values are copied from the playback into a job under the controller mutex; the timing
 * source, the back-end and the report server are then asked in windows without it, and the
 * generation is compared before the record is used again. A server that refuses or cannot be
 * reached switches reporting off for that playback. The reporting entry points are entered with
 * the mutex held, whereas the plain server access takes it itself.
 */
#include "dash_ctrl/live/dvb_report.h"

#include <curl/curl.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/live/mutex_window.h"
#include "dash_table/base_url_list.h"
#include "dash_table/reporting_queries.h"
#include "runtime/http_transfer.h"
#include "runtime/log.h"
#include "runtime/tls_settings.h"
#include "runtime/trusted_time.h"
#include "zavpb_ctrl.h"

namespace zavdash {
namespace {

constexpr const char kReportingFunction[] = "DASHPb_reportingPlayer";
constexpr const char kToServerFunction[] = "DASHPb_reportErrorToServer";
constexpr const char kServerAccessFunction[] = "DASHPb_serverAccess";

struct NamedCode {
  uint32_t code;
  const char* text;
};
constexpr uint32_t kStartReportCode = 0;
// Codes 1007 and 1009 share one text, so the server cannot tell them apart. A code without an
// entry goes out as decimal digits, see report_error_code_text.
constexpr NamedCode kNamedCodes[] = {
    {kStartReportCode, "S00"},
    {1006, "C00"},
    {1007, "C01"},
    {1008, "C02"},
    {1009, "C01"},
    {1011, "C03"},
    {1012, "M01"},
    {1013, "F00"},
    {1015, "SSL"},
    {1100, "M00"},
};
constexpr size_t kErrorCodeTextChars = 3;

// The time text, the device's address and the service location: 20 characters each.
constexpr size_t kShortValueBytes = 21;
constexpr uint32_t kIpAddressQueryBytes = 16;
constexpr bool kTimeByGet = false;

constexpr long kFirstRefusingStatus = 400;
constexpr uint32_t kAccessMade = 0;
constexpr uint32_t kAccessSetupFailed = 1;
constexpr uint32_t kAccessNoUrl = 4;
constexpr uint32_t kReportSent = 0;
constexpr uint32_t kReportFailed = 1;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// How a value goes into the query. URLs and the MPD's service location are outside input and are
// escaped whole; the time text and the device's address keep their ':', which the query allows.
enum class Escape { kWhole, kKeepColon };

// The URL delimiters of a query, and what outside input could use to change its meaning.
bool must_escape(unsigned char c, Escape escape) {
  switch (c) {
    case ':':
      return escape == Escape::kWhole;
    case '/':
    case '?':
    case '&':
    case '=':
    case '#':
    case '%':
    case '+':
    case ' ':
      return true;
    default:
      // Control characters, DEL and bytes from 0x80 up, so a multi-byte UTF-8 character is escaped
      // byte by byte.
      return c < 0x20 || c >= 0x7F;
  }
}

// Escapes at most the first kReportUrlBytes characters of `in` into `out` (kReportUrlBytes,
// zero-filled); an escape that would pass the 1023rd character ends it.
void escape_value(const char* in, char* out, Escape escape) {
  size_t written = 0;
  for (size_t read = 0; read < kReportUrlBytes && in[read] != '\0'; ++read) {
    // Unsigned, because a negative char would index kHexDigits out of range and pass for a control
    // character.
    const unsigned char c = static_cast<unsigned char>(in[read]);
    const size_t length = must_escape(c, escape) ? 3 : 1;
    // An escape is written whole or not at all: with 1020 characters written it still fits, with
    // 1021 it would end at 1024 and the value stops there. The last byte stays free for the
    // terminator.
    if (written + length > kReportUrlBytes - 1) break;
    if (length == 1) {
      out[written++] = static_cast<char>(c);
      continue;
    }
    out[written++] = '%';
    // High half first: '?' is 0x3F and becomes "%3F".
    out[written++] = kHexDigits[c >> 4];
    out[written++] = kHexDigits[c & 0xF];
  }
  out[written] = '\0';
}

// Call with the mutex held. A handle number is reused by the next opening, so the generation is
// what keeps the outcome of an old request off a new playback.
bool same_playback(uint32_t handle, uint32_t generation) {
  const dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  return playback.hanle_used != 0 && playback.generation == generation;
}

// Keeps the URL below kReportUrlBytes by leaving out whole parts instead of cutting them. A key
// that does not fit is dropped with its value; an absent or oversized value leaves its key with
// nothing behind it. Later, shorter pairs may still be added.
void append_pair(std::string& url, const char* key, const char* raw_value, Escape escape) {
  if (url.size() + std::strlen(key) >= kReportUrlBytes) return;
  url += key;
  if (raw_value == nullptr || *raw_value == '\0') return;
  char value[kReportUrlBytes] = {};
  escape_value(raw_value, value, escape);
  // The escaped length counts, not the raw one: with 38 characters in the URL a value of 985 fits,
  // and one of 986 is left out.
  if (url.size() + std::strlen(value) < kReportUrlBytes) url += value;
}

// ---- The request ------------------------------------------------------------------------------

// The answer is not wanted; it is counted, and a long one stops the transfer.
struct AnswerSink {
  uint64_t bytes = 0;
  bool cut = false;
};

// Returning fewer bytes than were offered makes libcurl end the transfer with CURLE_WRITE_ERROR;
// `cut` lets access_server tell this deliberate stop from a real failure.
size_t discard_answer(char*, size_t size, size_t count, void* data) {
  AnswerSink* sink = static_cast<AnswerSink*>(data);
  const uint64_t bytes = static_cast<uint64_t>(size) * count;
  if (sink->bytes + bytes > kReportAnswerMaxBytes) {
    sink->cut = true;
    return 0;
  }
  sink->bytes += bytes;
  return bytes;
}

// `result` tells whether the access could be carried out, `refused` what became of it. A timeout
// therefore gives kAccessMade with `refused` set: reporting is switched off, yet the caller sees
// no failure.
struct AccessOutcome {
  uint32_t result = kAccessMade;
  bool refused = false;  // the server could not be reached or refused the report
};

// The plan takes pointers to `tls` and `sink`, so both have to outlive the transfer, not just this
// call.
bool set_up_report(CURL* easy, const char* url, const TlsSettings& tls, AnswerSink& sink) {
  TransferPlan plan;
  plan.url = url;
  plan.connect_timeout_s = kReportConnectTimeoutS;
  plan.overall_timeout_s = kReportOverallTimeoutS;
  plan.tls = &tls;
  plan.write_function = discard_answer;
  plan.write_data = &sink;
  if (!tls.root_cert.empty())
    DASH_LOG_INFO_AS(kServerAccessFunction, "report server cafile is %s\n", tls.root_cert.c_str());
  return set_up_transfer(easy, plan, TransferLogStyle::kReport);
}

// Counts as refused whatever the status says, because the transfer itself did not complete. Only
// an unreadable status also changes the result to a failed one.
AccessOutcome read_failed_transfer(CURL* easy) {
  AccessOutcome outcome;
  outcome.refused = true;
  long status = 0;
  const CURLcode ret = curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (ret != CURLE_OK) {
    DASH_LOG_ERROR_AS(kServerAccessFunction, "Get response code failed, , ret = %d.\n",
                      static_cast<int>(ret));
    outcome.result = kAccessSetupFailed;
    return outcome;
  }
  DASH_LOG_MAIN_AS(kServerAccessFunction, "LibCurl get response code: %d.\n",
                   static_cast<int>(status));
  return outcome;
}

AccessOutcome read_done_transfer(CURL* easy) {
  AccessOutcome outcome;
  long status = 0;
  const bool read = curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK;
  DASH_LOG_INFO_AS(kServerAccessFunction, "http response code %u\n", static_cast<unsigned>(status));
  // A status that could not be read is not held against the server; reporting then stays on.
  if (read && status >= kFirstRefusingStatus) {
    DASH_LOG_INFO_AS(kServerAccessFunction, "report server can not access \n");
    outcome.refused = true;
  }
  return outcome;
}

// One GET, without the controller mutex.
AccessOutcome access_server(const char* url, const TlsSettings& tls) {
  AccessOutcome outcome;
  if (url == nullptr) {
    DASH_LOG_ERROR_AS(kServerAccessFunction, "Invalid url.\n");
    outcome.result = kAccessNoUrl;
    return outcome;
  }
  initialise_http_once();
  const EasyHandle easy(curl_easy_init());
  if (!easy) {
    DASH_LOG_ERROR_AS(kServerAccessFunction, "CURL init fail.\n");
    outcome.result = kAccessSetupFailed;
    return outcome;
  }
  AnswerSink sink;
  if (!set_up_report(easy.get(), url, tls, sink)) {
    outcome.result = kAccessSetupFailed;
    return outcome;
  }
  const CURLcode performed = curl_easy_perform(easy.get());
  // An answer cut at our bound still means the server took the report.
  const bool done = performed == CURLE_OK || (performed == CURLE_WRITE_ERROR && sink.cut);
  // A cut answer still has its status checked, so a long error page with status 404 counts as a
  // refusal.
  outcome = done ? read_done_transfer(easy.get()) : read_failed_transfer(easy.get());
  if (outcome.result == kAccessMade)
    DASH_LOG_MAIN_AS(kServerAccessFunction, "DASHPb_serverAccess end.\n");
  return outcome;
}

// Without the controller mutex: the request, then reporting switched off for the same playback
// when it was refused.
uint32_t send_report(uint32_t handle, uint32_t generation, const char* url) {
  const AccessOutcome outcome =
      access_server(url, handle < kHandleCount ? playback_tls(handle) : TlsSettings{});
  // The mutex is taken afresh here, so the caller must not hold it: it is not recursive. With a
  // handle out of range the request is still made, with default TLS settings, but there is no
  // playback to switch off.
  if (outcome.refused && handle < kHandleCount) {
    ControllerLock lock(kServerAccessFunction);
    if (same_playback(handle, generation)) g_dash_ctrl.handles[handle].report_enable = 0;
  }
  return outcome.result;
}

// ---- Gathering the values ---------------------------------------------------------------------

// What a report needs of the playback, copied under the mutex.
struct ReportJob {
  uint32_t handle = 0;
  uint32_t generation = 0;
  uint32_t player = 0;
  std::string code_text;
  std::string utc_timing_url;
  char failing_url[kReportUrlBytes] = {};
  char service_location[kShortValueBytes] = {};
  char time_text[kShortValueBytes] = {};
  char ip_address[kShortValueBytes] = {};
};

// The first error URL present; the font and parse URLs are consumed by the report.
void take_failing_url(dash_ctrl_handle& playback, char (&out)[kReportUrlBytes]) {
  // The order is font, parse, network, then the init URL of the failing track kind. If none
  // applies, `out` stays empty. The copies take sizeof(out) bytes, so the playback's URL arrays
  // must not be smaller than `out`.
  if (playback.font_error_url[0] != '\0') {
    std::memcpy(out, playback.font_error_url, sizeof(out));
    std::memset(playback.font_error_url, 0, sizeof(playback.font_error_url));
  } else if (playback.parse_error_url[0] != '\0') {
    std::memcpy(out, playback.parse_error_url, sizeof(out));
    std::memset(playback.parse_error_url, 0, sizeof(playback.parse_error_url));
  } else if (playback.net_error.url[0] != '\0') {
    DASH_LOG_INFO_AS(kReportingFunction, "notify network_error url \n");
    // Unlike the two above, the network error's URL is only copied and stays in the record for
    // later reports.
    std::memcpy(out, playback.net_error.url, sizeof(out));
  } else if (playback.net_error.stream_type < kTrackKindSlots) {
    DASH_LOG_INFO_AS(kReportingFunction, "notify after play_done event \n");
    std::memcpy(out, playback.init_urls[playback.net_error.stream_type], sizeof(out));
  }
  out[kReportUrlBytes - 1] = '\0';
  DASH_LOG_MAIN_AS(kReportingFunction, "mediaURL is: %s.\n", out);
}

void gather_under_mutex(ReportJob& job) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[job.handle];
  job.generation = playback.generation;
  job.player = playback.pbHandle;
  // Has to be read before the code is reset below, or each report would go out as "S00".
  job.code_text = report_error_code_text(playback.report_error_code);
  DASH_LOG_INFO_AS(kReportingFunction, "errorCode is: %s.\n", job.code_text.c_str());
  job.utc_timing_url.assign(playback.utc_timing_url,
                            strnlen(playback.utc_timing_url, sizeof(playback.utc_timing_url)));
  take_failing_url(playback, job.failing_url);
  // Reset before the mutex is given up, so that report_recorded_error on another thread does not
  // send the same error twice. An error recorded during the network steps is not wiped by this
  // report.
  playback.report_error_code = kStartReportCode;
  IZavDashPb_Table_getCurrentErrorServiceLocation(job.handle, job.service_location);
  job.service_location[kShortValueBytes - 1] = '\0';
  DASH_LOG_INFO_AS(kReportingFunction, "serviceLocation is: %s.\n", job.service_location);
}

// The time from the MPD's timing source and the device's address, both without the mutex.
void gather_without_mutex(ReportJob& job) {
  // From here to the end of the function only the job may be used; the playback can be closed or
  // reopened meanwhile. That is why the timing URL and the player handle were copied.
  const MutexWindow window(kReportingFunction);
  fetch_time_text(job.utc_timing_url.c_str(), job.time_text, kTimeByGet, playback_tls(job.handle),
                  TimeFetchLimits{});
  job.time_text[kShortValueBytes - 1] = '\0';
  DASH_LOG_INFO_AS(kReportingFunction, "Time string is: %s.\n", job.time_text);
  if (IZavPb_Ctrl_Get(job.player, IZAV_PB_CTRL_GET_IP_ADDRESS, job.ip_address,
                      kIpAddressQueryBytes) != 0) {
    DASH_LOG_ERROR_AS(kReportingFunction, "IZavPb_Ctrl_getIP error\n");
    // A failed query may have left part of an address; the report then carries an empty one.
    std::memset(job.ip_address, 0, sizeof(job.ip_address));
  }
  job.ip_address[kShortValueBytes - 1] = '\0';
}

int32_t report_playback(uint32_t handle) {
  ReportJob job;
  job.handle = handle;
  gather_under_mutex(job);
  gather_without_mutex(job);
  // The playback was released or reopened during the window. The report is dropped without an
  // error, and the URLs and code taken from the record are not put back.
  if (!same_playback(handle, job.generation)) return 0;
  DASH_LOG_INFO_AS(kReportingFunction, "IPAddress is: %s.\n", job.ip_address);
  return DASHPb_reportErrorToServer(handle, job.code_text.c_str(), job.time_text, job.failing_url,
                                    job.ip_address, job.service_location) != kReportSent
             ? 1
             : 0;
}

// Entered with the mutex held, and held again on return. The MPD URL is copied to a local string
// because `values` points to it.
uint32_t report_to_server(uint32_t handle, const ReportValues& given) {
  dash_ctrl_handle& playback = g_dash_ctrl.handles[handle];
  const std::string mpd_url(playback.mpd_url, strnlen(playback.mpd_url, sizeof(playback.mpd_url)));
  char escaped[kReportUrlBytes] = {};
  // This escaped form is for the log only. build_report_url gets the raw URL and escapes it
  // itself; passing this one would escape twice and turn "%3F" into "%253F".
  DASHPb_encodeUrl(mpd_url.c_str(), escaped);
  DASH_LOG_INFO_AS(kToServerFunction, "Absolutely url is: %s.\n", escaped);
  char reporting_url[kReportUrlBytes] = {};
  IZavDashPb_Table_getReportingUrl(handle, reporting_url);
  DASH_LOG_INFO_AS(kToServerFunction, "get reporting url from table is: %s.\n", reporting_url);
  ReportValues values = given;
  values.mpd_url = mpd_url.c_str();
  const std::string url = build_report_url(reporting_url, values);
  DASH_LOG_MAIN_AS(kToServerFunction, "report url is: %s.\n", url.c_str());
  // Nothing to send counts as sent, so callers see no error when reporting is off or the MPD names
  // no reporting URL.
  if (playback.report_enable == 0 || reporting_url[0] == '\0') return kReportSent;
  // Read before the window opens, so that a refusal is charged to the playback that the report was
  // made for.
  const uint32_t generation = playback.generation;
  uint32_t result = kAccessMade;
  {
    const MutexWindow window(kToServerFunction);
    result = send_report(handle, generation, url.c_str());
  }
  // A refused or timed-out report also ends up here as made; a failure is a request that could not
  // be set up or whose status could not be read after a failed transfer.
  if (result == kAccessMade) return kReportSent;
  DASH_LOG_ERROR_AS(kToServerFunction, "Access server fail.\n");
  return kReportFailed;
}

}  // namespace

std::string report_error_code_text(uint32_t code) {
  for (const NamedCode& named : kNamedCodes)
    if (named.code == code) return named.text;
  char text[16] = {};
  std::snprintf(text, sizeof(text), "%d", static_cast<int>(code));
  // Keeps the first three characters: 404 stays "404", while 1234 becomes "123".
  return std::string(text, strnlen(text, kErrorCodeTextChars));
}

// Code 0 doubles as "nothing recorded", so a start report cannot be sent this way; it needs a
// direct call of DASHPb_reportingPlayer.
int32_t report_recorded_error(uint32_t handle) {
  if (handle >= kHandleCount) return 0;
  if (g_dash_ctrl.handles[handle].report_error_code == kStartReportCode) {
    DASH_LOG_INFO("error code already reported\n");
    return 0;
  }
  return DASHPb_reportingPlayer(handle);
}

std::string build_report_url(const char* reporting_url, const ReportValues& values) {
  std::string url(reporting_url != nullptr ? reporting_url : "");
  // Leaves the longest length that append_pair allows; every pair is then dropped.
  if (url.size() >= kReportUrlBytes) url.resize(kReportUrlBytes - 1);
  append_pair(url, "?mpdurl=", values.mpd_url, Escape::kWhole);
  append_pair(url, "&errorcode=", values.error_code, Escape::kKeepColon);
  append_pair(url, "&terror=", values.time_text, Escape::kKeepColon);
  append_pair(url, "&url=", values.failing_url, Escape::kWhole);
  append_pair(url, "&ipaddress=", values.ip_address, Escape::kKeepColon);
  append_pair(url, "&servicelocation=", values.service_location, Escape::kWhole);
  return url;
}

}  // namespace zavdash

extern "C" {

// Compares the playback's stored draw with the table's probability, so the answer stays the same
// while both do. With draws from 1 to 1000, a probability of 250 selects draws 1 to 250, 0 selects
// none and 1000 selects all.
bool DASHPb_isReportingPlayer(uint32_t handle) {
  if (handle >= zavdash::kHandleCount) return false;
  uint32_t stored = 0;
  // Without a readable probability the playback counts as not chosen, as with a negative one.
  if (IZavDashPb_Table_getProbability(handle, &stored) != 0) stored = 0;
  const int32_t probability = static_cast<int32_t>(stored) < 0 ? 0 : static_cast<int32_t>(stored);
  const uint32_t drawn = g_dash_ctrl.handles[handle].report_random;
  DASH_LOG_MAIN("Random Num: %d, probility: %d.\n", static_cast<int>(drawn),
                static_cast<int>(probability));
  // Widened to 64 bits so that the unsigned draw and the signed probability compare by value.
  return static_cast<int64_t>(drawn) <= probability;
}

// Call with the mutex held; it is given up during the network steps, so the caller has to check
// its own playback again afterwards. Returns 1 when the report failed, else 0, also when there was
// nothing to send.
int32_t DASHPb_reportingPlayer(uint32_t handle) {
  if (handle >= zavdash::kHandleCount) return 0;
  try {
    return zavdash::report_playback(handle);
  } catch (...) {
    // The strings built on the way may throw, and no exception may leave through the C interface.
    DASH_LOG_ERROR("There is no memory left! \n");
    return 1;
  }
}

// Same mutex rule as DASHPb_reportingPlayer. The texts are passed unescaped and must stay valid
// throughout the call, since only their pointers are kept while the mutex is released. A handle
// out of range answers as if sent.
uint32_t DASHPb_reportErrorToServer(uint32_t handle, const char* errorCode, const char* timeText,
                                    const char* url, const char* ipAddress,
                                    const char* serviceLocation) {
  if (handle >= zavdash::kHandleCount) return zavdash::kReportSent;
  zavdash::ReportValues values;
  values.error_code = errorCode;
  values.time_text = timeText;
  values.failing_url = url;
  values.ip_address = ipAddress;
  values.service_location = serviceLocation;
  try {
    return zavdash::report_to_server(handle, values);
  } catch (...) {
    DASH_LOG_ERROR("There is no memory left! \n");
    return zavdash::kReportFailed;
  }
}

// `out` needs room for kReportUrlBytes and must not overlap `in`, because an escape writes three
// characters for one read and would overrun unread input.
void DASHPb_encodeUrl(const char* in, char* out) {
  if (in == nullptr || out == nullptr) return;
  zavdash::escape_value(in, out, zavdash::Escape::kWhole);
}

// Call without the mutex, unlike the two reporting functions above. The generation is read before
// the request so that a refusal reaches only the playback that was open then. The result is 0 for
// a refused request too.
uint32_t DASHPb_serverAccess(uint32_t handle, const char* url) {
  uint32_t generation = 0;
  if (handle < zavdash::kHandleCount) {
    const zavdash::ControllerLock lock(__func__);
    generation = g_dash_ctrl.handles[handle].generation;
  }
  try {
    return zavdash::send_report(handle, generation, url);
  } catch (...) {
    DASH_LOG_ERROR("There is no memory left! \n");
    return zavdash::kAccessSetupFailed;
  }
}
}
