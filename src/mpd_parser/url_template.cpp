#include "mpd_parser/url_template.h"

#include <array>
#include <limits>

#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/mpd_constants.h"
#include "mpd_parser/operation_names.h"
#include "runtime/log.h"

namespace zavdash {

namespace {

struct Failure {
  const char* operation;
  const char* log_text;
  const char* error_text;
};

constexpr Failure kUnknownIdentifier{kHandleUrl, "url invalid format type after $\n",
                                     "handle_url invalid format type after $\n"};
constexpr Failure kNoClosingDollar{kHandleWidth, "can't not find next $\n",
                                   "handle_width can't find $ in next\n"};
constexpr Failure kNoFinalDollar{kHandleWidth, "can't not find finally $\n",
                                 "handle_width can't find finally $ in handle_width\n"};
constexpr Failure kNoWidthEnd{kHandleWidth, "can't not find d character\n",
                              "handle_width can't find d character in handle_width\n"};
constexpr Failure kShortWidth{kHandleWidth, "can't not find width number\n",
                              "handle_width can't find width number in handle_width\n"};
constexpr Failure kWidthNotDecimal{kHandleWidth, "can't not parser invalid width \n",
                                   "handle_width, invalid width defined in substr\n"};
constexpr Failure kWidthTooWide{kHandleWidth, "width tag wider than allowed\n",
                                "handle_width, width too wide in handle_width\n"};

[[noreturn]] void refuse(const Failure& failure) {
  MPD_LOG_ERROR_AS(failure.operation, "%s", failure.log_text);
  throw MPDSchema::all_exceptions(failure.error_text);
}

// A width tag is "%" width "d", and the width has at least two characters, as in %05d.
constexpr size_t kShortestWidthText = 2;

enum class IdentifierKind { kRepresentationId, kNumber, kBandwidth, kTime };

struct Identifier {
  const std::string* word;
  IdentifierKind kind;
};

// Tested in this order, each as a plain prefix of what follows the "$".
const std::array<Identifier, 4>& identifiers() {
  static const std::array<Identifier, 4> table = {{
      {&TEMPLATE_ID_REPRESENTATION, IdentifierKind::kRepresentationId},
      {&TEMPLATE_ID_NUMBER, IdentifierKind::kNumber},
      {&TEMPLATE_ID_BANDWIDTH, IdentifierKind::kBandwidth},
      {&TEMPLATE_ID_TIME, IdentifierKind::kTime},
  }};
  return table;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(const std::string& text, size_t begin, size_t end) {
  for (size_t at = begin; at < end; ++at) {
    if (!is_digit(text[at])) return false;
  }
  return true;
}

// The decimal width text[begin, end), or one more than the widest allowed when it is wider.
size_t read_width(const std::string& text, size_t begin, size_t end) {
  size_t width = 0;
  for (size_t at = begin; at < end && width <= kMaxTemplateWidth; ++at) {
    width = width * 10 + static_cast<size_t>(text[at] - '0');
  }
  return width;
}

// Padding is done on the text, so that a number of any size keeps its digits.
std::string pad_decimal(const std::string& value, size_t width) {
  if (width <= value.size() || !all_digits(value, 0, value.size())) return value;
  return std::string(width - value.size(), '0') + value;
}

// Formats by the width tag in `text` at `at`, which it moves past the tag and the closing "$".
std::string format_width(const std::string& text, size_t& at, const std::string& value) {
  if (at >= text.size() || value.empty()) return value;
  if (text[at] != '%') {
    if (text[at] != '$') refuse(kNoClosingDollar);
    ++at;
    return value;
  }
  const size_t dollar = text.find('$', at);
  if (dollar == std::string::npos) refuse(kNoFinalDollar);
  if (text[dollar - 1] != 'd') refuse(kNoWidthEnd);
  const size_t width_begin = at + 1;
  const size_t width_end = dollar - 1;
  if (width_end < width_begin + kShortestWidthText) refuse(kShortWidth);
  at = dollar + 1;
  if (!all_digits(text, width_begin, width_end)) refuse(kWidthNotDecimal);
  const size_t width = read_width(text, width_begin, width_end);
  if (width > kMaxTemplateWidth) refuse(kWidthTooWide);
  return pad_decimal(value, width);
}

// The text of an identifier, or false when its value is not available.
bool identifier_value(IdentifierKind kind, const TemplateValues& values, std::string& value) {
  switch (kind) {
    case IdentifierKind::kRepresentationId:
      value = values.representation_id;
      return !value.empty();
    case IdentifierKind::kNumber:
      value = std::to_string(values.number);
      return values.number >= 0;
    case IdentifierKind::kBandwidth:
      value = std::to_string(values.bandwidth);
      return values.bandwidth >= 0;
    case IdentifierKind::kTime:
      value = std::to_string(values.time);
      return values.time_allowed;
  }
  return false;
}

// The identifier that `text` holds at `at` and whose value is available; null when none.
const Identifier* match_identifier(const std::string& text, size_t at, const TemplateValues& values,
                                   std::string& value) {
  for (const Identifier& identifier : identifiers()) {
    if (text.compare(at, identifier.word->size(), *identifier.word) != 0) continue;
    if (identifier_value(identifier.kind, values, value)) return &identifier;
  }
  return nullptr;
}

int32_t clamp_to_i32(size_t value) {
  constexpr size_t kLargest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value < kLargest ? value : kLargest);
}

// Appends the value of the identifier at `at` to `out` and moves `at` past its closing "$".
void append_identifier(const std::string& text, size_t& at, const TemplateValues& values,
                       std::string& out, int32_t& number_first, int32_t& number_last) {
  std::string value;
  const Identifier* identifier = match_identifier(text, at, values, value);
  if (identifier == nullptr) refuse(kUnknownIdentifier);
  at += identifier->word->size();
  const std::string formatted = format_width(text, at, value);
  if (identifier->kind == IdentifierKind::kNumber) {
    number_first = clamp_to_i32(out.size());
    number_last = clamp_to_i32(out.size() + formatted.size() - 1);
  }
  out += formatted;
}

// Whether the identifier word at `text[begin, end)` is `word`, with or without a width tag.
bool names_identifier(const std::string& text, size_t begin, size_t end, const std::string& word) {
  if (text.compare(begin, word.size(), word) != 0) return false;
  const size_t after = begin + word.size();
  return after == end || text[after] == '%';
}

// Whether the last "$" of the template closes a $Time$.
bool last_identifier_is_time(const std::string& media) {
  const size_t last = media.rfind('$');
  const size_t word = TEMPLATE_ID_TIME.size();
  return last != std::string::npos && last >= word &&
         media.compare(last - word, word, TEMPLATE_ID_TIME) == 0;
}

}  // namespace

std::string expand_url_template(const std::string& url_template, const TemplateValues& values,
                                int32_t& number_first, int32_t& number_last) {
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t dollar = url_template.find('$', at);
    if (dollar == std::string::npos) {
      out.append(url_template, at, std::string::npos);
      return out;
    }
    out.append(url_template, at, dollar - at);
    at = dollar + 1;
    if (at < url_template.size() && url_template[at] == '$') {
      out += '$';
      ++at;
      continue;
    }
    append_identifier(url_template, at, values, out, number_first, number_last);
  }
}

std::string apply_width_tag(std::string& rest, const std::string& value) {
  size_t at = 0;
  std::string formatted = format_width(rest, at, value);
  rest.erase(0, at);
  return formatted;
}

bool template_addresses_by_time(const std::string& media) {
  if (last_identifier_is_time(media)) return true;
  bool has_time = false;
  bool has_number = false;
  for (size_t at = media.find('$'); at != std::string::npos; at = media.find('$', at)) {
    const size_t begin = at + 1;
    const size_t close = media.find('$', begin);
    const size_t end = close == std::string::npos ? media.size() : close;
    has_time = has_time || names_identifier(media, begin, end, TEMPLATE_ID_TIME);
    has_number = has_number || names_identifier(media, begin, end, TEMPLATE_ID_NUMBER);
    if (close == std::string::npos) break;
    at = close + 1;
  }
  return has_time && !has_number;
}

}  // namespace zavdash
