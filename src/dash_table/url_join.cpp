/*
 * Builds one request URL from a base URL per level and the segment URL. DashPb_Table_createURL()
 * resolves the handle, and join_segment_url() clears the buffer, describes the four levels and
 * feeds their parts to a UrlBuilder from the MPD inwards. That order matters, because an absolute
 * part discards what came before it. The table's u4Position names the one level where the white
 * list, not the first record, may decide the base URL. The first failure ends the join and leaves
 * the parts joined so far in the buffer.
 */
#include "dash_table/url_join.h"

#include <strings.h>

#include <cstring>

#include "dash_table/base_url_list.h"
#include "dash_table/table.h"
#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr uint32_t kDone = 0;
constexpr uint32_t kFailed = 1;
constexpr char kCreateUrlName[] = "DashPb_Table_createURL";
constexpr uint32_t kSeveralBaseUrls = 2;

// One level's base URLs and whether its element is the one that supplied the white list.
struct LevelPart {
  uint32_t level;
  uint32_t count;
  IZAV_DASH_BASEURL_T* records;
  bool supplied_list;
  // Must hold exactly one %s, which receives the URL of the white-list head.
  const char* head_log_format;
};

// Two nulls do not match, so a record and a head that both lack a service location are left to the
// priority comparison.
bool same_text(const char* left, const char* right) {
  return left != nullptr && right != nullptr && std::strcmp(left, right) == 0;
}

// A null or an empty level gives null, which first_representation() accepts in turn, so
// describe_levels() can chain the two without tests.
const IZAV_DASH_ADAPTATIONSET_T* first_video_set(const IZAV_DASH_PERIOD_T* period) {
  if (period == nullptr || period->u4VideoAdaptationSetSize == 0) return nullptr;
  return period->ptVideoAdaptationSets;
}

const IZAV_DASH_REPRESENTATION_T* first_representation(const IZAV_DASH_ADAPTATIONSET_T* set) {
  if (set == nullptr || set->u4RepresentationSize == 0) return nullptr;
  return set->ptRepresentations;
}

// The four levels of a request, each marked when its element is the one that the white list was
// filled from.
void describe_levels(const IZAV_DASH_TABLE_T& table, const SegmentUrlParts& parts,
                     LevelPart (&levels)[4]) {
  const IZAV_DASH_PERIOD_T* const first_period =
      table.ptMpd != nullptr ? table.ptMpd->ptPeriods : nullptr;
  const IZAV_DASH_ADAPTATIONSET_T* const video = first_video_set(first_period);
  const IZAV_DASH_REPRESENTATION_T* const representation = first_representation(video);
  levels[0] = {kBaseUrlLevelMpd, parts.mpd_base_url_count, parts.mpd_base_urls, true,
               "MPD base url is : %s.\n"};
  // Elements are compared by address, so the request must pass the table's own records, not
  // copies. Null equal to null also marks the level, harmlessly, because its count stays 0 and
  // add_level() skips it.
  levels[1] = {kBaseUrlLevelPeriod, 0, nullptr, parts.period == first_period,
               "Period base url is : %s.\n"};
  if (parts.period != nullptr) {
    levels[1].count = parts.period->u4BaseUrlSize;
    levels[1].records = parts.period->ptBaseUrls;
  }
  // Only the first video set of the first period can match; an audio set at this level therefore
  // goes through follow_head().
  levels[2] = {kBaseUrlLevelAdaptationSet, 0, nullptr, parts.adaptation_set == video,
               "Adp base url is : %s.\n"};
  if (parts.adaptation_set != nullptr) {
    levels[2].count = parts.adaptation_set->u4BaseUrlSize;
    levels[2].records = parts.adaptation_set->ptBaseUrls;
  }
  levels[3] = {kBaseUrlLevelRepresentation, 0, nullptr, parts.representation == representation,
               "Rep base url is : %s.\n"};
  if (parts.representation != nullptr) {
    levels[3].count = parts.representation->u4BaseUrlSize;
    levels[3].records = parts.representation->ptBaseUrls;
  }
}

// An element of the list level that did not supply the list follows the head by location, else
// by priority, so that it stays on the server in use.
char* follow_head(const LevelPart& part, const IZAV_DASH_BASEURL_NODE_T* head) {
  // The caller guarantees at least one record. A null head is no error here and leads to the first
  // record.
  if (head != nullptr) {
    for (uint32_t i = 0; i < part.count; i++) {
      if (same_text(part.records[i].pu1ServiceLocation, head->pu1ServiceLocation)) {
        return part.records[i].pu1Url;
      }
    }
    // A second pass, so that a location match late in the list beats an earlier priority match.
    // For a head at location "b" with priority 1, records ("a", 1) and ("b", 5) give the second.
    for (uint32_t i = 0; i < part.count; i++) {
      if (part.records[i].u8Priority == head->u8Priority) return part.records[i].pu1Url;
    }
  }
  return part.records[0].pu1Url;
}

// The joined text, kept in the caller's buffer.
class UrlBuilder {
 public:
  UrlBuilder(char* out, uint32_t out_size) : out_(out), out_size_(out_size) {}

  // Trims `text` in place and joins it: the first text starts the result, an absolute one
  // replaces it, any other is appended.
  bool add(char* text) {
    if (DashPb_Table_trimUrl(text) != kDone) {
      DASH_LOG_ERROR_AS(kCreateUrlName, "filter out space character Error !! \n");
      return false;
    }
    const size_t length = std::strlen(text);
    // Counts every part taken, also those that an absolute part dropped, so the result always
    // fits.
    taken_length_ += length;
    // Leaves room for the terminator and one more byte: with an out_size of 10, a total of 8
    // characters passes and 9 is refused.
    if (taken_length_ + 1 >= out_size_) {
      DASH_LOG_ERROR_AS(kCreateUrlName, "length is error len = %d\n",
                        static_cast<int>(taken_length_));
      return false;
    }
    // The copy includes the terminator, which hides any longer text left from before and gives
    // strcat the end it needs for the next part.
    if (!started_ || is_absolute_url(text)) {
      std::memcpy(out_, text, length + 1);
    } else {
      std::strcat(out_, text);
    }
    started_ = true;
    return true;
  }

 private:
  char* out_;
  size_t out_size_;
  size_t taken_length_ = 0;
  bool started_ = false;
};

// Joins the part of one level, when it has one.
bool add_level(const IZAV_DASH_TABLE_T& table, const LevelPart& part, UrlBuilder& builder) {
  // A level without base URLs is a success that adds nothing.
  if (part.records == nullptr || part.count == 0) return true;
  char* url = part.records[0].pu1Url;
  // With a single base URL there is nothing to choose, so the white list is not consulted and may
  // even be empty.
  if (table.u4Position == part.level && part.count >= kSeveralBaseUrls) {
    const IZAV_DASH_BASEURL_NODE_T* const head = table.ptWhiteListHead;
    if (!part.supplied_list) {
      url = follow_head(part, head);
    } else if (head == nullptr) {
      DASH_LOG_ERROR_AS(kCreateUrlName, "White list is empty!! \n");
      return false;
    } else {
      url = head->pu1Url;
      DASH_LOG_MAIN_AS(kCreateUrlName, part.head_log_format, url != nullptr ? url : "");
    }
  }
  // A record without a URL is passed over; builder.add() would report the null as a failure.
  return url == nullptr || builder.add(url);
}

template <size_t kSize>
bool starts_with_scheme(const char* url, const char (&scheme)[kSize]) {
  return strncasecmp(url, scheme, kSize - 1) == 0;
}

}  // namespace

bool is_absolute_url(const char* url) {
  return url != nullptr &&
         (starts_with_scheme(url, "http://") || starts_with_scheme(url, "https://"));
}

uint32_t join_segment_url(const IZAV_DASH_TABLE_T* table, const SegmentUrlParts& parts,
                          uint32_t out_size, char* out) {
  if (table == nullptr || out == nullptr || out_size == 0) {
    DASH_LOG_ERROR_AS(kCreateUrlName, "invalid param\n");
    return kFailed;
  }
  // Comes before the first possible failure of a part, so the buffer holds a terminated text even
  // when the join is refused.
  std::memset(out, 0, out_size);
  LevelPart levels[4];
  describe_levels(*table, parts, levels);
  UrlBuilder builder(out, out_size);
  for (const LevelPart& level : levels) {
    if (!add_level(*table, level, builder)) return kFailed;
  }
  if (parts.segment_url != nullptr && !builder.add(parts.segment_url)) return kFailed;
  DASH_LOG_INFO_AS(kCreateUrlName, "rep url: %s\n",
                   parts.segment_url != nullptr ? parts.segment_url : "");
  DASH_LOG_INFO_AS(kCreateUrlName, "lookup url: %s\n", out);
  return kDone;
}

}  // namespace zavdash

extern "C" {

// The write position never passes the read position, so no unread character is overwritten: "a
// b\n" becomes "ab". Tabs stay. Trimming a text again changes nothing, so stored parts can be
// joined repeatedly.
uint32_t DashPb_Table_trimUrl(char* text) {
  if (text == nullptr) return zavdash::kFailed;
  char* kept = text;
  for (const char* read = text; *read != '\0'; read++) {
    if (*read != '\n' && *read != '\r' && *read != ' ') *kept++ = *read;
  }
  *kept = '\0';
  return zavdash::kDone;
}

uint32_t DashPb_Table_createURL(uint32_t handle, uint32_t mpdBaseUrlSize,
                                IZAV_DASH_BASEURL_T* mpdBaseUrls, IZAV_DASH_PERIOD_T* period,
                                IZAV_DASH_ADAPTATIONSET_T* adaptationSet,
                                IZAV_DASH_REPRESENTATION_T* representation, char* segmentUrl,
                                uint32_t outSize, char* out) {
  // A handle out of range becomes a null table, which join_segment_url() refuses the same way as
  // an empty slot.
  const IZAV_DASH_TABLE_T* const table =
      handle < zavdash::kHandleCount ? dash_url_table[handle] : nullptr;
  const zavdash::SegmentUrlParts parts{mpdBaseUrlSize, mpdBaseUrls,    period,
                                       adaptationSet,  representation, segmentUrl};
  return zavdash::join_segment_url(table, parts, outSize, out);
}

}  // extern "C"
