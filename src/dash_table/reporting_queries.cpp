/*
 * Answers read-only queries about a handle's presentation record: each one checks the handle,
 * follows dash_url_table to the table and its presentation, and copies a value into the caller's
 * storage. The result codes differ between the queries, as a missing table gives 4 from the
 * reporting pair but 1 from the UTC timing query. URLs go through one bounded copy, so callers get
 * no pointer into the record.
 */
#include "dash_table/reporting_queries.h"

#include <cstring>

#include "dash_table/table.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kQueryDone = 0;
constexpr uint32_t kQueryNone = 1;
constexpr uint32_t kQueryInvalid = 4;
constexpr uint32_t kQueryInvalidArgument = 10001;
constexpr char kTableGoneText[] = "current mpd is NULL, maybe the table had been destroied!\n";

// Copies at most the buffer size less one characters and terminates.
void copy_url(const char* url, char* out) {
  // A URL of 1500 characters is cut to its first 1023, with the terminator at out[1023]; a shorter
  // one leaves the bytes behind its terminator as they were.
  const size_t length = strnlen(url, kReportingUrlBufferSize - 1);
  std::memcpy(out, url, length);
  out[length] = '\0';
}

const IZAV_DASH_MPD_T* presentation_of(uint32_t handle) {
  // The range test must come first because it guards the index into dash_url_table. A bad handle,
  // a missing table and a missing presentation all end as null.
  if (handle >= kHandleCount || dash_url_table[handle] == nullptr) return nullptr;
  return dash_url_table[handle]->ptMpd;
}

}  // namespace
}  // namespace zavdash

using zavdash::kQueryDone;
using zavdash::kQueryInvalid;
using zavdash::kQueryNone;

extern "C" {

uint32_t IZavDashPb_Table_getReportingUrl(uint32_t handle, char* out) {
  if (out == nullptr) {
    DASH_LOG_ERROR("Invalid param, URL is NULL.\n");
    return kQueryInvalid;
  }
  if (handle >= zavdash::kHandleCount || dash_url_table[handle] == nullptr) {
    DASH_LOG_ERROR("invalid param table\n");
    return kQueryInvalid;
  }
  const IZAV_DASH_MPD_T* const presentation = dash_url_table[handle]->ptMpd;
  if (presentation == nullptr) {
    DASH_LOG_ERROR(zavdash::kTableGoneText);
    return kQueryInvalid;
  }
  if (presentation->pu1ReportingUrl == nullptr) return kQueryNone;
  zavdash::copy_url(presentation->pu1ReportingUrl, out);
  return kQueryDone;
}

uint32_t IZavDashPb_Table_getProbability(uint32_t handle, uint32_t* out) {
  if (out == nullptr) {
    DASH_LOG_ERROR("Invalid param.\n");
    return kQueryInvalid;
  }
  const IZAV_DASH_MPD_T* const presentation = zavdash::presentation_of(handle);
  if (presentation == nullptr) {
    DASH_LOG_ERROR(zavdash::kTableGoneText);
    return kQueryInvalid;
  }
  *out = presentation->u4Probability;
  return kQueryDone;
}

uint32_t DashPb_Table_getUTCTimingUrl(uint32_t handle, char* out, uint8_t* isHead) {
  if (handle >= zavdash::kHandleCount || out == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return zavdash::kQueryInvalidArgument;
  }
  const IZAV_DASH_TABLE_T* const table = dash_url_table[handle];
  if (table == nullptr) {
    DASH_LOG_ERROR("NULL table.\n");
    return kQueryNone;
  }
  const IZAV_DASH_MPD_T* const presentation = table->ptMpd;
  if (presentation == nullptr) {
    DASH_LOG_ERROR("NULL mpd.\n");
    return kQueryNone;
  }
  if (presentation->pu1UTCTimingUrl == nullptr) {
    DASH_LOG_MAIN("UTC timing URL is NULL.\n");
    return kQueryNone;
  }
  zavdash::copy_url(presentation->pu1UTCTimingUrl, out);
  // Written for short URLs too, so the caller's buffer must have the full 1024 bytes.
  out[zavdash::kReportingUrlBufferSize - 1] = '\0';
  // Unlike `out`, isHead may be null; it is written only when the result is 0.
  if (isHead != nullptr) *isHead = presentation->fgHeader;
  DASH_LOG_INFO("UTC timing URL is(fgHeader=%d): %s.\n", presentation->fgHeader, out);
  return kQueryDone;
}
}
