// A SegmentTemplate of the document model: its four URL templates, the shared part, and the
// expansion of the templates into segment URLs.
#pragma once

#include <cstdint>
#include <string>

#include "mpd_parser/multiple_segment_base.h"

namespace MPDSchema {

class CSegmentTemplateType;

class CSegmentTemplateType_ex : public CMultipleSegmentBaseType_ex {
 public:
  CSegmentTemplateType_ex() = default;
  // Stores the view in all three view fields and expands its SegmentTimeline, all else default.
  explicit CSegmentTemplateType_ex(const CSegmentTemplateType* view);

  // Stores the view in all three view fields and reads it.
  void set_segmenttemplate_ptr(const CSegmentTemplateType* view);
  // Reads the shared part and the templates. Errors as for cmultisegmentbase_init. A null view
  // is logged and changes nothing but the stored view.
  void segmenttemplate_init(const CSegmentTemplateType* view);
  // Marks @initialization, when the stored element has it, as the initialisation URL source.
  void segmenttemplate_url_init();
  // The stored element's @initialization when that is the source, else get_segmentbase_url().
  std::string get_init_url_string() const;

  // URL expansion. Each returns `url_template` with its identifiers replaced and throws
  // MPDSchema::all_exceptions on a malformed template or an identifier without a value: an empty
  // representation id, a negative number or bandwidth, or $Time$ where no time is given
  // (`time_forbidden` not 0). A substituted $Number$ records where its value stands in the URL
  // in number_first_pos and number_last_pos.
  std::string handle_url(const std::string& url_template, const std::string& representation_id,
                         int64_t number, int64_t bandwidth, uint64_t time, int32_t time_forbidden);
  std::string handle_media_url(const std::string& url_template,
                               const std::string& representation_id, int64_t number,
                               int64_t bandwidth, uint64_t time);
  // Without number and time: $Number$ and $Time$ are refused, the number position is kept.
  std::string handle_bitstream_url(const std::string& url_template,
                                   const std::string& representation_id, int64_t bandwidth);
  std::string handle_initialisation_url(const std::string& url_template,
                                        const std::string& representation_id, int64_t bandwidth);
  std::string handle_index_url(const std::string& url_template,
                               const std::string& representation_id, int64_t bandwidth);
  // Formats by the width tag after an identifier word: consumes the tag and closing "$" from the
  // front of `rest` and returns `value` as the tag formats it.
  std::string handle_width(std::string& rest, const std::string& value);

  const CSegmentTemplateType* segmenttemplate_ptr = nullptr;
  std::string media_ex;
  uint8_t media_exists = 0;
  std::string index_ex;
  uint8_t index_exists = 0;
  std::string initialisation_ex;
  uint8_t initialisation_exists = 0;
  std::string bistreamswitch_ex;
  uint8_t bistreamswitch_exists = 0;
  // Indexes of the first and last character of the $Number$ value in the URL that this object
  // expanded last; -1 until a $Number$ is substituted.
  int32_t number_first_pos = -1;
  int32_t number_last_pos = -1;
};

}  // namespace MPDSchema
