// The codes that the document model hands to the segment-table builder. The values are fixed:
// the builder and the table store them in plain integer fields.
#pragma once

#include <cstdint>

namespace dash_enum {

// What an adaptation set or representation carries.
enum dash_content_type : uint32_t {
  CONTENT_TYPE_UNDETERMINED = 0,
  CONTENT_TYPE_AUDIO = 1,
  CONTENT_TYPE_VIDEO = 2,
  CONTENT_TYPE_TEXT = 4,   // subtitles or images
  CONTENT_TYPE_MP2T = 16,  // audio and video multiplexed in a transport stream
};

enum dash_mime_type : uint32_t {
  MIME_TYPE_UNDETERMINED = 0,
  MIME_TYPE_VIDEO_MP4 = 1,
  MIME_TYPE_AUDIO_MP4 = 2,
  MIME_TYPE_APPLICATION_MP4 = 3,
  MIME_TYPE_VIDEO_MP2T = 4,
  MIME_TYPE_TTML = 5,
};

// The container of the whole presentation.
enum container_type : uint32_t {
  CONTAINER_MP4 = 1,
  CONTAINER_MP2T = 2,
  CONTAINER_UNDETERMINED = 3,
};

// Which segment-information element a level carries. The values are bits, but a level carries
// at most one of them.
enum segment_info : uint32_t {
  SEGMENT_INFO_NONE = 0,
  SEGMENT_INFO_BASE = 1,
  SEGMENT_INFO_LIST = 2,
  SEGMENT_INFO_TEMPLATE = 4,
};

enum profile_type : uint32_t {
  PROFILE_TYPE_ISO_MAIN = 1,  // also the full profile and any profile not recognised
  PROFILE_TYPE_ISO_ON_DEMAND = 2,
  PROFILE_TYPE_ISO_LIVE = 3,
  PROFILE_TYPE_MP2T_MAIN = 4,
  PROFILE_TYPE_MP2T_SIMPLE = 5,
};

enum cust_profile_type : uint32_t {
  CUST_PROFILE_NONE = 0,
  CUST_PROFILE_HBBTV = 1,
  CUST_PROFILE_DVB_DASH = 2,
  CUST_PROFILE_DVB_EXT_LIVE = 3,
  CUST_PROFILE_DASH_IF = 4,
  CUST_PROFILE_DVB_EXT_ON_DEMAND = 5,
};

}  // namespace dash_enum
