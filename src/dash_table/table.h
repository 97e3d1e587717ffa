// The table object of each playback: the per-handle slots, their release, and the small accessors
// through which the rest of the table code and the control side reach the presentation and its
// periods.
//
// Results of the operations: 0 done, 1 the asked item does not exist, 4 invalid handle or argument
// (also a handle without table), 5 out of memory.
//
// No lock: every operation runs under the controller mutex of the control side, but for the
// preparation of a TableUpdate.
#pragma once

#include <cstdint>

#include "dash_table/records.h"
#include "runtime/handle.h"
#include "zavdash/dash_module.h"

extern "C" {

// The handle's current table, or null.
extern IZAV_DASH_TABLE_T* dash_url_table[zavdash::kHandleCount];
// The table that a running update is building, or null; installed or released before the update
// returns.
extern IZAV_DASH_TABLE_T* dash_update_table[zavdash::kHandleCount];
// The handle's resolution table of the bit-rate selection, or null. Survives updates.
extern IZAV_DASH_RESOLUTION_INFO_T* ptReSolutionInfo[zavdash::kHandleCount];

// Builds the handle's table from the MPD file at `path` through the parser glue. 0 done; 4 handle
// of 4 or more, no path, or the handle has a table already; 5 out of memory; any other value is
// the glue's. After a failure the partly built table stays in the slot for destroy to release.
// Defined in table_build.cpp with the update, so that only programs that build tables need the
// glue.
uint32_t IZavDashPb_Table_build(uint32_t handle, char* path);
// Builds a new table from a newer MPD file and installs it in place of the current one, keeping
// the failed base URLs failed and the delivered events delivered. 0 done; 4 handle of 4 or more,
// no or empty path, or an update of the handle already running; 5 out of memory; 1 every new base
// URL had failed before; any other value is the glue's. On every failure the installed table
// stays as it was.
uint32_t IZavDashPb_Table_update(uint32_t handle, char* path);

// Releases the handle's table and resolution table; 0, also when there is none; 4 for a handle
// of 4 or more.
int32_t IZavDashPb_Table_destroy(uint32_t handle);

// The period at `index` counted from `firstPeriod`: 0 the first, an index past the end the last;
// null for a negative index or no list.
IZAV_DASH_PERIOD_T* DashPb_Table_getCurPeriod(IZAV_DASH_PERIOD_T* firstPeriod, int32_t index);

// `*out` must be null on entry; it receives the handle's presentation record. 0, else 4.
uint32_t IZavDashPb_Table_getMPDByIndex(uint32_t handle, IZAV_DASH_MPD_T** out);

// `*out` receives the period whose whole id is `id`, else the first whose 9-character id field
// is `id` (the application's copy of a longer id). 0 found; 1 no such period; 4 bad handle, or no
// table or presentation.
int32_t IZavDashPb_Table_getPeriodByPeroidId(uint32_t handle, const char* id,
                                             IZAV_DASH_PERIOD_T** out);

// `*out` receives the summed duration in ms of the periods before the one that
// IZavDashPb_Table_getPeriodByPeroidId finds for `id` (of all periods when none is). 0, else 4.
uint32_t IZavDashPb_Table_getBBPeriodTime(uint32_t handle, const char* id, uint64_t* out);

// Applies the adaptation-set ids of an MPD anchor to the first choice of the period. The anchor
// is usable when its present byte is set and the first of its four adaptation-set words (a given
// flag; the video, audio and subtitle ids follow) is not 0. `choice` holds the video, audio and
// subtitle adaptation-set indices; a kind still at -1 becomes 0 when the anchor's id for it
// equals the position field of the period's first adaptation set of that kind. 0, or 1 when the
// anchor is not usable.
uint32_t IZavDashPb_Table_getAdaptationSetById(const IZAV_DASH_PERIOD_T* period,
                                               IZAV_DASH_PB_MPD_ANCHOR_T anchor, int32_t* choice);
}

namespace zavdash {

// What a handle's last good build or update learnt of its document. The parser instance of the
// handle describes the newest document it was given, which after a failed update is not the one
// that plays on; the table code asks these in its place.
struct TableFacts {
  bool dynamic = false;
  bool segment_timeline = false;
  double time_shift_buffer_depth_s = 0.0;
};

// The facts of the handle's table; all false and 0 without a table or for a handle of 4 or more.
TableFacts table_facts(uint32_t handle);
// Noted by build and update once the table that they describe is installed.
void set_table_facts(uint32_t handle, const TableFacts& facts);

// The segment lookup keeps process-wide pointers into the table it last used. Whoever replaces
// or releases a table calls reset_lookup_cache(); the lookup names the routine that clears its
// words (null for none).
using LookupCacheReset = void (*)();
void set_lookup_cache_reset(LookupCacheReset reset);
void reset_lookup_cache();

// Releases a resolution table with its entries; accepts null.
void free_resolution_info(IZAV_DASH_RESOLUTION_INFO_T* info);

}  // namespace zavdash

class MPDParser;

namespace zavdash {

// A live update in two halves, so that its long part, the parse and the record build, runs
// without the controller mutex: `prepare` touches nothing of the handle's, and `install`, under
// the mutex once the caller knows that the playback is still the one it prepared for, does what
// IZavDashPb_Table_update does with the result. Whatever is not installed is released with the
// object, with or without the mutex.
class TableUpdate {
 public:
  TableUpdate() = default;
  ~TableUpdate();
  TableUpdate(const TableUpdate&) = delete;
  TableUpdate& operator=(const TableUpdate&) = delete;

  // Without the controller mutex. `path` is the MPD file, not null or empty; `handle` is the
  // playback that the update is for, named only in the log.
  void prepare(uint32_t handle, char* path);
  // Under the controller mutex: the results of IZavDashPb_Table_update. The update's parser
  // instance becomes the handle's whatever the outcome, so that the parser's answers describe the
  // newest document, as after a parse into the handle's own instance.
  uint32_t install(uint32_t handle);

 private:
  uint32_t built_ = 4;  // the glue's result of the preparation
  IZAV_DASH_TABLE_T* table_ = nullptr;
  MPDParser* instance_ = nullptr;
};

}  // namespace zavdash
