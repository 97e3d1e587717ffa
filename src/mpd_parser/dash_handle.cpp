#include "mpd_parser/dash_handle.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/operation_names.h"
#include "runtime/log.h"

namespace dash_static {

namespace {

using zavdash::kHandleByteRange;

using dash_enum::dash_content_type;
using dash_enum::dash_mime_type;

struct ContentWord {
  const char* word;
  dash_content_type code;
};

constexpr ContentWord kContentWords[] = {
    {"audio", dash_enum::CONTENT_TYPE_AUDIO},
    {"video", dash_enum::CONTENT_TYPE_VIDEO},
    {"image", dash_enum::CONTENT_TYPE_TEXT},
    {"text", dash_enum::CONTENT_TYPE_TEXT},
};

struct MimeWord {
  const char* word;
  dash_mime_type code;
};

// Searched in this order; the first one found wins.
constexpr MimeWord kMimeWords[] = {
    {"video/mp4", dash_enum::MIME_TYPE_VIDEO_MP4},
    {"audio/mp4", dash_enum::MIME_TYPE_AUDIO_MP4},
    {"application/mp4", dash_enum::MIME_TYPE_APPLICATION_MP4},
    {"video/mp2t", dash_enum::MIME_TYPE_VIDEO_MP2T},
    {"application/ttml+xml", dash_enum::MIME_TYPE_TTML},
};

struct InfoConflict {
  bool needs_base;
  bool needs_list;
  bool needs_template;
  const char* log_text;
  const char* error_text;
};

// Tested in this order, so that all three present are reported as a list with a template.
constexpr InfoConflict kInfoConflicts[] = {
    {false, true, true, "template and list exist together\n",
     "get_segment_info_type error segment info1\n"},
    {true, true, false, "base and list exist together\n",
     "get_segment_info_type error segment info2\n"},
    {true, false, true, "base and template exist together\n",
     "get_segment_info_type error segment info3\n"},
};

// A SegmentList on one level with a SegmentTemplate on another is the only pair of codes whose
// sum is this.
constexpr int kListWithTemplate = dash_enum::SEGMENT_INFO_LIST + dash_enum::SEGMENT_INFO_TEMPLATE;

constexpr uint32_t kDefaultStartNumber = 1;

constexpr char kBytePositionRefused[] = "handle_byte_range byte position out of range\n";

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One decimal byte position of a range text, read as far as it goes; nothing when it does not fit
// in 32 bits or is negative.
std::optional<uint32_t> byte_position(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && is_blank(text[at])) ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  uint64_t value = 0;
  for (; at < text.size() && is_digit(text[at]); ++at) {
    value = value * 10 + static_cast<uint64_t>(text[at] - '0');
    if (value > std::numeric_limits<uint32_t>::max()) break;
  }
  if (value > std::numeric_limits<uint32_t>::max() || (negative && value != 0)) return std::nullopt;
  return static_cast<uint32_t>(value);
}

uint32_t read_byte_position(const std::string& text) {
  const std::optional<uint32_t> position = byte_position(text);
  if (!position) {
    MPD_LOG_ERROR_AS(kHandleByteRange, "byte range %s out of range\n", text.c_str());
    throw MPDSchema::all_exceptions(kBytePositionRefused);
  }
  return *position;
}

struct BytePositions {
  std::optional<uint32_t> first;
  std::optional<uint32_t> last;
};

// An initialisation range without "-" is a first byte alone.
BytePositions initialisation_positions(const std::string& range) {
  const size_t hyphen = range.find('-');
  const std::optional<uint32_t> first = byte_position(range.substr(0, hyphen));
  if (hyphen == std::string::npos) return {first, first};
  return {first, byte_position(range.substr(hyphen + 1))};
}

// An index range without "-" is a last byte alone, as handle_byte_range reads it.
BytePositions index_positions(const std::string& range) {
  const size_t hyphen = range.find('-');
  if (hyphen == std::string::npos) return {0, byte_position(range)};
  return {byte_position(range.substr(0, hyphen)), byte_position(range.substr(hyphen + 1))};
}

bool readable(const BytePositions& positions) { return positions.first && positions.last; }

}  // namespace

dash_content_type dash_handle::get_content_type(const std::string& text) {
  for (const ContentWord& entry : kContentWords) {
    if (text == entry.word) return entry.code;
  }
  return dash_enum::CONTENT_TYPE_UNDETERMINED;
}

dash_mime_type dash_handle::get_mime_type(const std::string& text) {
  for (const MimeWord& entry : kMimeWords) {
    if (text.find(entry.word) != std::string::npos) return entry.code;
  }
  return dash_enum::MIME_TYPE_UNDETERMINED;
}

dash_content_type dash_handle::get_content_type_by_mime(dash_mime_type mime) {
  switch (mime) {
    case dash_enum::MIME_TYPE_UNDETERMINED:
      return dash_enum::CONTENT_TYPE_UNDETERMINED;
    case dash_enum::MIME_TYPE_VIDEO_MP4:
      return dash_enum::CONTENT_TYPE_VIDEO;
    case dash_enum::MIME_TYPE_AUDIO_MP4:
      return dash_enum::CONTENT_TYPE_AUDIO;
    case dash_enum::MIME_TYPE_VIDEO_MP2T:
      return dash_enum::CONTENT_TYPE_MP2T;
    default:
      return dash_enum::CONTENT_TYPE_TEXT;
  }
}

dash_enum::container_type dash_handle::get_container_by_content_type(dash_content_type content) {
  if (content == dash_enum::CONTENT_TYPE_UNDETERMINED) return dash_enum::CONTAINER_UNDETERMINED;
  if (content == dash_enum::CONTENT_TYPE_MP2T) return dash_enum::CONTAINER_MP2T;
  return dash_enum::CONTAINER_MP4;
}

uint32_t dash_handle::handle_byte_range(const std::string& range, unsigned int& last) {
  const size_t hyphen = range.find('-');
  last = 0;
  if (range.empty() || hyphen == 0) return 0;
  if (hyphen == std::string::npos) {
    last = read_byte_position(range);
    return 0;
  }
  const uint32_t first = read_byte_position(range.substr(0, hyphen));
  last = read_byte_position(range.substr(hyphen + 1));
  return first;
}

std::string dash_handle::handle_init_range(const std::string& init_range,
                                           const std::string& index_range) {
  if (init_range.empty() || index_range.empty()) return "0-0";
  const BytePositions init = initialisation_positions(init_range);
  const BytePositions index = index_positions(index_range);
  if (!readable(init) || !readable(index)) {
    // Joined as written, so that the reader of the range refuses the position it cannot hold.
    const std::string first = init_range.substr(0, init_range.find('-'));
    const size_t hyphen = index_range.find('-');
    return first + (hyphen == std::string::npos ? "-" + index_range : index_range.substr(hyphen));
  }
  // Either segment may come first in the file; the one request covers both and the bytes between.
  return std::to_string(std::min(*init.first, *index.first)) + "-" +
         std::to_string(std::max(*init.last, *index.last));
}

std::string dash_handle::get_string_by_int(int value) {
  char text[50];
  std::snprintf(text, sizeof(text), "%d", value);
  return text;
}

uint32_t dash_handle::get_segment_info_type(bool has_base, bool has_list, bool has_template) {
  for (const InfoConflict& conflict : kInfoConflicts) {
    if ((!conflict.needs_base || has_base) && (!conflict.needs_list || has_list) &&
        (!conflict.needs_template || has_template)) {
      MPD_LOG_ERROR("%s", conflict.log_text);
      throw MPDSchema::all_exceptions(conflict.error_text);
    }
  }
  if (has_base) return dash_enum::SEGMENT_INFO_BASE;
  if (has_list) return dash_enum::SEGMENT_INFO_LIST;
  if (has_template) return dash_enum::SEGMENT_INFO_TEMPLATE;
  return dash_enum::SEGMENT_INFO_NONE;
}

bool dash_handle::segment_info_valid(int period, int adaptation_set, int representation) {
  MPD_LOG_INFO("all segment info = %d, %d %d \n", period, adaptation_set, representation);
  const int64_t p = period, a = adaptation_set, r = representation;
  if (p + a == kListWithTemplate || p + r == kListWithTemplate || a + r == kListWithTemplate) {
    MPD_LOG_ERROR("list and template exist\n");
    throw MPDSchema::all_exceptions(
        "segment_info_valid  exist segment template and segment list\n");
  }
  return true;
}

uint32_t dash_handle::get_startnumber_by_ptr(const MPDSchema::CMultipleSegmentBaseType* view) {
  if (view == nullptr) {
    MPD_LOG_ERROR("error: no segment ptr\n");
    return kDefaultStartNumber;
  }
  return view->startNumber().exists() ? view->startNumber().value() : kDefaultStartNumber;
}

}  // namespace dash_static
