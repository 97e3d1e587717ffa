// The function names that the document model's log lines carry. Each line belongs to one of the
// model's operations and carries that operation's name, also when a function that the operation
// calls writes it.
#pragma once

namespace zavdash {

inline constexpr char kParserOperation[] = "parser";
inline constexpr char kMpdInit[] = "mpd_init";
inline constexpr char kMpdProcess[] = "mpd_process";
inline constexpr char kHasSegmentTimeline[] = "has_segmentTimeline";
inline constexpr char kPeriodInit[] = "period_init";
inline constexpr char kAdaptationSetInit[] = "AdaptationSet_init";
inline constexpr char kRepresentationInit[] = "representation_init";
inline constexpr char kPreselectionInit[] = "Preselection_init";
inline constexpr char kMergeSegmentInfo[] = "merge_segment_info";
inline constexpr char kMergeSegmentBase[] = "merge_segment_base";
inline constexpr char kMergeMultiSegmentBase[] = "merge_multi_segmentbase";
inline constexpr char kMergeSegmentTemplate[] = "merge_segment_template";
inline constexpr char kSegmentBaseInit[] = "segmentbase_init";
inline constexpr char kMultiSegmentBaseInit[] = "cmultisegmentbase_init";
inline constexpr char kSetStartTimes[] = "set_s_t_value";
inline constexpr char kHandleUrl[] = "handle_url";
inline constexpr char kHandleWidth[] = "handle_width";
inline constexpr char kHandleByteRange[] = "handle_byte_range";

}  // namespace zavdash
