#include "mpd_builder/parental_rating.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/log.h"

namespace {

constexpr char kGuidanceMark[] = "ParentalGuidance";
constexpr char kRatingScheme[] = "urn:dvb:iptv:rating:2014";
constexpr char kAgeMark[] = "urn:dvb:iptv:rating:2014:";
constexpr char kRegionMark[] = "<mpeg7:Region>";
constexpr char kNameMark[] = "<mpeg7:Name>";
constexpr char kNameEnd[] = "</Name>";
constexpr char kLabelMark[] = "<mpeg7:Label>";
constexpr char kLabelEnd[] = "</Label>";

// The age and the region are at most two characters long.
constexpr size_t kShortValueLength = 2;

// The text after the first `mark`; npos when the mark does not occur.
size_t after(const std::string& text, const char* mark) {
  const size_t at = text.find(mark);
  return at == std::string::npos ? at : at + std::strlen(mark);
}

// The text from `from` up to the first `end` of the whole text when that lies
// after `from`, else up to the end of the text. The end tags are searched
// without their prefix, so that a namespaced end tag does not end the value.
std::string value_up_to(const std::string& text, size_t from, const char* end) {
  const size_t stop = text.find(end);
  if (stop == std::string::npos || stop < from) return text.substr(from);
  return text.substr(from, stop - from);
}

// A base-10 number as atoi reads it: leading blanks and a sign, 0 without
// digits.
uint32_t read_number(const std::string& text) {
  return static_cast<uint32_t>(std::atoi(text.c_str()));
}

template <size_t kSize>
void store_text(char (&field)[kSize], const std::string& text) {
  std::memset(field, 0, kSize);
  std::memcpy(field, text.data(), std::min(text.size(), kSize - 1));
}

}  // namespace

void mpeg_dash_read_parental_rating(IZAV_DASH_PERIOD_T* period, const std::string& text) {
  MPD_LOG_INFO(" parentalRatingStr : %s \n", text.c_str());
  if (text.find(kGuidanceMark) == std::string::npos) return;
  size_t at = after(text, kAgeMark);
  if (at != std::string::npos) {
    period->u4RatingAge = read_number(text.substr(at, kShortValueLength));
    store_text(period->au1RatingScheme, kRatingScheme);
    MPD_LOG_INFO("ParentalRating age is : %d \n", static_cast<int32_t>(period->u4RatingAge));
  }
  at = after(text, kRegionMark);
  if (at != std::string::npos) {
    store_text(period->au1RatingRegion, text.substr(at, kShortValueLength));
    MPD_LOG_INFO("RagionAttr is : %s \n", period->au1RatingRegion);
  }
  at = after(text, kNameMark);
  if (at != std::string::npos) {
    std::string name = value_up_to(text, at, kNameEnd);
    // The name ends where the next element or end tag begins.
    const size_t markup = name.find('<');
    if (markup != std::string::npos) name.resize(markup);
    store_text(period->au1RatingName, name);
    MPD_LOG_INFO("NameAttr is : %s \n", period->au1RatingName);
  }
  at = after(text, kLabelMark);
  if (at != std::string::npos) {
    period->u4RatingLabel = read_number(value_up_to(text, at, kLabelEnd));
    MPD_LOG_INFO("labelAttr is : %d \n", static_cast<int32_t>(period->u4RatingLabel));
  }
}
