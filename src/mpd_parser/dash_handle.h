// Small static operations that the document model and the segment-table builder share: the maps
// from MPD attribute texts to the module's codes, byte-range texts, and the checks on where the
// segment-information elements may stand. The class has no data and no instances.
#pragma once

#include <cstdint>
#include <string>

#include "mpd_parser/dash_enum.h"

namespace MPDSchema {
class CMultipleSegmentBaseType;
class CSegmentBaseType_ex;
class CMultipleSegmentBaseType_ex;
class CSegmentListType_ex;
class CSegmentTemplateType_ex;
}  // namespace MPDSchema

namespace dash_static {

class dash_handle {
 public:
  dash_handle() = delete;

  // Exact, case-sensitive: "audio", "video", "image" and "text"; anything else is undetermined.
  static dash_enum::dash_content_type get_content_type(const std::string& text);
  // The first known MIME type found inside `text`, so that parameters such as codecs still match.
  static dash_enum::dash_mime_type get_mime_type(const std::string& text);
  static dash_enum::dash_content_type get_content_type_by_mime(dash_enum::dash_mime_type mime);
  static dash_enum::container_type get_container_by_content_type(
      dash_enum::dash_content_type content);

  // Reads a "first-last" byte range: returns the first byte and stores the last one in `last`.
  // An empty text, or one that starts with "-", gives 0 and 0; a text without "-" is a last byte
  // alone. Each number is decimal with leading blanks and a sign allowed, reading stops at the
  // first other character, and no digits read as 0. A number outside the unsigned 32-bit range
  // (negative, or above 4294967295) throws MPDSchema::all_exceptions: a byte position that cannot
  // be stored must not become another position.
  static uint32_t handle_byte_range(const std::string& range, unsigned int& last);
  // Joins the range of an initialisation segment with the range of its index, so that one
  // request fetches both: the first byte of `init_range` and the last of `index_range` ("0-99"
  // and "100-199" give "0-199"). The ranges are not compared. Either text empty gives "0-0".
  static std::string handle_init_range(const std::string& init_range,
                                       const std::string& index_range);
  static std::string get_string_by_int(int value);

  // The segment_info code of a level that has the given children. Two kinds at once throw
  // MPDSchema::all_exceptions.
  static uint32_t get_segment_info_type(bool has_base, bool has_list, bool has_template);
  // Refuses, by throwing MPDSchema::all_exceptions, a SegmentList on one level together with a
  // SegmentTemplate on another; true otherwise.
  static bool segment_info_valid(int period, int adaptation_set, int representation);
  // @startNumber of the element, 1 when it has none or `view` is null.
  static uint32_t get_startnumber_by_ptr(const MPDSchema::CMultipleSegmentBaseType* view);

  // The inheritance of segment information between levels. `pre` is the upper level's object,
  // `next` the lower one's; `fill` completes `next` from `pre`, otherwise `next` overwrites `pre`.
  static void merge_segment_base(MPDSchema::CSegmentBaseType_ex* pre,
                                 MPDSchema::CSegmentBaseType_ex* next, bool fill);
  static void merge_multi_segmentbase(MPDSchema::CMultipleSegmentBaseType_ex* pre,
                                      MPDSchema::CMultipleSegmentBaseType_ex* next, bool fill);
  static void merge_segment_template(MPDSchema::CSegmentTemplateType_ex* pre,
                                     MPDSchema::CSegmentTemplateType_ex* next, bool fill);
  static void merge_segment_list(MPDSchema::CSegmentListType_ex* pre,
                                 MPDSchema::CSegmentListType_ex* next);
};

}  // namespace dash_static
