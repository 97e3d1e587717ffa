#include "mpd_parser/segment_template.h"

#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/read_attribute.h"
#include "mpd_parser/url_template.h"
#include "runtime/log.h"

namespace MPDSchema {

namespace {

// Number and bandwidth below zero stand for "no value"; so does a forbidden time.
constexpr int64_t kNoNumber = -1;
constexpr int32_t kTimeAllowed = 0;
constexpr int32_t kTimeForbidden = -1;

}  // namespace

CSegmentTemplateType_ex::CSegmentTemplateType_ex(const CSegmentTemplateType* view)
    : CMultipleSegmentBaseType_ex(view), segmenttemplate_ptr(view) {}

void CSegmentTemplateType_ex::set_segmenttemplate_ptr(const CSegmentTemplateType* view) {
  segmentbase_ptr = view;
  multisegmentbase_ptr = view;
  segmenttemplate_ptr = view;
  segmenttemplate_init(view);
}

void CSegmentTemplateType_ex::segmenttemplate_init(const CSegmentTemplateType* view) {
  segmenttemplate_ptr = view;
  if (view == nullptr) {
    MPD_LOG_ERROR("error: no segment template pointer\n");
    return;
  }
  cmultisegmentbase_init(view, false);
  zavdash::read_attribute(view->initialization(), initialisation_ex, initialisation_exists);
  MPD_LOG_INFO("initialisation_ex = %s\n", initialisation_ex.c_str());
  zavdash::read_attribute(view->index(), index_ex, index_exists);
  zavdash::read_attribute(view->media(), media_ex, media_exists);
  zavdash::read_attribute(view->bitstreamSwitching(), bistreamswitch_ex, bistreamswitch_exists);
  MPD_LOG_INFO("index_ex = %s media_ex = %s bistreamswitch_ex = %s\n", index_ex.c_str(),
               media_ex.c_str(), bistreamswitch_ex.c_str());
}

void CSegmentTemplateType_ex::segmenttemplate_url_init() {
  if (segmenttemplate_ptr == nullptr) {
    MPD_LOG_ERROR("error: no segment template pointer\n");
    return;
  }
  segmentbase_url_init();
  if (segmenttemplate_ptr->initialization().exists()) init_url_source = INIT_URL_TEMPLATE;
}

std::string CSegmentTemplateType_ex::get_init_url_string() const {
  if (segmenttemplate_ptr == nullptr) {
    MPD_LOG_ERROR("error: no segment template pointer\n");
    return {};
  }
  if (init_url_source == INIT_URL_TEMPLATE) {
    return segmenttemplate_ptr->initialization().value_or_empty();
  }
  return get_segmentbase_url();
}

std::string CSegmentTemplateType_ex::handle_url(const std::string& url_template,
                                                const std::string& representation_id,
                                                int64_t number, int64_t bandwidth, uint64_t time,
                                                int32_t time_forbidden) {
  zavdash::TemplateValues values;
  values.representation_id = representation_id;
  values.number = number;
  values.bandwidth = bandwidth;
  values.time = time;
  values.time_allowed = time_forbidden == kTimeAllowed;
  return zavdash::expand_url_template(url_template, values, number_first_pos, number_last_pos);
}

std::string CSegmentTemplateType_ex::handle_media_url(const std::string& url_template,
                                                      const std::string& representation_id,
                                                      int64_t number, int64_t bandwidth,
                                                      uint64_t time) {
  return handle_url(url_template, representation_id, number, bandwidth, time, kTimeAllowed);
}

std::string CSegmentTemplateType_ex::handle_bitstream_url(const std::string& url_template,
                                                          const std::string& representation_id,
                                                          int64_t bandwidth) {
  return handle_url(url_template, representation_id, kNoNumber, bandwidth, 0, kTimeForbidden);
}

std::string CSegmentTemplateType_ex::handle_initialisation_url(const std::string& url_template,
                                                               const std::string& representation_id,
                                                               int64_t bandwidth) {
  return handle_bitstream_url(url_template, representation_id, bandwidth);
}

std::string CSegmentTemplateType_ex::handle_index_url(const std::string& url_template,
                                                      const std::string& representation_id,
                                                      int64_t bandwidth) {
  return handle_bitstream_url(url_template, representation_id, bandwidth);
}

std::string CSegmentTemplateType_ex::handle_width(std::string& rest, const std::string& value) {
  return zavdash::apply_width_tag(rest, value);
}

}  // namespace MPDSchema
