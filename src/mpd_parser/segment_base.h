// The SegmentBase part of segment information: a SegmentBase element, or the SegmentBase
// attributes that a SegmentList or SegmentTemplate carries itself. Every optional value sits
// beside a flag that is set only when the MPD gives it; an absent value keeps its default.
//
// The element views given to the init operations are read during the call. The pointers kept to
// them are not owned; the accessors that read through them later (segmentbase_url_init,
// get_segmentbase_url, get_segmentbase_range, merge_segmentbase_info) may be used only while the
// caller's view lives. A copy duplicates every value and copies the view pointers as pointers.
#pragma once

#include <cstdint>
#include <string>

namespace MPDSchema {

class CSegmentBaseType;

class CSegmentBaseType_ex {
 public:
  // Where the initialisation URL comes from.
  enum : uint32_t {
    INIT_URL_UNDETERMINED = 0,
    INIT_URL_INITIALIZATION = 1,  // the Initialization child
    INIT_URL_TEMPLATE = 2,        // the @initialization template of a SegmentTemplate
  };

  CSegmentBaseType_ex() = default;
  explicit CSegmentBaseType_ex(const CSegmentBaseType* view) : segmentbase_ptr(view) {}

  // Reads the SegmentBase attributes and the first Initialization and RepresentationIndex
  // children. A null view is logged and changes nothing but the stored view. Nothing is
  // validated: a @timescale of 0 is kept and range texts stay as written.
  void segmentbase_init(const CSegmentBaseType* view);

  // Marks the Initialization child as the source of the initialisation URL when there is one.
  void segmentbase_url_init();
  // Initialization @sourceURL, or @range, read from the stored element when the Initialization
  // child is the URL source; otherwise empty.
  std::string get_segmentbase_url() const;
  std::string get_segmentbase_range() const;
  // Writes @timescale, @presentationTimeOffset, @indexRange and @indexRangeExact of `other` into
  // the stored element: with `fill` only those it lacks, otherwise all that `other` has.
  void merge_segmentbase_info(const CSegmentBaseType* other, bool fill);

  uint32_t init_url_source = INIT_URL_UNDETERMINED;
  const CSegmentBaseType* segmentbase_ptr = nullptr;
  uint32_t timescale_ex = 1;
  uint8_t timescale_exists = 0;
  uint64_t presentationTimeOffset_ex = 0;  // timescale units
  uint8_t presentationTimeOffset_exists = 0;
  std::string indexRange_ex;  // "first-last" as written
  uint8_t indexRange_exists = 0;
  bool indexRangeExact_ex = false;
  uint8_t indexRangeExact_exists = 0;
  uint8_t Initialisation_exists = 0;  // the element has an Initialization child
  std::string Initialisation_ex;      // its @sourceURL
  uint8_t Initialisation_byteRange_exists = 0;
  std::string Initialisation_byteRange_ex;
  uint8_t RepresentationIndex_exists = 0;  // the element has a RepresentationIndex child
  std::string RepresentationIndex_ex;      // its @sourceURL
  uint8_t RepresentationIndex_byteRange_exists = 0;
  std::string RepresentationIndex_byteRange_ex;
  uint8_t Initialisation_url_exists = 0;
  uint8_t RepresentationIndex_url_exists = 0;
  double timeShiftBufferDepth_ex = 0.0;  // seconds
  uint8_t timeShiftBufferDepth_exists = 0;

 private:
  void read_initialisation(const CSegmentBaseType& view);
  void read_representation_index(const CSegmentBaseType& view);
  // The stored element's Initialization child is the initialisation URL source and is there.
  bool initialisation_is_url_source() const;
};

}  // namespace MPDSchema
