// Build and update of a handle's table. They call the parser glue, which the builder above this
// folder defines, so they stay apart from everything else of the table.
#include <cstring>

#include "dash_table/base_url_list.h"
#include "dash_table/parser_glue.h"
#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "runtime/allocator.h"
#include "runtime/log.h"
#include "runtime/memory_accounting.h"

namespace zavdash {
namespace {

constexpr uint32_t kBuildDone = 0;
constexpr uint32_t kBuildInvalid = 4;
constexpr uint32_t kBuildNoMemory = 5;
constexpr uint32_t kAllBaseUrlsFailed = 1;
constexpr char kUpdateName[] = "IZavDashPb_Table_update";

const char* printable(const char* text) { return text != nullptr ? text : "(null)"; }

template <typename Record>
Record* allocate_record() {
  return static_cast<Record*>(IZavDashPb_malloc(sizeof(Record)));
}

bool same_text(const char* left, const char* right) {
  if (left == nullptr || right == nullptr) return left == right;
  return std::strcmp(left, right) == 0;
}

// The table-level values that the glue answers from the document just parsed.
void read_table_values(uint32_t handle, IZAV_DASH_TABLE_T& table) {
  IZavDashPb_ParserGlue_GetMiniBufferTime(handle, &table.u4MinBufferTime);
  table.dMaxSegDuration = IZavDashPb_ParserGlue_GetSubMaxSegDuration(handle);
}

TableFacts read_table_facts(uint32_t handle) {
  uint32_t dynamic = 0;
  IZavDashPb_ParserGlue_DynamicMpd(handle, &dynamic);
  TableFacts facts;
  facts.dynamic = dynamic != 0;
  facts.segment_timeline = IZavDashPb_ParserGlue_hasSegmentTimeLine(handle) != 0;
  facts.time_shift_buffer_depth_s = IZavDashPb_ParserGlue_GetTimeShiftBufferDepth(handle);
  return facts;
}

// The first line of every update, whichever way it runs.
void log_update_start(uint32_t handle, const char* path) {
  DASH_LOG_MAIN_AS(kUpdateName, "index = %d path = %s\n", handle, printable(path));
}

void log_base_url_position(const char* operation, const IZAV_DASH_TABLE_T& table) {
  DASH_LOG_MAIN_AS(operation, "position is: %d.\n", table.u4Position);
}

// --- Build ---------------------------------------------------------------------------------

// Fills the slot with an empty table and presentation record; false when memory is short.
bool allocate_table(uint32_t handle) {
  IZAV_DASH_TABLE_T* const table = allocate_record<IZAV_DASH_TABLE_T>();
  if (table == nullptr) return false;
  table->ptMpd = allocate_record<IZAV_DASH_MPD_T>();
  if (table->ptMpd == nullptr) {
    IZavDashPb_free(table);
    return false;
  }
  dash_url_table[handle] = table;
  return true;
}

// Build always starts the bit-rate selection afresh.
bool renew_resolution_info(uint32_t handle) {
  free_resolution_info(ptReSolutionInfo[handle]);
  ptReSolutionInfo[handle] = allocate_record<IZAV_DASH_RESOLUTION_INFO_T>();
  return ptReSolutionInfo[handle] != nullptr;
}

bool set_up_base_urls(IZAV_DASH_TABLE_T& table) {
  if (IZavDashPb_Table_multiBaseURLInit(nullptr, &table) != kBuildDone) return false;
  log_base_url_position("IZavDashPb_Table_build", table);
  DASH_LOG_MAIN_AS("IZavDashPb_Table_build", "Metrics probability is: %d, reportURL is: %s.\n",
                   table.ptMpd->u4Probability, printable(table.ptMpd->pu1ReportingUrl));
  if (table.u4Position != kBaseUrlLevelNone) {
    DashPb_Table_arrangeBaseURL(&table.ptWhiteListHead, &table.ptWhiteListTail);
  }
  return true;
}

// --- Update --------------------------------------------------------------------------------

// The table that an update installs, in the handle's update slot while it is being installed.
// Unless it was installed, it is released and the slot cleared when the install returns.
class PendingTable {
 public:
  PendingTable(uint32_t handle, IZAV_DASH_TABLE_T* table) : handle_(handle) {
    dash_update_table[handle_] = table;
  }
  ~PendingTable() {
    IZavDashPb_Table_freeByPtr(dash_update_table[handle_]);
    dash_update_table[handle_] = nullptr;
  }
  PendingTable(const PendingTable&) = delete;
  PendingTable& operator=(const PendingTable&) = delete;

  // Hands the table over to the installed slot.
  void installed() { dash_update_table[handle_] = nullptr; }

 private:
  const uint32_t handle_;
};

// An empty table with its presentation record, or null when memory is short; the error line
// names what could not be allocated.
IZAV_DASH_TABLE_T* allocate_update_table() {
  IZAV_DASH_TABLE_T* const table = allocate_record<IZAV_DASH_TABLE_T>();
  if (table == nullptr) {
    DASH_LOG_ERROR_AS(kUpdateName, "no memery\n");
    return nullptr;
  }
  table->ptMpd = allocate_record<IZAV_DASH_MPD_T>();
  if (table->ptMpd == nullptr) {
    DASH_LOG_ERROR_AS(kUpdateName, "no memmery\n");
    IZavDashPb_free(table);
    return nullptr;
  }
  return table;
}

bool ensure_resolution_info(uint32_t handle) {
  if (ptReSolutionInfo[handle] == nullptr) {
    ptReSolutionInfo[handle] = allocate_record<IZAV_DASH_RESOLUTION_INFO_T>();
  }
  return ptReSolutionInfo[handle] != nullptr;
}

// The period of the old list that is `period` of the new one: the same whole id, or the same
// start when neither has an id.
const IZAV_DASH_PERIOD_T* same_period_in(const IZAV_DASH_PERIOD_T* first,
                                         const IZAV_DASH_PERIOD_T& period) {
  for (; first != nullptr; first = first->ptNext) {
    if (same_period(*first, period)) return first;
  }
  return nullptr;
}

const IZAV_DASH_EVENTSTREAM_T* same_stream(const IZAV_DASH_PERIOD_T& period,
                                           const IZAV_DASH_EVENTSTREAM_T& stream) {
  if (period.ptEventStreams == nullptr) return nullptr;
  for (uint32_t i = 0; i < period.u4EventStreamSize; i++) {
    const IZAV_DASH_EVENTSTREAM_T& old_stream = period.ptEventStreams[i];
    if (same_text(old_stream.pu1SchemeIdUri, stream.pu1SchemeIdUri) &&
        same_text(old_stream.pu1Value, stream.pu1Value)) {
      return &old_stream;
    }
  }
  return nullptr;
}

void carry_sent_flags(const IZAV_DASH_EVENTSTREAM_T& old_stream, IZAV_DASH_EVENTSTREAM_T& stream) {
  if (old_stream.ptEvents == nullptr || stream.ptEvents == nullptr) return;
  for (uint32_t i = 0; i < stream.u4EventSize; i++) {
    IZAV_DASH_EVENT_T& event = stream.ptEvents[i];
    for (uint32_t j = 0; j < old_stream.u4EventSize; j++) {
      if (old_stream.ptEvents[j].u4Id == event.u4Id && old_stream.ptEvents[j].fgSend != 0) {
        event.fgSend = 1;
      }
    }
  }
}

// An event already handed to the application stays handed over in the new table: the same id in
// the stream of the same scheme and value, in the period of the same id.
void carry_sent_events(const IZAV_DASH_MPD_T& old_presentation, IZAV_DASH_MPD_T& presentation) {
  for (IZAV_DASH_PERIOD_T* period = presentation.ptPeriods; period != nullptr;
       period = period->ptNext) {
    const IZAV_DASH_PERIOD_T* const old_period =
        same_period_in(old_presentation.ptPeriods, *period);
    if (old_period == nullptr || period->ptEventStreams == nullptr) continue;
    for (uint32_t i = 0; i < period->u4EventStreamSize; i++) {
      IZAV_DASH_EVENTSTREAM_T& stream = period->ptEventStreams[i];
      const IZAV_DASH_EVENTSTREAM_T* const old_stream = same_stream(*old_period, stream);
      if (old_stream != nullptr) carry_sent_flags(*old_stream, stream);
    }
  }
}

// Everything that still points into the old table moves to the new one before the old one goes.
void install_table(uint32_t handle, IZAV_DASH_TABLE_T& table, PendingTable& pending) {
  IZAV_DASH_TABLE_T* const old_table = dash_url_table[handle];
  if (old_table != nullptr && old_table->ptMpd != nullptr) {
    carry_sent_events(*old_table->ptMpd, *table.ptMpd);
  }
  repoint_track_periods(handle, table.ptMpd->ptPeriods);
  IZavDashPb_Table_freeByPtr(old_table);
  table.fgReBuildResolution = 1;
  dash_url_table[handle] = &table;
  pending.installed();
  reset_lookup_cache();
}

// The second half of an update, under the mutex, once the new table is built from the document
// that the handle's parser instance now holds: base URLs, the failed ones carried over, the
// table's values, and the table in place of the current one.
uint32_t install_update(uint32_t handle, IZAV_DASH_TABLE_T& table, PendingTable& pending) {
  if (!ensure_resolution_info(handle) ||
      IZavDashPb_Table_multiBaseURLInit(nullptr, &table) != kBuildDone) {
    DASH_LOG_ERROR_AS(kUpdateName, "no memery\n");
    return kBuildNoMemory;
  }
  log_base_url_position(kUpdateName, table);
  if (carry_over_black_list(dash_url_table[handle], table) != kBuildDone) {
    return kAllBaseUrlsFailed;
  }
  read_table_values(handle, table);
  const TableFacts facts = read_table_facts(handle);
  table.is_dynamic = facts.dynamic ? 1 : 0;
  install_table(handle, table, pending);
  set_table_facts(handle, facts);
  IZavDashPb_Print_memUse();
  return kBuildDone;
}

}  // namespace
}  // namespace zavdash

using zavdash::kBuildDone;
using zavdash::kBuildInvalid;
using zavdash::kBuildNoMemory;

extern "C" {

uint32_t IZavDashPb_Table_build(uint32_t handle, char* path) {
  DASH_LOG_MAIN("index = %d path = %s\n", handle, zavdash::printable(path));
  if (handle >= zavdash::kHandleCount || path == nullptr || dash_url_table[handle] != nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return kBuildInvalid;
  }
  if (!zavdash::allocate_table(handle)) {
    DASH_LOG_ERROR("no memory\n");
    return kBuildNoMemory;
  }
  IZAV_DASH_TABLE_T& table = *dash_url_table[handle];
  const uint32_t glue_result = IZavDashPb_ParserGlue_BuildTable(handle, path, table.ptMpd);
  if (glue_result != kBuildDone) {
    DASH_LOG_ERROR("error for build table %d\n", glue_result);
    return glue_result;
  }
  zavdash::reset_lookup_cache();
  zavdash::read_table_values(handle, table);
  table.fgReBuildResolution = 1;
  if (!zavdash::renew_resolution_info(handle)) {
    DASH_LOG_ERROR("no memery\n");
    return kBuildNoMemory;
  }
  if (!zavdash::set_up_base_urls(table)) {
    DASH_LOG_ERROR("no memory\n");
    return kBuildNoMemory;
  }
  zavdash::set_table_facts(handle, zavdash::read_table_facts(handle));
  return kBuildDone;
}

uint32_t IZavDashPb_Table_update(uint32_t handle, char* path) {
  zavdash::log_update_start(handle, path);
  if (handle >= zavdash::kHandleCount || path == nullptr || path[0] == '\0' ||
      dash_update_table[handle] != nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return kBuildInvalid;
  }
  IZAV_DASH_TABLE_T* const table = zavdash::allocate_update_table();
  if (table == nullptr) return kBuildNoMemory;
  zavdash::PendingTable pending(handle, table);
  const uint32_t glue_result = IZavDashPb_ParserGlue_UpdateTable(handle, path, table->ptMpd);
  if (glue_result != kBuildDone) {
    DASH_LOG_ERROR("update table error %d\n", glue_result);
    return glue_result;
  }
  return zavdash::install_update(handle, *table, pending);
}
}

namespace zavdash {

TableUpdate::~TableUpdate() {
  IZavDashPb_Table_freeByPtr(table_);
  IZavDashPb_ParserGlue_DiscardInstance(instance_);
}

void TableUpdate::prepare(uint32_t handle, char* path) {
  log_update_start(handle, path);
  table_ = allocate_update_table();
  if (table_ == nullptr) {
    built_ = kBuildNoMemory;
    return;
  }
  built_ = IZavDashPb_ParserGlue_PrepareUpdate(path, table_->ptMpd, &instance_);
  if (built_ != kBuildDone) DASH_LOG_ERROR_AS(kUpdateName, "update table error %d\n", built_);
}

uint32_t TableUpdate::install(uint32_t handle) {
  IZavDashPb_ParserGlue_AdoptInstance(handle, instance_);
  instance_ = nullptr;
  if (built_ != kBuildDone) return built_;
  PendingTable pending(handle, table_);
  IZAV_DASH_TABLE_T& table = *table_;
  table_ = nullptr;
  return install_update(handle, table, pending);
}

}  // namespace zavdash
