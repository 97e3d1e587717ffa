#include "mpd_parser/mpd_parser.h"

#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "mpd_binding/errors.h"
#include "mpd_binding/mpd_document.h"
#include "mpd_binding/tree_operations.h"
#include "mpd_binding/xml_platform.h"
#include "mpd_binding/xml_text.h"
#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/model_budget.h"
#include "mpd_parser/mpd.h"
#include "mpd_parser/operation_names.h"
#include "mpd_parser/parse_budget.h"
#include "runtime/log.h"

namespace zavdash {

namespace {

// The texts of the profile detection's refusals, which make the profile result.
constexpr char kUnknownProfileText[] = "unknow profile";

// The instances whose init started the XML platform, so that each destory ends only a hold that
// its own init took, and the platform stays up while any instance that took one is alive.
class PlatformHolds {
 public:
  void take(const MPDParser* parser) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (holders_.count(parser) != 0) return;
    xmlbind::PlatformInitialize();
    holders_.insert(parser);
  }
  void give_back(const MPDParser* parser) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (holders_.erase(parser) != 0) xmlbind::PlatformTerminate();
  }

 private:
  std::mutex mutex_;
  std::unordered_set<const MPDParser*> holders_;
};

// Never destroyed, so that an instance that ends during the process's exit still finds it.
PlatformHolds& platform_holds() {
  static PlatformHolds* const holds = new PlatformHolds();
  return *holds;
}

template <typename Integer>
Integer whole_seconds(double seconds) {
  if (!(seconds > 0.0)) return 0;
  if (seconds >= static_cast<double>(std::numeric_limits<Integer>::max()))
    return std::numeric_limits<Integer>::max();
  return static_cast<Integer>(seconds);
}

// Which kinds of failure have a row of their own; the others are logged as unknown.
enum class FailureRows {
  kLibrary,    // the errors of the XML library and of the binding's XML layer
  kAllButOwn,  // also the binding's general errors and the standard exceptions
  kAll,        // also the document model's own error
};

// Logs the exception in flight by its kind and gives the result it maps to. Rethrows a kind that
// has no row.
uint32_t log_failure(FailureRows rows, const char* operation) {
  try {
    throw;
  } catch (const xmlbind::CXmlException& error) {
    MPD_LOG_ERROR_AS(operation, "Fail: %s\n", error.GetInfo().c_str());
  } catch (const xercesc::XMLException& error) {
    const char* file = error.getSrcFile() != nullptr ? error.getSrcFile() : "";
    MPD_LOG_ERROR_AS(operation, "Fail: %s %lld %s\n", file,
                     static_cast<long long>(error.getSrcLine()),
                     xmlbind::ToUtf8(error.getMessage()).c_str());
  } catch (const xercesc::DOMException& error) {
    MPD_LOG_ERROR_AS(operation, "Fail %d %s\n", static_cast<int>(error.code),
                     xmlbind::ToUtf8(error.getMessage()).c_str());
  } catch (const xmlbind::Exception& error) {
    if (rows == FailureRows::kLibrary) throw;
    MPD_LOG_ERROR_AS(operation, "Fail: %s\n", error.message().c_str());
  } catch (const std::exception& error) {
    if (rows == FailureRows::kLibrary) throw;
    MPD_LOG_ERROR_AS(operation, "Fail: %s\n", error.what());
  } catch (const MPDSchema::all_exceptions& error) {
    if (rows != FailureRows::kAll) throw;
    MPD_LOG_ERROR_AS(operation, "Fail: %s\n", (error.prefix + error.message).c_str());
    if (error.message.find(kUnknownProfileText) != std::string::npos) return kProfileRefused;
  }
  return kParseFailed;
}

// Never throws: a failure while logging a failure is logged as unknown.
uint32_t report_failure(FailureRows rows, const char* operation) noexcept {
  try {
    return log_failure(rows, operation);
  } catch (...) {
    MPD_LOG_ERROR_AS(operation, "unknow error\n");
    return kParseFailed;
  }
}

// Clears the tree's reference to the MPD element, which lives only for one parse.
class ViewScope {
 public:
  explicit ViewScope(MPDSchema::CMPDtype_ex& tree) : tree_(tree) {}
  ~ViewScope() { tree_.mpd_view = nullptr; }
  ViewScope(const ViewScope&) = delete;
  ViewScope& operator=(const ViewScope&) = delete;

 private:
  MPDSchema::CMPDtype_ex& tree_;
};

}  // namespace

}  // namespace zavdash

using zavdash::FailureRows;

// The builder reads the three words in this order.
static_assert(offsetof(MPDParser, mpd_doc) == 0, "the loaded document comes first");
static_assert(offsetof(MPDParser, mpd_ex) == sizeof(void*), "the parsed tree comes second");
static_assert(offsetof(MPDParser, drm_type_flag) == 2 * sizeof(void*), "the DRM bits come third");

MPDParser::~MPDParser() {
  delete mpd_doc;
  delete mpd_ex;
  zavdash::platform_holds().give_back(this);
}

uint32_t MPDParser::init() {
  if (mpd_doc != nullptr || mpd_ex != nullptr) {
    MPD_LOG_MAIN("destory then init\n");
    return 0;
  }
  try {
    zavdash::platform_holds().take(this);
  } catch (...) {
    zavdash::report_failure(FailureRows::kLibrary, __func__);
    return 0;
  }
  MPD_LOG_MAIN("init ok\n");
  return 1;
}

uint32_t MPDParser::parser(std::string& path) {
  if (path.empty()) {
    MPD_LOG_ERROR("no mpd path to parse\n");
    return zavdash::kParseFailed;
  }
  try {
    return parse_file(path);
  } catch (...) {
    return zavdash::report_failure(FailureRows::kAll, __func__);
  }
}

// The document and the tree are attached to the instance as soon as they exist, so that a
// failure further on leaves them owned.
uint32_t MPDParser::parse_file(const std::string& path) {
  release_document();
  release_tree();
  zavdash::ParseBudget budget;
  const zavdash::ParseBudgetScope budget_scope(budget);
  zavdash::ModelBudget model_budget;
  const zavdash::ModelBudgetScope model_budget_scope(model_budget);
  mpd_doc = new MPDSchema::CMPDSchema(XercesTreeOperations::LoadDocument(path));
  ++document_loads;
  const auto mpd_elements = mpd_doc->MPD();
  if (!mpd_elements.exists()) {
    MPD_LOG_ERROR_AS(zavdash::kParserOperation, "mpd Parser failed\n");
    return zavdash::kParseFailed;
  }
  MPDSchema::CMPDtype view = mpd_elements.first();
  mpd_ex = new MPDSchema::CMPDtype_ex();
  const zavdash::ViewScope view_scope(*mpd_ex);
  mpd_ex->mpd_init(&view);
  mpd_ex->mpd_process();
  return mpd_ex->dynamic == MPDSchema::CMPDtype_ex::MPD_DYNAMIC_WITHOUT_CONTENT
             ? zavdash::kParsedWithoutContent
             : zavdash::kParsed;
}

uint32_t MPDParser::destory() {
  try {
    release_document();
    release_tree();
    zavdash::platform_holds().give_back(this);
  } catch (...) {
    zavdash::report_failure(FailureRows::kAllButOwn, __func__);
    return 0;
  }
  MPD_LOG_MAIN("destroy ok\n");
  return 1;
}

void MPDParser::release_document() {
  if (mpd_doc == nullptr) return;
  const std::unique_ptr<MPDSchema::CMPDSchema> document(mpd_doc);
  mpd_doc = nullptr;
  document->DestroyDocument();
}

void MPDParser::release_tree() {
  delete mpd_ex;
  mpd_ex = nullptr;
}

bool MPDParser::has_tree(const char* operation) const {
  if (mpd_ex != nullptr) return true;
  MPD_LOG_ERROR_AS(operation, "error no mpd_ex pointer\n");
  return false;
}

uint64_t MPDParser::get_miniupdatetime() const {
  if (!has_tree(__func__) || mpd_ex->minimumUpdatePeriod_present == 0) return 0;
  return zavdash::whole_seconds<uint64_t>(std::ceil(mpd_ex->minimumUpdatePeriod_ex));
}

uint32_t MPDParser::get_minbuffertime() const {
  if (!has_tree(__func__) || mpd_ex->minBufferTime_present == 0) return 0;
  return zavdash::whole_seconds<uint32_t>(mpd_ex->minBufferTime_ex);
}

std::string MPDParser::get_location() const {
  if (!has_tree(__func__) || mpd_ex->location_present == 0) return std::string();
  return mpd_ex->location;
}

int32_t MPDParser::is_dynamic() const {
  return mpd_ex != nullptr && mpd_ex->dynamic != MPDSchema::CMPDtype_ex::MPD_STATIC ? 1 : 0;
}

int32_t MPDParser::is_specialDynamic() const {
  return mpd_ex != nullptr && mpd_ex->specialDynamic != 0 ? 1 : 0;
}

uint32_t MPDParser::get_mpdprofile() const { return mpd_ex != nullptr ? mpd_ex->profile_type : 0; }

double MPDParser::get_maxSubsegDuration() const {
  return has_tree(__func__) ? mpd_ex->maxSubsegDuration_ex : 0.0;
}

double MPDParser::get_timeShiftBufferDepth() const {
  return has_tree(__func__) ? mpd_ex->timeShiftBufferDepth_ex : 0.0;
}

uint32_t MPDParser::get_custprofile() const {
  return has_tree(__func__) ? mpd_ex->cust_profile_type : 0;
}

int32_t MPDParser::has_SegmentTimeLine() const {
  return has_tree(__func__) ? mpd_ex->has_segmentTimeline() : 0;
}
