// The parser glue: the one door from the control side to the MPD parser and the builder. It keeps
// one parser instance per handle and offers the IZavDashPb_ParserGlue_* operations, each of which
// picks the handle's instance and forwards to an mpeg_dash_* operation on it.
//
// Handles are 0 to 3; callers reject others before they call, and the glue does no range check.
// Callers hold the controller mutex, but for a live update's parse into an instance of its own.
// Every parse and build takes the build mutex, since DRMType_flag is one word for the process; it
// is taken inside the controller mutex, never around it. No exception leaves an
// IZavDashPb_ParserGlue_* operation.
#pragma once

#include <cstdint>

#include "dash_table/parser_glue.h"
#include "dash_table/records.h"
#include "runtime/handle.h"

class MPDParser;

// One parser instance per handle, owned here; null when the handle has none.
extern MPDParser* g_parser_inst[zavdash::kHandleCount];
// Turns MPDParser::parser results 0 to 2 into glue results; a larger result gives 20.
extern const uint32_t g_parser_result_map[3];

extern "C" {

// Instance life. CreateResource keeps an instance that is already there and gives 0; 5 when none
// could be made. DeleteResource always gives 0.
uint32_t IZavDashPb_ParserGlue_CreateResource(uint32_t handle);
uint32_t IZavDashPb_ParserGlue_DeleteResource(uint32_t handle);

// Stores the minimum update period (whole seconds, rounded up) in `update_period_s` and copies a
// non-empty Location into `buffer`. 4 without instance or with a null pointer; 1 for a size of 0
// or a Location that does not fit with its terminator (nothing is written then); else 0.
uint32_t IZavDashPb_ParserGlue_GetDynamicInfo(uint32_t handle, uint64_t* update_period_s,
                                              char* buffer, uint32_t buffer_size);
// The MPD's special-dynamic flag, 0 or 1.
uint32_t IZavDashPb_ParserGlue_isSpecialDynamic(uint32_t handle);
// The profile_type of the MPD; 0 without instance.
uint32_t IZavDashPb_ParserGlue_getProfileType(uint32_t handle);
// 1 when the first Period's duration was derived from the update period of a dynamic MPD.
uint32_t IZavDashPb_ParserGlue_CheckPeriodDuartion(uint32_t handle);
// The customer profile in the coding of the period record: 1 HbbTV, 2 DVB-DASH, 3 DVB extended
// live, 4 DVB extended on-demand, 5 the DASH-IF guidelines; 0 otherwise.
uint32_t IZavDashPb_ParserGlue_GetCustprofile(uint32_t handle);
// The DRM bit set of the last build that got past its Periods; 1 without instance.
uint32_t IZavDashPb_ParserGlue_GetDRMType(uint32_t handle);

// Lists the on-load xlinks of the MPD file into `entries`; `*count` holds the array's capacity on
// entry and the number listed on return. 4 for a null pointer, 1 when the listing fails.
uint32_t IZavDashPb_ParserGlue_Xlink_OnLoad_Build(uint32_t handle, char* mpd_path,
                                                  IZAV_DASH_XLINK_ENTRY_T* entries,
                                                  uint32_t* count);
// Merges the documents of the last listing's entries into the MPD file. 4 for a null path, 1
// when the merge fails.
uint32_t IZavDashPb_ParserGlue_Merge_OnLoad_Xlink(uint32_t handle, char* mpd_path,
                                                  IZAV_DASH_XLINK_ENTRY_T* entries, uint32_t count);
// Merges one downloaded on-request element into the MPD file. 4 for a null argument, 1 when the
// merge fails.
uint32_t IZavDashPb_ParserGlue_Merge_OnRequest_Xlink(uint32_t handle, const char* mpd_path,
                                                     const IZAV_DASH_XLINK_ENTRY_T* entry);
}

// The instance operations behind the glue.
//
// A new, initialised instance, or null.
MPDParser* mpeg_dash_create_inst();
// Destroys and frees the instance; null is ignored.
void mpeg_dash_delete_inst(MPDParser* instance);
// Parses the MPD file at `path` (not null) into the instance, after clearing DRMType_flag. 1 for
// a null instance or an empty path (the flag is then left alone); else the mapped parser result.
uint32_t mpeg_dash_add_url_to_inst(const char* path, MPDParser* instance);
