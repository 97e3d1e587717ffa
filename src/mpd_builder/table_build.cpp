// The build operations of the parser glue: parse an MPD file into the handle's
// instance, then build the presentation record from it.
#include <cstdint>

#include "dash_table/parser_glue.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_builder/presentation.h"
#include "mpd_parser/mpd_parser.h"
#include "runtime/log.h"

namespace {

// Nothing reads an instance's document once the record build is over: the queries answer from
// the tree, and the xlink operations work on the MPD file. The document goes on every way out
// of a build, so that a playback keeps only its table, not a second copy of the MPD.
class DocumentRelease {
 public:
  DocumentRelease(const char* function, MPDParser* instance)
      : function_(function), instance_(instance) {}
  ~DocumentRelease() {
    if (instance_ == nullptr) return;
    try {
      instance_->release_document();
    } catch (...) {
      DASH_LOG_ERROR_AS(function_, "release document failed\n");
    }
  }
  DocumentRelease(const DocumentRelease&) = delete;
  DocumentRelease& operator=(const DocumentRelease&) = delete;

 private:
  const char* function_;
  MPDParser* instance_;
};

// BuildTable and UpdateTable differ only in the result of a failed record
// build.
uint32_t parse_and_build(const char* function, uint32_t handle, char* path,
                         IZAV_DASH_MPD_T* presentation, uint32_t build_failed) {
  if (path == nullptr || presentation == nullptr) {
    DASH_LOG_ERROR_AS(function, "invalid param\n");
    return PARSER_GLUE_INVALID_PARAM;
  }
  const DocumentRelease release(function, g_parser_inst[handle]);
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
