/*
 * Forwards each exported operation to the parser instance of its handle, or, for the xlink
 * operations, to a function that works on the MPD file itself. An exported call checks its
 * pointers and looks up the instance, then runs the inner function inside `guarded`, which turns
 * an exception into a fixed answer. The instance table is the shared state: create, delete and
 * adopt change it, the getters only read it. A getter must therefore cope with an empty slot, and
 * most answer with a neutral value rather than an error.
 */
#include "mpd_builder/parser_glue.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "mpd_builder/drm_flags.h"
#include "mpd_builder/xlink_listing.h"
#include "mpd_builder/xlink_merge.h"
#include "mpd_parser/dash_enum.h"
#include "mpd_parser/mpd.h"
#include "mpd_parser/mpd_parser.h"
#include "runtime/log.h"

MPDParser* g_parser_inst[zavdash::kHandleCount] = {};

// Indexed directly by the parser's result, so the order of the entries matters: 0 gives OK, 1
// dynamic without content, 2 profile refused. Results from 3 upwards have no entry and become
// PARSER_GLUE_PARSE_FAILED in mpeg_dash_add_url_to_inst.
const uint32_t g_parser_result_map[3] = {PARSER_GLUE_OK, PARSER_GLUE_DYNAMIC_WITHOUT_CONTENT,
                                         PARSER_GLUE_PROFILE_REFUSED};

namespace {

// The period record's coding of each customer profile of the parser, indexed by the parser's code.
constexpr uint32_t kCustomerProfileCodes[] = {
    0,  // none
    1,  // HbbTV
    2,  // DVB-DASH
    3,  // DVB extended live
    5,  // the DASH-IF guidelines
    4,  // DVB extended on-demand
};

// Runs one operation so that no exception leaves the glue: a failure that escapes the layers
// below is logged and answered with `fallback`.
template <typename Result, typename Body>
Result guarded(const char* function, Result fallback, Body body) {
  // `Result` is deduced from `fallback` alone and the body's value is converted to it. This is why
  // callers write `uint32_t{...}` around the constant: it fixes the return type.
  try {
    return body();
  } catch (const std::exception& error) {
    DASH_LOG_ERROR_AS(function, "unexpected failure: %s\n", error.what());
  } catch (...) {
    DASH_LOG_ERROR_AS(function, "unexpected failure\n");
  }
  // Reached only after a caught exception; a normal run has already returned from inside the try
  // block.
  return fallback;
}

// The parser's mark on a Period whose duration came from the update period of a dynamic MPD.
constexpr uint32_t kDurationFromUpdatePeriod = 1;

MPDParser* instance_of(uint32_t handle) { return g_parser_inst[handle]; }

uint32_t mpeg_dash_get_mdp_type(const MPDParser& instance, uint32_t* out) {
  *out = 0;
  if (instance.is_dynamic() != 0) *out = 1;
  return PARSER_GLUE_OK;
}

uint32_t mpeg_dash_get_dynamic_info(const MPDParser& instance, uint64_t* update_period_s,
                                    char* buffer, uint32_t buffer_size) {
  if (buffer_size == 0) {
    MPD_LOG_ERROR("invalid parameter\n");
    return PARSER_GLUE_FAILED;
  }
  const std::string location = instance.get_location();
  // `>=` rather than `>` keeps a byte for the terminator: a Location of 10 characters needs a
  // buffer_size of at least 11. The check comes before either output is written, so a refusal
  // leaves both untouched.
  if (location.size() >= buffer_size) {
    MPD_LOG_ERROR("buffer no enough\n");
    return PARSER_GLUE_FAILED;
  }
  // strncpy also fills the rest of the buffer with zeros, so buffer_size must not exceed the real
  // size of `buffer`. An empty Location leaves the buffer as the caller had it, so a caller that
  // wants to notice this must clear it first.
  if (!location.empty()) std::strncpy(buffer, location.c_str(), buffer_size);
  *update_period_s = instance.get_miniupdatetime();
  return PARSER_GLUE_OK;
}

// Takes a pointer, unlike its neighbours, because it answers a missing instance itself. The three
// checks go from the outside in, as each makes the next access valid; the last one matters because
// front() on an empty list is undefined.
uint32_t mpeg_dash_check_PeriodDuration(const MPDParser* instance) {
  if (instance == nullptr) {
    MPD_LOG_ERROR("Check PeriodDuration,inst invaild \n");
    return 0;
  }
  if (instance->mpd_ex == nullptr) {
    MPD_LOG_ERROR("Check PeriodDuration, mpd_ex invaild \n");
    return 0;
  }
  if (instance->mpd_ex->periods.empty()) {
    MPD_LOG_ERROR("Check PeriodDuration, period_list size =0\n");
    return 0;
  }
  return instance->mpd_ex->periods.front().duration_from_total == kDurationFromUpdatePeriod ? 1 : 0;
}

uint32_t mpeg_dash_get_custprofile(const MPDParser& instance) {
  const uint32_t code = instance.get_custprofile();
  // The two codings differ in their last two entries: parser code 4 gives 5 and parser code 5
  // gives 4. A code of 6 or more lies outside the table and gives 0, the same as no profile.
  return code < std::size(kCustomerProfileCodes) ? kCustomerProfileCodes[code] : 0;
}

}  // namespace

MPDParser* mpeg_dash_create_inst() {
  MPDParser* instance = new (std::nothrow) MPDParser();
  if (instance == nullptr) return nullptr;
  // init() reports failure with 0. The instance is then deleted without destory(), which is kept
  // for instances whose init() succeeded.
  if (instance->init() == 0) {
    delete instance;
    return nullptr;
  }
  return instance;
}

void mpeg_dash_delete_inst(MPDParser* instance) {
  if (instance == nullptr) return;
  // A failing destory() is only logged; the memory is freed all the same, so the pointer is
  // invalid after this call in either case.
  if (instance->destory() == 0) MPD_LOG_ERROR("delete inst failed \n");
  delete instance;
}

// Runs the parser without `guarded`, so an exception from the parser reaches the caller of this
// function.
uint32_t mpeg_dash_add_url_to_inst(const char* path, MPDParser* instance) {
  if (instance == nullptr || path[0] == '\0') {
    MPD_LOG_ERROR("no parser instance\n");
    return PARSER_GLUE_FAILED;
  }
  // The flag is shared by the whole process, so it is cleared before the parse to keep bits of an
  // earlier MPD out of this one.
  DRMType_flag = 0;
  std::string file(path);
  const uint32_t result = instance->parser(file);
  return result < std::size(g_parser_result_map) ? g_parser_result_map[result]
                                                 : PARSER_GLUE_PARSE_FAILED;
}

extern "C" {

uint32_t IZavDashPb_ParserGlue_CreateResource(uint32_t handle) {
  DASH_LOG_MAIN("create parser instance for handle %u\n", handle);
  return guarded(__func__, uint32_t{PARSER_GLUE_CREATE_FAILED}, [&]() -> uint32_t {
    // Creating twice is harmless: the present instance stays, together with whatever it has
    // parsed.
    if (g_parser_inst[handle] != nullptr) return PARSER_GLUE_OK;
    g_parser_inst[handle] = mpeg_dash_create_inst();
    if (g_parser_inst[handle] == nullptr) {
      DASH_LOG_ERROR_AS("IZavDashPb_ParserGlue_CreateResource", "create inst failed\n");
      return PARSER_GLUE_CREATE_FAILED;
    }
    return PARSER_GLUE_OK;
  });
}

uint32_t IZavDashPb_ParserGlue_DeleteResource(uint32_t handle) {
  MPDParser* instance = g_parser_inst[handle];
  // The slot is emptied before the instance is destroyed, so the table never holds a pointer to an
  // instance that is being torn down, even if its destruction throws.
  g_parser_inst[handle] = nullptr;
  IZavDashPb_ParserGlue_DiscardInstance(instance);
  return PARSER_GLUE_OK;
}

// Hands ownership of `instance` to the table and destroys the one it replaces. A null instance
// changes nothing, so the former one stays in use.
void IZavDashPb_ParserGlue_AdoptInstance(uint32_t handle, MPDParser* instance) {
  if (instance == nullptr) return;
  MPDParser* const former = g_parser_inst[handle];
  g_parser_inst[handle] = instance;
  IZavDashPb_ParserGlue_DiscardInstance(former);
}

void IZavDashPb_ParserGlue_DiscardInstance(MPDParser* instance) {
  // The 0 is only there to give `guarded` a result type; the call is wrapped for its exception
  // handling and the value is dropped.
  guarded(__func__, 0, [&] {
    mpeg_dash_delete_inst(instance);
    return 0;
  });
}

uint32_t IZavDashPb_ParserGlue_DynamicMpd(uint32_t handle, uint32_t* out) {
  const MPDParser* instance = instance_of(handle);
  if (instance == nullptr || out == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return PARSER_GLUE_INVALID_PARAM;
  }
  // The fallback is OK because the inner function clears `*out` before it asks the parser: after
  // an exception the caller reads 0, as for an MPD that is not dynamic.
  return guarded(__func__, uint32_t{PARSER_GLUE_OK},
                 [&] { return mpeg_dash_get_mdp_type(*instance, out); });
}

uint32_t IZavDashPb_ParserGlue_GetDynamicInfo(uint32_t handle, uint64_t* update_period_s,
                                              char* buffer, uint32_t buffer_size) {
  const MPDParser* instance = instance_of(handle);
  if (instance == nullptr || update_period_s == nullptr || buffer == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return PARSER_GLUE_INVALID_PARAM;
  }
  return guarded(__func__, uint32_t{PARSER_GLUE_FAILED}, [&] {
    return mpeg_dash_get_dynamic_info(*instance, update_period_s, buffer, buffer_size);
  });
}

uint32_t IZavDashPb_ParserGlue_GetMiniBufferTime(uint32_t handle, uint32_t* out) {
  if (out == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return PARSER_GLUE_INVALID_PARAM;
  }
  const MPDParser* instance = instance_of(handle);
  *out = 0;
  // A handle without instance is no error here: the caller gets OK and a time of 0, the same
  // answer as after an exception.
  if (instance == nullptr) return PARSER_GLUE_OK;
  *out = guarded(__func__, uint32_t{0}, [&] { return instance->get_minbuffertime(); });
  return PARSER_GLUE_OK;
}

uint32_t IZavDashPb_ParserGlue_isSpecialDynamic(uint32_t handle) {
  const MPDParser* instance = instance_of(handle);
  if (instance == nullptr) return 0;
  return guarded(__func__, uint32_t{0},
                 [&]() -> uint32_t { return instance->is_specialDynamic() != 0 ? 1 : 0; });
}

uint32_t IZavDashPb_ParserGlue_getProfileType(uint32_t handle) {
  const MPDParser* instance = instance_of(handle);
  if (instance == nullptr) return 0;
  return guarded(__func__, uint32_t{0}, [&] { return instance->get_mpdprofile(); });
}

double IZavDashPb_ParserGlue_GetSubMaxSegDuration(uint32_t handle) {
  const MPDParser* instance = instance_of(handle);
  if (instance == nullptr) return 0.0;
  return guarded(__func__, 0.0, [&] { return instance->get_maxSubsegDuration(); });
}

double IZavDashPb_ParserGlue_GetTimeShiftBufferDepth(uint32_t handle) {
  const MPDParser* instance = instance_of(handle);
  if (instance == nullptr) return 0.0;
  return guarded(__func__, 0.0, [&] { return instance->get_timeShiftBufferDepth(); });
}

uint32_t IZavDashPb_ParserGlue_CheckPeriodDuartion(uint32_t handle) {
  // The lookup may give null, which is passed on as it is; mpeg_dash_check_PeriodDuration logs it
  // and answers 0.
  return guarded(__func__, uint32_t{0},
                 [&] { return mpeg_dash_check_PeriodDuration(instance_of(handle)); });
}

uint32_t IZavDashPb_ParserGlue_GetCustprofile(uint32_t handle) {
  const MPDParser* instance = instance_of(handle);
  if (instance == nullptr) return 0;
  return guarded(__func__, uint32_t{0}, [&] { return mpeg_dash_get_custprofile(*instance); });
}

uint32_t IZavDashPb_ParserGlue_hasSegmentTimeLine(uint32_t handle) {
  const MPDParser* instance = instance_of(handle);
  if (instance == nullptr) return 0;
  return guarded(__func__, uint32_t{0},
                 [&]() -> uint32_t { return instance->has_SegmentTimeLine() != 0 ? 1 : 0; });
}

uint32_t IZavDashPb_ParserGlue_GetDRMType(uint32_t handle) {
  const MPDParser* instance = instance_of(handle);
  if (instance == nullptr) {
    DASH_LOG_ERROR("no parser instance\n");
    return PARSER_GLUE_FAILED;
  }
  // Reads the value kept in the instance, not the process-wide DRMType_flag, so a later parse for
  // another handle does not change the answer.
  return instance->drm_type_flag;
}

uint32_t IZavDashPb_ParserGlue_Xlink_OnLoad_Build(uint32_t /*handle*/, char* mpd_path,
                                                  IZAV_DASH_XLINK_ENTRY_T* entries,
                                                  uint32_t* count) {
  if (mpd_path == nullptr || entries == nullptr || count == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return PARSER_GLUE_INVALID_PARAM;
  }
  DASH_LOG_INFO("mpeg_dash_get_xlink_onload_href begin.\n");
  const uint32_t listed = guarded(__func__, uint32_t{PARSER_GLUE_FAILED}, [&] {
    return mpeg_dash_get_xlink_onload_href(mpd_path, entries, count);
  });
  DASH_LOG_INFO("mpeg_dash_get_xlink_onload_href end.\n");
  // Any non-zero result, whatever its value, is reported as PARSER_GLUE_FAILED; the fallback after
  // an exception takes the same path.
  if (listed != 0) {
    DASH_LOG_ERROR("xlink onload href error.\n");
    return PARSER_GLUE_FAILED;
  }
  if (*count > 0) DASH_LOG_MAIN("xlink onload href exist.\n");
  return PARSER_GLUE_OK;
}

uint32_t IZavDashPb_ParserGlue_Merge_OnLoad_Xlink(uint32_t /*handle*/, char* mpd_path,
                                                  IZAV_DASH_XLINK_ENTRY_T* entries,
                                                  uint32_t count) {
  // A null `entries` is accepted when `count` is 0, so a caller with an empty listing need not
  // supply an array.
  if (mpd_path == nullptr || (entries == nullptr && count > 0)) {
    DASH_LOG_ERROR("invalid param\n");
    return PARSER_GLUE_INVALID_PARAM;
  }
  const uint32_t merged = guarded(__func__, uint32_t{PARSER_GLUE_FAILED}, [&] {
    return mpeg_dash_merge_onload_xlink(mpd_path, entries, count);
  });
  if (merged != 0) {
    DASH_LOG_ERROR("merge xlink failed\n");
    return PARSER_GLUE_FAILED;
  }
  return PARSER_GLUE_OK;
}

uint32_t IZavDashPb_ParserGlue_Merge_OnRequest_Xlink(uint32_t /*handle*/, const char* mpd_path,
                                                     const IZAV_DASH_XLINK_ENTRY_T* entry) {
  if (mpd_path == nullptr || entry == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return PARSER_GLUE_INVALID_PARAM;
  }
  const uint32_t merged = guarded(__func__, uint32_t{PARSER_GLUE_FAILED},
                                  [&] { return mpeg_dash_merge_onrequest_xlink(mpd_path, entry); });
  if (merged != 0) {
    DASH_LOG_ERROR("merge xlink failed\n");
    return PARSER_GLUE_FAILED;
  }
  return PARSER_GLUE_OK;
}

}  // extern "C"
