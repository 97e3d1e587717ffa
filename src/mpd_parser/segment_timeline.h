// A SegmentTimeline of the document model: its S entries, each expanded at once into the start
// time of every one of its repetitions, so that later stages never meet a missing @t or a repeat
// count. The segment-table builder makes one media segment per start time, in order.
#pragma once

#include <cstdint>
#include <vector>

namespace MPDSchema {

class CSType;
class CSegmentTimelineType;

// One S element. A plain copyable value.
class CSType_ex {
 public:
  CSType_ex() = default;
  // Reads @t, @d and @r of the element; each present attribute sets its value and flag.
  explicit CSType_ex(const CSType* view);

  bool t_present() const { return t_exists != 0; }
  bool d_present() const { return d_exists != 0; }
  bool r_present() const { return r_exists != 0; }
  uint64_t get_t() const { return t; }
  uint64_t get_d() const { return d; }
  // The repeat count as written, 0 when absent. Negative means "up to the next S".
  int64_t get_r() const { return r_exists != 0 ? r : 0; }
  // Store a value without touching its flag.
  void set_t(uint64_t value) { t = value; }
  void set_d(uint64_t value) { d = value; }
  void set_start_time_for_r(uint64_t time) { start_times.push_back(time); }
  // The start time of repetition `index`; 0 with an error line past the last one. A negative
  // index throws std::out_of_range.
  uint64_t get_start_time_for_r(int64_t index) const;

  // One start time per repetition, in timescale units; index 0 is the entry's own start.
  std::vector<uint64_t> start_times;
  // The element this entry was read from, only while it is read: the views of S elements are
  // made by the timeline for the reading and do not outlive it.
  const CSType* s_ptr = nullptr;
  uint64_t t = 0;  // @t, or the start that the expansion filled in
  uint64_t d = 0;
  int64_t r = 0;
  uint8_t t_exists = 0;
  uint8_t d_exists = 0;
  uint8_t r_exists = 0;
};

// A SegmentTimeline: its S entries in document order, owned by value.
class CSegmentTimelineType_ex {
 public:
  CSegmentTimelineType_ex() = default;
  explicit CSegmentTimelineType_ex(const CSegmentTimelineType* view) : segmenttimeline_ptr(view) {}

  // Stores `view` and reads it.
  void set_segmenttimeline_ptr(const CSegmentTimelineType* view);
  // Replaces the entries with one per S element and expands them. Throws
  // MPDSchema::all_exceptions for an S without @d, for start times beyond 64 bits, for a repeat
  // without end, and when the start times would exceed the allowance of the parse; the entries
  // before the failing one stay expanded. A timeline of more S elements than the allowance has
  // start times left is refused before any entry is read.
  void segmenttimeline_init(const CSegmentTimelineType* view);
  // Expands the entries of the stored element.
  void set_s_t_value();

  // The element being read. Not owned; the enclosing object clears it when the view it gave
  // goes away after the reading.
  const CSegmentTimelineType* segmenttimeline_ptr = nullptr;
  std::vector<CSType_ex> s_list;
};

}  // namespace MPDSchema

namespace zavdash {

// The expansion over entries already read: fills in each missing @t from the end of the entry
// before, and the start time of every repetition. The start times are taken from the allowance
// of the parse before any room is reserved. Errors as for segmenttimeline_init.
void expand_start_times(std::vector<MPDSchema::CSType_ex>& entries);

}  // namespace zavdash
