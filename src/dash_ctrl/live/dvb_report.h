// DVB error reporting: a random share of the players, given by the MPD's reporting probability,
// report the start of playback and the errors that end it to the MPD's reporting URL, by one HTTP
// GET whose query names the MPD, the error, the time, the failing URL, the device's address and
// the service location. The server's answer is read and discarded.
//
// Locking: the routines that take a handle are entered with the controller mutex held and return
// with it held, except DASHPb_serverAccess, which is called without it. Every transfer (the time
// request, the back-end's address query and the report itself) runs without the mutex, on copies;
// what it finds is written back only while the playback is still the same one.
#pragma once

#include <cstdint>
#include <string>

namespace zavdash {

// The report URL and every buffer that builds it hold this many bytes, terminator included.
inline constexpr size_t kReportUrlBytes = 1024;
// A report transfer gives up after these; the answer is read up to kReportAnswerMaxBytes.
inline constexpr long kReportConnectTimeoutS = 5;
inline constexpr long kReportOverallTimeoutS = 10;
inline constexpr uint64_t kReportAnswerMaxBytes = 64 * 1024;

// The error code text of the report: the named codes, else the code in decimal, cut to three
// characters.
std::string report_error_code_text(uint32_t code);

// The values of one report, unescaped; null or empty values are left out.
struct ReportValues {
  const char* mpd_url = nullptr;
  const char* error_code = nullptr;
  const char* time_text = nullptr;
  const char* failing_url = nullptr;
  const char* ip_address = nullptr;
  const char* service_location = nullptr;
};

// The reporting URL (cut to fit) followed by the keys and their escaped values; at most
// kReportUrlBytes - 1 characters. The MPD URL, the failing URL and the service location are
// escaped as DASHPb_encodeUrl does; the error code, the time text and the device's address keep
// their ':'. A key is added only when it fits, its value only when it fits after it.
std::string build_report_url(const char* reporting_url, const ReportValues& values);

// The report of an error that was recorded before the report message was posted: as
// DASHPb_reportingPlayer, but nothing is sent when an earlier report has consumed the code, so that
// a consumed error is never reported as a start. Controller mutex held.
int32_t report_recorded_error(uint32_t handle);

}  // namespace zavdash

extern "C" {

// True when the playback's drawn number lies within the MPD's reporting probability; a negative
// probability counts as 0, a missing one too.
bool DASHPb_isReportingPlayer(uint32_t handle);

// Sends one report of the playback's `report_error_code` (0 reports the start) and consumes that
// code and the error URLs it used. 0 sent, reporting disabled or playback gone; 1 the request
// could not be made.
int32_t DASHPb_reportingPlayer(uint32_t handle);

// Builds the report URL from the given values and sends it unless reporting is disabled for the
// playback. 0 sent or not to be sent; 1 the request could not be made.
uint32_t DASHPb_reportErrorToServer(uint32_t handle, const char* errorCode, const char* timeText,
                                    const char* url, const char* ipAddress,
                                    const char* serviceLocation);

// Escapes at most the first 1024 characters of `in` for a query value into `out`, 1024 bytes
// that the caller has zero-filled: the URL delimiters, '#', '%', '+', blanks, control bytes and
// bytes above 0x7F become "%XX". Escaping stops before an escape that would pass the 1023rd
// character.
void DASHPb_encodeUrl(const char* in, char* out);

// Makes the GET of `url` with the playback's TLS settings. A failed transfer or an answer of 400
// or more switches reporting off for the playback. Called without the controller mutex. 0 the
// request was made, whatever its outcome; 1 its set-up failed; 4 `url` is null.
uint32_t DASHPb_serverAccess(uint32_t handle, const char* url);
}
