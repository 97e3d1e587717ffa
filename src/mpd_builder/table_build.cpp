// The build operations of the parser glue: parse an MPD file into the handle's
// instance, then build the presentation record from it.
#include <cstdint>

#include "dash_table/parser_glue.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_builder/presentation.h"
#include "runtime/log.h"

namespace {

// BuildTable and UpdateTable differ only in the result of a failed record
// build.
uint32_t parse_and_build(const char* function, uint32_t handle, char* path,
                         IZAV_DASH_MPD_T* presentation, uint32_t build_failed) {
  if (path == nullptr || presentation == nullptr) {
    DASH_LOG_ERROR_AS(function, "invalid param\n");
    return PARSER_GLUE_INVALID_PARAM;
  }
  // The binding's typed reads may raise; nothing leaves the glue.
  try {
    const uint32_t parsed = mpeg_dash_add_url_to_inst(path, g_parser_inst[handle]);
    if (parsed != PARSER_GLUE_OK) {
      DASH_LOG_ERROR_AS(function, "parser mpd failed\n");
      return parsed;
    }
    if (mpeg_dash_create_segment_table(presentation, g_parser_inst[handle]) != kPresentationBuilt) {
      DASH_LOG_ERROR_AS(function, "create table failed\n");
      return build_failed;
    }
  } catch (...) {
    DASH_LOG_ERROR_AS(function, "create table failed\n");
    return build_failed;
  }
  return PARSER_GLUE_OK;
}

}  // namespace

extern "C" {

uint32_t IZavDashPb_ParserGlue_BuildTable(uint32_t handle, char* path,
                                          IZAV_DASH_MPD_T* presentation) {
  return parse_and_build(__func__, handle, path, presentation, PARSER_GLUE_PARSE_FAILED);
}

uint32_t IZavDashPb_ParserGlue_UpdateTable(uint32_t handle, char* path,
                                           IZAV_DASH_MPD_T* presentation) {
  return parse_and_build(__func__, handle, path, presentation, PARSER_GLUE_FAILED);
}

}  // extern "C"
