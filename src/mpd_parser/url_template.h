// Expansion of SegmentTemplate URL templates: the identifiers $RepresentationID$, $Number$,
// $Bandwidth$ and $Time$, each with an optional zero-padding width tag such as $Number%05d$, and
// $$ for a dollar sign. Plain text functions without state; the template object wraps them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zavdash {

// A wider tag is a malformed template: it is wider than any 64-bit number needs, and it would
// turn one identifier into an arbitrarily long text.
inline constexpr size_t kMaxTemplateWidth = 49;

// What the identifiers stand for. An identifier whose value is not available is an error: an
// empty id, a negative number or bandwidth, or a time where no time is allowed.
struct TemplateValues {
  std::string representation_id;
  int64_t number = -1;
  int64_t bandwidth = -1;
  uint64_t time = 0;
  bool time_allowed = false;
};

// Expands `url_template`. Each substituted $Number$ sets `number_first` and `number_last` to the
// indexes of the first and last characters of its value in the result, so the last one wins; a
// template without $Number$ leaves them alone. A malformed template throws
// MPDSchema::all_exceptions, with the positions as the part expanded so far left them.
std::string expand_url_template(const std::string& url_template, const TemplateValues& values,
                                int32_t& number_first, int32_t& number_last);

// Formats by the width tag after an identifier word: consumes the width tag (if any) and the
// closing "$" from the front of `rest` and returns `value` as the tag formats it. A decimal text is
// padded with zeros to the width; any other text is returned unchanged. A template that ends right
// after the word needs no closing "$". A malformed tag throws MPDSchema::all_exceptions.
std::string apply_width_tag(std::string& rest, const std::string& value);

// Whether a SegmentTemplate @media text addresses its segments by time, when it has a
// SegmentTimeline: its last identifier is a plain $Time$, or it has a $Time$ identifier (with or
// without a width tag, anywhere) and no $Number$ identifier, so that no number can find its
// segments.
bool template_addresses_by_time(const std::string& media);

}  // namespace zavdash
