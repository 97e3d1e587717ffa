// The single entry into the MPD document model. An instance owns one loaded MPD document and the
// tree of document objects built from it, turns every failure of loading and building into a
// result code, and answers a few questions about the presentation.
//
// The segment-table builder makes one instance per player handle, calls init once, parser for
// every downloaded MPD of the handle, reads the getters and the tree, and ends with destory and
// the destructor. An instance takes no lock and must be used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>

namespace MPDSchema {
class CMPDSchema;
class CMPDtype_ex;
}  // namespace MPDSchema

namespace zavdash {

// Results of MPDParser::parser.
enum ParserResult : uint32_t {
  kParsed = 0,
  kParsedWithoutContent = 1,  // dynamic, no content yet: the tree holds no Period
  kProfileRefused = 2,
  kParseFailed = 3,
};

}  // namespace zavdash

// Three words in this order come first; a new instance is all zero. The builder reads the fields
// directly.
class MPDParser {
 public:
  MPDParser() = default;
  // Deletes the document and the tree when present.
  ~MPDParser();
  MPDParser(const MPDParser&) = delete;
  MPDParser& operator=(const MPDParser&) = delete;

  // Starts the XML platform for this instance: 1 done, 0 when the instance already holds a
  // document or a tree, or the platform could not start.
  uint32_t init();
  // Loads the MPD file at `path` and builds the tree, replacing those of the last call. Returns
  // a zavdash::ParserResult; never throws. What was built before a failure stays until the next
  // call or destory.
  uint32_t parser(std::string& path);
  // Releases the document and the tree and stops this instance's hold on the XML platform:
  // 1 done, 0 when a step failed.
  uint32_t destory();
  // Releases the loaded document and keeps the tree, so that the getters answer on. The builder
  // reads the document only while it builds a record from it; once that build is over, the
  // document is released rather than kept beside the table made from it.
  void release_document();

  // The getters describe the last parse, as far as it got. Without a tree, is_dynamic,
  // is_specialDynamic and get_mpdprofile answer 0 silently; the others log an error and answer
  // 0, 0.0 or an empty string.
  uint64_t get_miniupdatetime() const;  // @minimumUpdatePeriod rounded up to whole seconds
  uint32_t get_minbuffertime() const;   // @minBufferTime, fraction dropped
  std::string get_location() const;     // the first Location
  int32_t is_dynamic() const;
  int32_t is_specialDynamic() const;
  uint32_t get_mpdprofile() const;
  double get_maxSubsegDuration() const;  // @maxSubsegmentDuration, else @maxSegmentDuration
  double get_timeShiftBufferDepth() const;
  uint32_t get_custprofile() const;
  int32_t has_SegmentTimeLine() const;

  MPDSchema::CMPDSchema* mpd_doc = nullptr;  // the loaded document; owned
  MPDSchema::CMPDtype_ex* mpd_ex = nullptr;  // the parsed tree; owned
  // The builder's copy of the DRM systems met in the last build; the parser never touches it.
  uint32_t drm_type_flag = 0;
  // How many MPD documents this instance has loaded in its life; only the tests read it.
  uint32_t document_loads = 0;

 private:
  uint32_t parse_file(const std::string& path);
  void release_tree();
  bool has_tree(const char* operation) const;
};
