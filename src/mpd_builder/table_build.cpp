// The build operations of the parser glue: parse an MPD file into the handle's
// instance, then build the presentation record from it.
#include <cstdint>
#include <mutex>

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

// One parse and build at a time, whichever thread and playback: DRMType_flag is one word for the
// process.
std::mutex g_build_mutex;

// BuildTable differs from UpdateTable and PrepareUpdate in the result of a failed record build,
// PrepareUpdate from the others in its instance.
uint32_t parse_and_build(const char* function, MPDParser* instance, char* path,
                         IZAV_DASH_MPD_T* presentation, uint32_t build_failed) {
  if (path == nullptr || presentation == nullptr) {
    DASH_LOG_ERROR_AS(function, "invalid param\n");
    return PARSER_GLUE_INVALID_PARAM;
  }
  const std::lock_guard<std::mutex> one_at_a_time(g_build_mutex);
  const DocumentRelease release(function, instance);
  // The binding's typed reads may raise; nothing leaves the glue.
  try {
    const uint32_t parsed = mpeg_dash_add_url_to_inst(path, instance);
    if (parsed != PARSER_GLUE_OK) {
      DASH_LOG_ERROR_AS(function, "parser mpd failed\n");
      return parsed;
    }
    if (mpeg_dash_create_segment_table(presentation, instance) != kPresentationBuilt) {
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
  return parse_and_build(__func__, g_parser_inst[handle], path, presentation,
                         PARSER_GLUE_PARSE_FAILED);
}

uint32_t IZavDashPb_ParserGlue_UpdateTable(uint32_t handle, char* path,
                                           IZAV_DASH_MPD_T* presentation) {
  return parse_and_build(__func__, g_parser_inst[handle], path, presentation, PARSER_GLUE_FAILED);
}

uint32_t IZavDashPb_ParserGlue_PrepareUpdate(char* path, IZAV_DASH_MPD_T* presentation,
                                             MPDParser** instance) {
  *instance = nullptr;
  try {
    *instance = mpeg_dash_create_inst();
  } catch (...) {
    *instance = nullptr;
  }
  if (*instance == nullptr) {
    DASH_LOG_ERROR("create inst failed\n");
    return PARSER_GLUE_FAILED;
  }
  return parse_and_build(__func__, *instance, path, presentation, PARSER_GLUE_FAILED);
}

}  // extern "C"
