/*
 * Checks how URL templates are expanded: identifiers between dollar signs are replaced by values,
 * optionally padded by a width tag. A table row names the template, the kind of URL and the
 * values, and expand() passes them to the matching method of a template object. Besides returning
 * the URL, that object records where the number stands in it, so tests use a new object for each
 * row. The last tests cover the width helper and the check for addressing by time.
 */
#include "mpd_parser/url_template.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "mpd_parser/model_error.h"
#include "mpd_parser/segment_template.h"

namespace {

using MPDSchema::CSegmentTemplateType_ex;
using zavdash::test::model_error;

// Selects the method under test. Only the media call is given a number and a time, so the other
// three have nothing to put in for $Number$ or $Time$.
enum class Call { kMedia, kInitialisation, kIndex, kBitstream };

// The values that a call expands with, unless a case says otherwise.
struct Values {
  std::string id = "video";
  int64_t number = 7;
  int64_t bandwidth = 1500000;
  uint64_t time = 180000;
};

// The object is taken by reference, because the caller reads the recorded number positions from it
// afterwards.
std::string expand(CSegmentTemplateType_ex& object, const std::string& text, Call call,
                   const Values& values) {
  switch (call) {
    case Call::kMedia:
      return object.handle_media_url(text, values.id, values.number, values.bandwidth, values.time);
    case Call::kInitialisation:
      return object.handle_initialisation_url(text, values.id, values.bandwidth);
    case Call::kIndex:
      return object.handle_index_url(text, values.id, values.bandwidth);
    case Call::kBitstream:
      return object.handle_bitstream_url(text, values.id, values.bandwidth);
  }
  // Reached only by a value outside the enumerators, as each of them returns from the switch.
  return {};
}

Values with_number(int64_t number) {
  Values values;
  values.number = number;
  return values;
}
Values with_time(uint64_t time) {
  Values values;
  values.time = time;
  return values;
}
Values with_id(const char* id) {
  Values values;
  values.id = id;
  return values;
}

// $$ stands for one literal dollar sign, so "$$Number$$" expands to the plain text "$Number$". A
// width is a minimum and never cuts: 1234 under %01d stays 1234. A missing dollar sign at the very
// end is accepted when there is no width tag.
TEST(UrlTemplate, SubstitutesIdentifiersAndRecordsWhereTheNumberStands) {
  const struct {
    const char* text;
    Call call;
    Values values;
    const char* url;
    // Index of the number's first character in the finished URL, not in the template, counted from
    // 0. It is -1 if no number was put in, and with several numbers the last one counts: "7/007"
    // gives 2 to 4.
    int32_t number_first;
    // Index of the number's last character, itself included, with padding counted: "seg-00007.m4s"
    // gives 4 to 8.
    int32_t number_last;
  } cases[] = {
      {"seg-$Number$.m4s", Call::kMedia, {}, "seg-7.m4s", 4, 4},
      {"seg-$Number%05d$.m4s", Call::kMedia, {}, "seg-00007.m4s", 4, 8},
      {"$RepresentationID$/$Time$.m4s", Call::kMedia, {}, "video/180000.m4s", -1, -1},
      {"$Bandwidth%08d$/init.mp4", Call::kInitialisation, {}, "01500000/init.mp4", -1, -1},
      {"$RepresentationID$_$Bandwidth$.sidx", Call::kIndex, {}, "video_1500000.sidx", -1, -1},
      {"a$$b", Call::kBitstream, {}, "a$b", -1, -1},
      {"$$Number$$", Call::kMedia, {}, "$Number$", -1, -1},
      {"seg-$Number$", Call::kMedia, with_number(12), "seg-12", 4, 5},
      {"seg-$Number", Call::kMedia, {}, "seg-7", 4, 4},
      {"$Time%012d$", Call::kMedia, with_time(5000000000), "005000000000", -1, -1},
      {"$Time$", Call::kMedia, with_time(18446744073709551615u), "18446744073709551615", -1, -1},
      {"plain/segment.m4s", Call::kMedia, {}, "plain/segment.m4s", -1, -1},
      {"$Number%01d$-$Number%00d$", Call::kMedia, with_number(1234), "1234-1234", 5, 8},
      {"$Number$-%20a.m4s?x=50%", Call::kMedia, {}, "7-%20a.m4s?x=50%", 0, 0},
      {"$Number$/$Number%03d$", Call::kMedia, {}, "7/007", 2, 4},
      // Numbers keep 64 bits, with and without a width tag.
      {"$Number$", Call::kMedia, with_number(2147483648), "2147483648", 0, 9},
      {"$Number%012d$", Call::kMedia, with_number(4294967296), "004294967296", 0, 11},
      // A width tag pads a decimal id and leaves any other id as it is.
      {"$RepresentationID%05d$.mp4", Call::kMedia, with_id("42"), "00042.mp4", -1, -1},
      {"$RepresentationID%05d$.mp4", Call::kMedia, with_id("v1"), "v1.mp4", -1, -1},
  };
  for (const auto& c : cases) {
    CSegmentTemplateType_ex object;
    EXPECT_EQ(expand(object, c.text, c.call, c.values), c.url) << c.text;
    EXPECT_EQ(object.number_first_pos, c.number_first) << c.text;
    EXPECT_EQ(object.number_last_pos, c.number_last) << c.text;
  }
}

TEST(UrlTemplate, RefusesMalformedTemplates) {
  // One message covers several causes: an unknown name, an identifier that this kind of URL
  // doesn't take, an empty id, a negative number, and a dollar sign with nothing after it.
  const char* const unknown = "handle_url invalid format type after $\n";
  const struct {
    const char* text;
    Call call;
    Values values;
    const char* error;
  } cases[] = {
      {"$Number$.m4s", Call::kInitialisation, {}, unknown},
      {"$Time$.m4s", Call::kBitstream, {}, unknown},
      {"$Number$.sidx", Call::kIndex, {}, unknown},
      {"$RepresentationID$.m4s", Call::kMedia, with_id(""), unknown},
      {"$Number$", Call::kMedia, with_number(-1), unknown},
      {"seg-$", Call::kMedia, {}, unknown},
      {"$Width$", Call::kMedia, {}, unknown},
      {"$Number%5d$", Call::kMedia, {}, "handle_width can't find width number in handle_width\n"},
      {"$Number%05x$", Call::kMedia, {}, "handle_width can't find d character in handle_width\n"},
      {"$Number%05d", Call::kMedia, {}, "handle_width can't find finally $ in handle_width\n"},
      {"$Number%0a5d$", Call::kMedia, {}, "handle_width, invalid width defined in substr\n"},
      {"$Numbers$", Call::kMedia, {}, "handle_width can't find $ in next\n"},
      {"$Number%050d$", Call::kMedia, {}, "handle_width, width too wide in handle_width\n"},
      {"$Number%000000000000000000000000000000050d$",
       Call::kMedia,
       {},
       "handle_width, width too wide in handle_width\n"},
  };
  for (const auto& c : cases) {
    CSegmentTemplateType_ex object;
    EXPECT_EQ(model_error([&] { expand(object, c.text, c.call, c.values); }), c.error) << c.text;
  }
}

// 49 is the widest tag that passes, and the table above has 50 refused. The expected text is 48
// zeros and the 3, which ties the tag to kMaxTemplateWidth, so a change of that constant needs a
// change here.
TEST(UrlTemplate, TheWidestAllowedTagPadsToItsWidth) {
  CSegmentTemplateType_ex object;
  const std::string url = object.handle_media_url("$Number%049d$", "v", 3, 0, 0);
  EXPECT_EQ(url, std::string(zavdash::kMaxTemplateWidth - 1, '0') + "3");
}

// The 5 lands at index 2, after "ab", and only then does the unknown identifier throw. The
// positions aren't reset, so after a failed call they belong to a URL that was never returned.
TEST(UrlTemplate, AFailedCallKeepsThePositionsOfItsEarlierNumber) {
  CSegmentTemplateType_ex object;
  EXPECT_NE(model_error([&] { object.handle_media_url("ab$Number$-$Nope$", "v", 5, 0, 0); }),
            "(nothing thrown)");
  EXPECT_EQ(object.number_first_pos, 2);
  EXPECT_EQ(object.number_last_pos, 2);
}

TEST(UrlTemplate, AWidthTagIsConsumedFromTheRest) {
  CSegmentTemplateType_ex object;
  // The text starts right after an identifier's name. The call removes everything up to and
  // including the closing dollar sign, so the caller can go on with what is left.
  std::string rest = "%04d$.m4s";
  EXPECT_EQ(object.handle_width(rest, "12"), "0012");
  EXPECT_EQ(rest, ".m4s");
  // Without a width tag only the dollar sign is removed and the value stays as it is.
  rest = "$tail";
  EXPECT_EQ(object.handle_width(rest, "12"), "12");
  EXPECT_EQ(rest, "tail");
}

// When both identifiers occur their order decides: a number before the time still counts as
// addressing by time, a number after it doesn't. An escaped "$$Time$$" is plain text and doesn't
// count.
TEST(UrlTemplate, TimeAddressingNeedsATimeIdentifierWithoutANumber) {
  const struct {
    const char* media;
    bool by_time;
  } cases[] = {
      {"seg-$Time$.m4s", true},      {"$RepresentationID$/$Time$", true},
      {"seg-$Time%08d$.m4s", true},  {"$Time$-$RepresentationID$.m4s", true},
      {"$Number$/$Time$.m4s", true}, {"$Time$-$Number$.m4s", false},
      {"seg-$Number$.m4s", false},   {"$$Time$$.m4s", false},
      {"price$$Times.m4s", false},   {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zavdash::template_addresses_by_time(c.media), c.by_time) << c.media;
  }
}

}  // namespace
