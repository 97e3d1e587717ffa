#include "mpd_builder/base_urls.h"

#include <string>

#include "dash_table/record_memory.h"
#include "dash_table/records.h"
#include "mpd_binding/mpd_elements.h"
#include "mpd_builder/copy_string.h"
#include "runtime/allocator.h"
#include "runtime/log.h"

namespace {

constexpr uint32_t kDone = 0;
constexpr uint32_t kFailed = 3;
constexpr uint64_t kDefaultPriority = 1;
constexpr uint64_t kDefaultWeight = 1;

// The two fields of a level's record that hold its base URLs.
struct BaseUrlFields {
  uint32_t* size;
  IZAV_DASH_BASEURL_T** array;
};

template <typename Record>
BaseUrlFields fields_of(void* record) {
  Record* typed = static_cast<Record*>(record);
  return {&typed->u4BaseUrlSize, &typed->ptBaseUrls};
}

BaseUrlFields fields_for_level(void* record, uint32_t level) {
  switch (level) {
    case DASH_BASEURL_LEVEL_MPD:
      return fields_of<IZAV_DASH_MPD_T>(record);
    case DASH_BASEURL_LEVEL_PERIOD:
      return fields_of<IZAV_DASH_PERIOD_T>(record);
    case DASH_BASEURL_LEVEL_ADAPTATION_SET:
      return fields_of<IZAV_DASH_ADAPTATIONSET_T>(record);
    default:
      return fields_of<IZAV_DASH_REPRESENTATION_T>(record);
  }
}

void log_url(uint32_t level, const std::string& url) {
  switch (level) {
    case DASH_BASEURL_LEVEL_MPD:
      MPD_LOG_INFO("[mpd]base url %s\n", url.c_str());
      break;
    case DASH_BASEURL_LEVEL_PERIOD:
      MPD_LOG_INFO("[period]base url %s\n", url.c_str());
      break;
    case DASH_BASEURL_LEVEL_ADAPTATION_SET:
      MPD_LOG_INFO("[adaptation set]base url %s\n", url.c_str());
      break;
    default:
      MPD_LOG_INFO("baes ulr %s\n", url.c_str());
      break;
  }
}

// Owns the level's array until every record is filled; otherwise releases it with its strings and
// leaves the level empty, whichever way the filling ends.
class PendingBaseUrls {
 public:
  explicit PendingBaseUrls(BaseUrlFields fields) : fields_(fields) {}
  PendingBaseUrls(const PendingBaseUrls&) = delete;
  PendingBaseUrls& operator=(const PendingBaseUrls&) = delete;
  ~PendingBaseUrls() {
    if (kept_) return;
    IZAV_DASH_BASEURL_T* const array = *fields_.array;
    for (uint32_t i = 0; array != nullptr && i < *fields_.size; ++i) {
      IZavDashPb_Table_free_BaseUrl(&array[i]);
    }
    IZavDashPb_free(array);
    *fields_.array = nullptr;
    *fields_.size = 0;
  }
  void keep() { kept_ = true; }

 private:
  BaseUrlFields fields_;
  bool kept_ = false;
};

bool fill_base_url(const MPDSchema::CBaseURLType& element, uint32_t level,
                   IZAV_DASH_BASEURL_T& target) {
  const std::string url = element.text();
  log_url(level, url);
  if (mpeg_dash_copy_string(url, &target.pu1Url) != kDone) {
    MPD_LOG_ERROR("Copy baseurl error\n");
    return false;
  }
  if (element.byteRange().exists() &&
      mpeg_dash_copy_string(element.byteRange().value(), &target.pu1ByteRange) != kDone) {
    MPD_LOG_ERROR("copy byterange error\n");
    return false;
  }
  target.u8Priority = kDefaultPriority;
  if (element.dvb_priority().exists()) {
    target.u8Priority = element.dvb_priority().value();
    MPD_LOG_MAIN("u8Priority is %llu.\n", static_cast<unsigned long long>(target.u8Priority));
  }
  target.u8Weight = kDefaultWeight;
  if (element.dvb_weight().exists()) {
    target.u8Weight = element.dvb_weight().value();
    MPD_LOG_MAIN("weight is %llu.\n", static_cast<unsigned long long>(target.u8Weight));
  }
  if (element.serviceLocation().exists() &&
      mpeg_dash_copy_string(element.serviceLocation().value(), &target.pu1ServiceLocation) !=
          kDone) {
    MPD_LOG_ERROR("copy serviceLocation error\n");
    return false;
  }
  return true;
}

}  // namespace

uint32_t mpeg_dash_create_baseurl(void* record, const MPDSchema::TypeBase* view, uint32_t level) {
  if (record == nullptr || view == nullptr) {
    MPD_LOG_ERROR("no data for create baseurl\n");
    return kFailed;
  }
  if (level > DASH_BASEURL_LEVEL_REPRESENTATION) {
    MPD_LOG_ERROR("base url error type\n");
    return kFailed;
  }
  const BaseUrlFields fields = fields_for_level(record, level);
  *fields.array = IZavDashPb_Table_calloc_BaseUrl(*fields.size);
  PendingBaseUrls pending(fields);
  if (*fields.array == nullptr) {
    MPD_LOG_ERROR("mpd base url no memory\n");
    return kFailed;
  }
  for (uint32_t i = 0; i < *fields.size; ++i) {
    const MPDSchema::CBaseURLType element(view->GetElementNth(MPDSchema::element::BaseURL, i));
    if (element.IsNull()) {
      MPD_LOG_ERROR("Copy baseurl error\n");  // fewer children than the caller counted
      return kFailed;
    }
    if (!fill_base_url(element, level, (*fields.array)[i])) return kFailed;
  }
  pending.keep();
  return kDone;
}
