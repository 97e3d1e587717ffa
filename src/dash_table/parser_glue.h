// The parser glue as the segment table reaches it. The table lies below the builder, so it names
// here what it calls and the builder defines it (mpd_builder/parser_glue.cpp). Every operation
// takes the handle (0 to 3, checked by the caller) first and answers from that handle's parser
// instance. None takes a lock; callers hold the controller mutex, but for PrepareUpdate and
// DiscardInstance, which touch nothing of a handle's. Nothing is thrown.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

class MPDParser;

extern "C" {

// The results of the parser glue.
enum parser_glue_result : uint32_t {
  PARSER_GLUE_OK = 0,
  // No instance or an empty path for a parse, a failed xlink listing or merge, a failed update of
  // the presentation record, or a buffer too small for the Location.
  PARSER_GLUE_FAILED = 1,
  PARSER_GLUE_INVALID_PARAM = 4,  // a null pointer, or no instance where the query says so
  PARSER_GLUE_CREATE_FAILED = 5,
  PARSER_GLUE_DYNAMIC_WITHOUT_CONTENT = 7,  // parsed, dynamic, no content yet: no record built
  PARSER_GLUE_PARSE_FAILED = 20,            // also a failed build of the presentation record
  PARSER_GLUE_PROFILE_REFUSED = 21,
};

// Parses the MPD file at `path` into the handle's instance and builds `presentation`, a
// zero-filled record, from it. 0, 4 for a null argument, 20 when the parse or the build failed,
// or the parser's result; UpdateTable does the same for a live update, with 1 for a failed
// build. Defined with the presentation build.
uint32_t IZavDashPb_ParserGlue_BuildTable(uint32_t handle, char* path,
                                          IZAV_DASH_MPD_T* presentation);
uint32_t IZavDashPb_ParserGlue_UpdateTable(uint32_t handle, char* path,
                                           IZAV_DASH_MPD_T* presentation);

// UpdateTable's parse and build into a new instance of the update's own, so that it runs without
// the controller mutex. `*instance`
// receives the new instance whenever one was made, also when the parse or the build failed:
// AdoptInstance makes it the handle's, DiscardInstance drops it.
uint32_t IZavDashPb_ParserGlue_PrepareUpdate(char* path, IZAV_DASH_MPD_T* presentation,
                                             MPDParser** instance);
// Makes `instance` the handle's and deletes the former one; null is ignored.
void IZavDashPb_ParserGlue_AdoptInstance(uint32_t handle, MPDParser* instance);
void IZavDashPb_ParserGlue_DiscardInstance(MPDParser* instance);

// @minBufferTime in whole seconds, fraction dropped; 0 when absent or without instance. 0, or 4
// when `out` is null.
uint32_t IZavDashPb_ParserGlue_GetMiniBufferTime(uint32_t handle, uint32_t* out);
// @maxSubsegmentDuration, else @maxSegmentDuration, in seconds; 0.0 when absent or without
// instance.
double IZavDashPb_ParserGlue_GetSubMaxSegDuration(uint32_t handle);
// Stores 1 in `out` for a dynamic MPD, else 0, and gives 0; 4 without instance or with a null
// `out`, which is then left alone.
uint32_t IZavDashPb_ParserGlue_DynamicMpd(uint32_t handle, uint32_t* out);
// 1 when the MPD addresses segments through a SegmentTimeline, else 0 (also without instance).
uint32_t IZavDashPb_ParserGlue_hasSegmentTimeLine(uint32_t handle);
// @timeShiftBufferDepth in seconds; 0.0 when absent or without instance.
double IZavDashPb_ParserGlue_GetTimeShiftBufferDepth(uint32_t handle);
}
