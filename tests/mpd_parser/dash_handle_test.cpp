/*
 * Checks the small stateless rules that the document model is built from: mapping words and MIME
 * types to numeric codes, reading and joining byte ranges, and deciding which kinds of segment
 * information may occur together. The rules are called directly with plain values, so no XML is
 * needed. Refused input is observed through model_error, which turns the thrown model error into
 * its message. The last test checks that error itself, including the line it prints when it is
 * constructed.
 */
#include "mpd_parser/dash_handle.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "mpd_parser/model_error.h"

namespace {

using dash_static::dash_handle;
using zavdash::test::model_error;

TEST(TypeMaps, ContentTypeIsAnExactWord) {
  // Image and text share code 4. Neither another letter case nor a longer word is accepted, so
  // Video and videos both give 0.
  const struct {
    const char* text;
    uint32_t code;
  } cases[] = {{"audio", 1}, {"video", 2},  {"image", 4}, {"text", 4},
               {"Video", 0}, {"videos", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(dash_handle::get_content_type(c.text), c.code) << c.text;
}

TEST(TypeMaps, MimeTypeIsTheFirstKnownTypeInTheText) {
  // Parameters after the type do not disturb the match, so a text with a codecs part gives the
  // same code as the bare type. An unknown type gives 0, not an error.
  const struct {
    const char* text;
    uint32_t code;
  } cases[] = {{"video/mp4", 1},
               {"audio/mp4; codecs=\"mp4a.40.2\"", 2},
               {"application/mp4; codecs=\"stpp.ttml.im1t\"", 3},
               {"video/mp2t", 4},
               {"application/ttml+xml", 5},
               {"text/vtt", 0},
               {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(dash_handle::get_mime_type(c.text), c.code) << c.text;
}

TEST(TypeMaps, ContentAndContainerFollowFromTheMimeType) {
  const struct {
    dash_enum::dash_mime_type mime;
    uint32_t content;
    uint32_t container;
  } cases[] = {
      {dash_enum::MIME_TYPE_UNDETERMINED, 0, 3}, {dash_enum::MIME_TYPE_VIDEO_MP4, 2, 1},
      {dash_enum::MIME_TYPE_AUDIO_MP4, 1, 1},    {dash_enum::MIME_TYPE_APPLICATION_MP4, 4, 1},
      {dash_enum::MIME_TYPE_VIDEO_MP2T, 16, 2},  {dash_enum::MIME_TYPE_TTML, 4, 1}};
  for (const auto& c : cases) {
    // The result of the first mapping is the input of the second. An undetermined MIME type gives
    // content 0 and then container 3, while MPEG-2 TS gives 16 and then 2.
    const dash_enum::dash_content_type content = dash_handle::get_content_type_by_mime(c.mime);
    EXPECT_EQ(content, c.content) << c.mime;
    EXPECT_EQ(dash_handle::get_container_by_content_type(content), c.container) << c.mime;
  }
}

TEST(ByteRange, ReadsFirstAndLastOverTheWholeUnsignedRange) {
  // A number without a dash counts as the last position, so 500 gives 0 and 500. A missing or
  // unreadable number gives 0. Leading space, a plus sign and trailing letters are tolerated.
  const struct {
    const char* text;
    uint32_t first;
    uint32_t last;
  } cases[] = {{"820-1023", 820, 1023},
               {"100-", 100, 0},
               {"-100", 0, 0},
               {"500", 0, 500},
               {"", 0, 0},
               {" 12-+34xyz", 12, 34},
               {"a-b", 0, 0},
               {"3000000000-4000000000", 3000000000u, 4000000000u},
               {"0-4294967295", 0, 4294967295u}};
  for (const auto& c : cases) {
    // Starting from 99 shows that the call writes the second position even when the answer is 0.
    unsigned int last = 99;
    EXPECT_EQ(dash_handle::handle_byte_range(c.text, last), c.first) << c.text;
    EXPECT_EQ(last, c.last) << c.text;
  }
}

TEST(ByteRange, RefusesPositionsThatDoNotFitInThirtyTwoBits) {
  // 4294967296 is 2 to the power of 32, one more than the largest position accepted above. In the
  // last text the second dash makes the position negative, which is refused as well.
  for (const char* text :
       {"4294967296-4294967297", "0-4294967296", "99999999999999999999999", "5--3"}) {
    unsigned int last = 0;
    EXPECT_EQ(model_error([&] { dash_handle::handle_byte_range(text, last); }),
              "handle_byte_range byte position out of range\n")
        << text;
  }
}

TEST(ByteRange, InitialisationAndIndexJoinIntoOneRequest) {
  // The joined range runs from the smaller start to the larger end and includes a gap between the
  // two: 0-99 with 500-599 gives 0-599. The order of the two in the file does not matter. If
  // either text is empty, the result is 0-0.
  const struct {
    const char* init;
    const char* index;
    const char* joined;
  } cases[] = {{"0-99", "100-199", "0-199"},
               {"0-99", "500-599", "0-599"},
               {"500-599", "0-99", "0-599"},
               {"500-599", "100-199", "100-599"},
               {"500-599", "199", "0-599"},
               {"99", "100-199", "99-199"},
               {"0-99", "", "0-0"},
               {"", "100-199", "0-0"},
               {"0-99", "199", "0-199"},
               // Left as written, for the reader of the range to refuse.
               {"0-99", "100-4294967296", "0-4294967296"}};
  for (const auto& c : cases) {
    EXPECT_EQ(dash_handle::handle_init_range(c.init, c.index), c.joined)
        << c.init << " + " << c.index;
  }
}

TEST(SegmentInfo, OneKindGivesItsCodeAndTwoKindsAreRefused) {
  EXPECT_EQ(dash_handle::get_segment_info_type(false, false, false), 0u);
  EXPECT_EQ(dash_handle::get_segment_info_type(true, false, false), 1u);
  EXPECT_EQ(dash_handle::get_segment_info_type(false, true, false), 2u);
  EXPECT_EQ(dash_handle::get_segment_info_type(false, false, true), 4u);
  // A list beside a template is reported first, with or without a base, which is why the first two
  // rows share an error. The other two pairs have their own numbers.
  const struct {
    bool base, list, tmpl;
    const char* error;
  } refused[] = {{false, true, true, "get_segment_info_type error segment info1\n"},
                 {true, true, true, "get_segment_info_type error segment info1\n"},
                 {true, true, false, "get_segment_info_type error segment info2\n"},
                 {true, false, true, "get_segment_info_type error segment info3\n"}};
  for (const auto& c : refused) {
    EXPECT_EQ(model_error([&] { dash_handle::get_segment_info_type(c.base, c.list, c.tmpl); }),
              c.error);
  }
}

TEST(SegmentInfo, AListWithATemplateOnAnyTwoLevelsIsRefused) {
  const char* const refused = "segment_info_valid  exist segment template and segment list\n";
  // Code 2 is a list and 4 a template. The rows put the conflicting pair on different levels, so
  // comparing neighbours alone would miss one.
  for (const auto& levels : {std::array<int, 3>{2, 0, 4}, {4, 2, 0}, {0, 4, 2}, {2, 4, 4}}) {
    EXPECT_EQ(
        model_error([&] { dash_handle::segment_info_valid(levels[0], levels[1], levels[2]); }),
        refused);
  }
  // One kind repeated on several levels is accepted, and so is a base, code 1, together with
  // either of the others.
  for (const auto& levels :
       {std::array<int, 3>{2, 2, 0}, {4, 4, 4}, {1, 2, 0}, {1, 4, 1}, {0, 0, 0}}) {
    EXPECT_TRUE(dash_handle::segment_info_valid(levels[0], levels[1], levels[2]));
  }
}

TEST(ModelError, CarriesItsMessageAndTheFixedPrefix) {
  // Capturing must begin before the error is constructed, because the constructor itself prints
  // the line. The message keeps its own line break and the printing adds another, hence two at the
  // end.
  testing::internal::CaptureStdout();
  const MPDSchema::all_exceptions error("empty static mpd\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "All_exceptions : all_exceptions: Error: empty static mpd\n\n");
  EXPECT_EQ(error.message, "empty static mpd\n");
  EXPECT_EQ(error.prefix, "all_exceptions: Error:");
}

}  // namespace
