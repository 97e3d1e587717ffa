#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "mpd_binding/mpd_document.h"
#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/dash_handle.h"
#include "mpd_parser/model_error.h"
#include "mpd_parser/parse_budget.h"
#include "mpd_parser/segment_base.h"
#include "mpd_parser/segment_list.h"
#include "mpd_parser/segment_template.h"
#include "mpd_parser/segment_timeline.h"
#include "support/scratch_root.h"

namespace {

using MPDSchema::CSegmentBaseType_ex;
using MPDSchema::CSegmentListType_ex;
using MPDSchema::CSegmentTemplateType_ex;
using zavdash::test::model_error;

// One element loaded from MPD text; its view stays valid while the snippet lives.
class Snippet {
 public:
  explicit Snippet(const std::string& element) {
    const std::string path = zavdash::test::scratch_root() + "/snippet.xml";
    std::ofstream(path) << element;
    document_ = MPDSchema::CMPDSchema::LoadFromFile(path);
  }

  template <typename View>
  View view() const {
    return View(document_.GetDocument()->getDocumentElement());
  }

 private:
  MPDSchema::CMPDSchema document_;
};

// The element with the MPD namespaces declared.
std::string element(const std::string& name, const std::string& attributes,
                    const std::string& children = "") {
  return "<" + name +
         " xmlns=\"urn:mpeg:dash:schema:mpd:2011\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " +
         attributes + ">" + children + "</" + name + ">";
}

CSegmentTemplateType_ex read_template(const Snippet& snippet) {
  const auto view = snippet.view<MPDSchema::CSegmentTemplateType>();
  CSegmentTemplateType_ex object;
  object.set_segmenttemplate_ptr(&view);
  return object;
}

CSegmentListType_ex read_list(const Snippet& snippet) {
  const auto view = snippet.view<MPDSchema::CSegmentListType>();
  CSegmentListType_ex object;
  object.set_segmentlist_ptr(&view);
  return object;
}

TEST(SegmentBaseElement, ReadsItsAttributesAndChildren) {
  const Snippet snippet(element(
      "SegmentBase",
      "timescale=\"90000\" presentationTimeOffset=\"8589934592\" timeShiftBufferDepth=\"PT1M30S\" "
      "indexRange=\"820-1023\" indexRangeExact=\"false\"",
      "<Initialization range=\"0-819\"/><RepresentationIndex sourceURL=\"index.sidx\" "
      "range=\"1024-2047\"/>"));
  const auto view = snippet.view<MPDSchema::CSegmentBaseType>();
  CSegmentBaseType_ex base;
  base.segmentbase_init(&view);
  EXPECT_EQ(base.init_url_source, 1u);
  EXPECT_EQ(base.timescale_ex, 90000u);
  EXPECT_EQ(base.presentationTimeOffset_ex, 8589934592u);
  EXPECT_DOUBLE_EQ(base.timeShiftBufferDepth_ex, 90.0);
  EXPECT_EQ(base.indexRange_ex, "820-1023");
  EXPECT_TRUE(base.timescale_exists && base.presentationTimeOffset_exists &&
              base.timeShiftBufferDepth_exists && base.indexRange_exists);
  EXPECT_EQ(base.indexRangeExact_exists, 1);
  EXPECT_FALSE(base.indexRangeExact_ex);
  // An Initialization with a range only.
  EXPECT_EQ(base.Initialisation_exists, 1);
  EXPECT_EQ(base.Initialisation_url_exists, 0);
  EXPECT_EQ(base.Initialisation_ex, "");
  EXPECT_EQ(base.Initialisation_byteRange_exists, 1);
  EXPECT_EQ(base.Initialisation_byteRange_ex, "0-819");
  EXPECT_EQ(base.RepresentationIndex_exists, 1);
  EXPECT_EQ(base.RepresentationIndex_url_exists, 1);
  EXPECT_EQ(base.RepresentationIndex_ex, "index.sidx");
  EXPECT_EQ(base.RepresentationIndex_byteRange_ex, "1024-2047");
}

TEST(SegmentBaseElement, AbsentValuesKeepTheirDefaults) {
  CSegmentBaseType_ex base;
  base.segmentbase_init(nullptr);
  const Snippet snippet(element("SegmentBase", "timescale=\"0\""));
  const auto view = snippet.view<MPDSchema::CSegmentBaseType>();
  base.segmentbase_init(&view);
  EXPECT_EQ(base.timescale_ex, 0u);  // kept as written; refused where it matters
  EXPECT_EQ(base.timescale_exists, 1);
  EXPECT_EQ(base.init_url_source, 0u);
  EXPECT_EQ(base.Initialisation_exists + base.RepresentationIndex_exists +
                base.presentationTimeOffset_exists + base.indexRange_exists +
                base.indexRangeExact_exists + base.timeShiftBufferDepth_exists,
            0);
}

TEST(SegmentTemplateElement, WithoutAttributesKeepsTheDefaults) {
  const Snippet snippet(element("SegmentTemplate", ""));
  const CSegmentTemplateType_ex object = read_template(snippet);
  EXPECT_EQ(object.timescale_ex, 1u);
  EXPECT_EQ(object.startNumber_ex, 1u);
  EXPECT_EQ(object.duration_ex, 0u);
  EXPECT_EQ(object.timescale_exists + object.startNumber_exists + object.duration_exists +
                object.segmenttimeline_exists + object.media_exists + object.index_exists +
                object.initialisation_exists + object.bistreamswitch_exists +
                object.BitstreamSwitching_exists,
            0);
  EXPECT_EQ(object.number_first_pos, -1);
  EXPECT_EQ(object.number_last_pos, -1);
}

TEST(SegmentTemplateElement, ReadsTemplatesNumbersAndBitstreamSwitching) {
  const Snippet snippet(element("SegmentTemplate",
                                "timescale=\"48000\" duration=\"96000\" startNumber=\"4000000000\" "
                                "media=\"$RepresentationID$/$Number$.m4s\" index=\"idx.sidx\" "
                                "initialization=\"$RepresentationID$/init.mp4\" "
                                "bitstreamSwitching=\"bs.mp4\"",
                                "<BitstreamSwitching range=\"0-99\"/>"));
  const CSegmentTemplateType_ex object = read_template(snippet);
  EXPECT_EQ(object.timescale_ex, 48000u);
  EXPECT_EQ(object.duration_ex, 96000u);
  EXPECT_EQ(object.duration_exists, 1);
  EXPECT_EQ(object.startNumber_ex, 4000000000u);
  EXPECT_EQ(object.startNumber_exists, 1);
  EXPECT_EQ(object.media_ex, "$RepresentationID$/$Number$.m4s");
  EXPECT_EQ(object.index_ex, "idx.sidx");
  EXPECT_EQ(object.initialisation_ex, "$RepresentationID$/init.mp4");
  EXPECT_EQ(object.bistreamswitch_ex, "bs.mp4");
  EXPECT_TRUE(object.media_exists && object.index_exists && object.initialisation_exists &&
              object.bistreamswitch_exists);
  // A BitstreamSwitching child with a range only.
  EXPECT_EQ(object.BitstreamSwitching_exists, 1);
  EXPECT_EQ(object.BitstreamSwitching_byteRange_exists, 1);
  EXPECT_EQ(object.BitstreamSwitching_byteRange_ex, "0-99");
  EXPECT_EQ(object.BitstreamSwitching_ex, "");
}

const char kTimeline[] =
    "<SegmentTimeline><S t=\"6000000000\" d=\"2\" r=\"2\"/><S d=\"3\"/></SegmentTimeline>";

TEST(SegmentTemplateElement, ExpandsItsTimeline) {
  const Snippet snippet(element("SegmentTemplate", "media=\"$Time$.m4s\"", kTimeline));
  const CSegmentTemplateType_ex object = read_template(snippet);
  EXPECT_EQ(object.segmenttimeline_exists, 1);
  EXPECT_EQ(object.duration_exists, 0);
  ASSERT_EQ(object.get_segment_timeline().s_list.size(), 2u);
  EXPECT_EQ(object.get_segment_timeline().s_list[0].start_times,
            (std::vector<uint64_t>{6000000000, 6000000002, 6000000004}));
  EXPECT_EQ(object.get_segment_timeline().s_list[1].start_times,
            (std::vector<uint64_t>{6000000006}));
  EXPECT_EQ(object.get_segment_timeline().s_list[1].t_exists, 0);
}

TEST(SegmentTemplateElement, TheViewConstructorExpandsTheTimelineWithoutMarkingIt) {
  const Snippet snippet(element("SegmentTemplate", "", kTimeline));
  const auto view = snippet.view<MPDSchema::CSegmentTemplateType>();
  const CSegmentTemplateType_ex object(&view);
  EXPECT_EQ(object.segmenttemplate_ptr, &view);
  EXPECT_EQ(object.segmentbase_ptr, &view);
  EXPECT_EQ(object.segmenttimeline_exists, 0);
  EXPECT_EQ(object.get_segment_timeline().s_list.size(), 2u);
}

TEST(SegmentTimelineElement, RefusesTimelinesThatCannotBeUsed) {
  const struct {
    const char* name;
    std::string xml;
    const char* error;
  } cases[] = {
      {"template with duration and timeline",
       element("SegmentTemplate", "duration=\"2\"", kTimeline),
       "duration and time line is together\n"},
      {"list with duration and timeline", element("SegmentList", "duration=\"2\"", kTimeline),
       "duration and time line is together\n"},
      {"list with timeline", element("SegmentList", "", kTimeline),
       "segment list has timeline error\n"},
      {"S without d",
       element("SegmentTemplate", "",
               "<SegmentTimeline><S t=\"0\" d=\"2\"/><S t=\"2\"/></SegmentTimeline>"),
       "set_s_t_value error, d value begin\n"},
      {"repeat beyond the allowance",
       element("SegmentTemplate", "",
               "<SegmentTimeline><S t=\"0\" d=\"2\" r=\"9223372036854775807\"/></SegmentTimeline>"),
       "SegmentTimeline start time budget exhausted\n"},
  };
  for (const auto& c : cases) {
    const Snippet snippet(c.xml);
    const bool is_list = c.xml.rfind("<SegmentList", 0) == 0;
    if (is_list) {
      const auto view = snippet.view<MPDSchema::CSegmentListType>();
      CSegmentListType_ex object;
      EXPECT_EQ(model_error([&] { object.set_segmentlist_ptr(&view); }), c.error) << c.name;
    } else {
      const auto view = snippet.view<MPDSchema::CSegmentTemplateType>();
      CSegmentTemplateType_ex object;
      EXPECT_EQ(model_error([&] { object.set_segmenttemplate_ptr(&view); }), c.error) << c.name;
    }
  }
}

TEST(SegmentTimelineElement, AFailedTimelineIsNotMarkedPresent) {
  const Snippet snippet(
      element("SegmentTemplate", "",
              "<SegmentTimeline><S t=\"0\" d=\"2\"/><S t=\"2\"/></SegmentTimeline>"));
  const auto view = snippet.view<MPDSchema::CSegmentTemplateType>();
  CSegmentTemplateType_ex object;
  EXPECT_NE(model_error([&] { object.set_segmenttemplate_ptr(&view); }), "(nothing thrown)");
  EXPECT_EQ(object.segmenttimeline_exists, 0);
  ASSERT_EQ(object.get_segment_timeline().s_list.size(), 2u);
  EXPECT_EQ(object.get_segment_timeline().s_list[0].start_times, (std::vector<uint64_t>{0}));
}

TEST(SegmentTimelineElement, OneParseSharesOneAllowance) {
  zavdash::ParseBudget budget(5);
  const zavdash::ParseBudgetScope scope(budget);
  const Snippet snippet(element("SegmentTemplate", "", kTimeline));
  EXPECT_EQ(read_template(snippet).get_segment_timeline().s_list.size(), 2u);
  EXPECT_EQ(budget.remaining_start_times(), 1u);
  EXPECT_EQ(model_error([&] { read_template(snippet); }),
            "SegmentTimeline start time budget exhausted\n");
}

TEST(SegmentTimelineElement, ASecondReadingReplacesTheEntries) {
  const Snippet snippet(
      element("SegmentTimeline", "", "<S t=\"10\" d=\"2\" r=\"1\"/><S d=\"3\"/>"));
  const auto view = snippet.view<MPDSchema::CSegmentTimelineType>();
  MPDSchema::CSegmentTimelineType_ex timeline;
  timeline.segmenttimeline_init(&view);
  timeline.segmenttimeline_init(&view);
  ASSERT_EQ(timeline.s_list.size(), 2u);
  EXPECT_EQ(timeline.s_list[0].start_times, (std::vector<uint64_t>{10, 12}));
  EXPECT_EQ(timeline.s_list[1].start_times, (std::vector<uint64_t>{14}));
}

// Each S gives at least one start time, so a timeline of more S elements than start times remain
// is refused before room is made for its entries.
TEST(SegmentTimelineElement, MoreEntriesThanTheAllowanceLeavesAreNotRead) {
  zavdash::ParseBudget budget(2);
  const zavdash::ParseBudgetScope scope(budget);
  const Snippet snippet(
      element("SegmentTimeline", "", "<S t=\"0\" d=\"2\"/><S d=\"2\"/><S d=\"2\"/>"));
  const auto view = snippet.view<MPDSchema::CSegmentTimelineType>();
  MPDSchema::CSegmentTimelineType_ex timeline;
  EXPECT_EQ(model_error([&] { timeline.segmenttimeline_init(&view); }),
            "SegmentTimeline start time budget exhausted\n");
  EXPECT_TRUE(timeline.s_list.empty());
  EXPECT_EQ(budget.remaining_start_times(), 2u);
}

TEST(SegmentListElement, XlinkActuateDefaultsToOnRequest) {
  const struct {
    const char* attributes;
    int32_t actuate;
    uint8_t present;
  } cases[] = {
      {"xlink:href=\"list.xml\" xlink:actuate=\"onLoad\"", 0, 1},
      {"xlink:href=\"list.xml\" xlink:actuate=\"onRequest\"", 1, 1},
      {"xlink:href=\"list.xml\" xlink:actuate=\"ONLOAD\"", 1, 1},
      {"xlink:href=\"list.xml\"", 1, 1},
      {"xlink:actuate=\"onLoad\"", -1, 0},
      {"", -1, 0},
  };
  for (const auto& c : cases) {
    const Snippet snippet(element("SegmentList", c.attributes));
    const CSegmentListType_ex object = read_list(snippet);
    EXPECT_EQ(object.xlink_actuate, c.actuate) << c.attributes;
    EXPECT_EQ(object.xlink_present, c.present) << c.attributes;
    EXPECT_EQ(object.xlink_href, c.present ? "list.xml" : "") << c.attributes;
  }
}

TEST(SegmentListElement, ReadsTheSharedAndBaseParts) {
  const Snippet snippet(element("SegmentList", "timescale=\"10\" duration=\"40\" startNumber=\"3\"",
                                "<Initialization sourceURL=\"init.mp4\"/>"
                                "<SegmentURL media=\"a.m4s\"/>"));
  const CSegmentListType_ex object = read_list(snippet);
  EXPECT_EQ(object.timescale_ex, 10u);
  EXPECT_EQ(object.duration_ex, 40u);
  EXPECT_EQ(object.startNumber_ex, 3u);
  EXPECT_EQ(object.Initialisation_ex, "init.mp4");
  EXPECT_EQ(object.Initialisation_url_exists, 1);
  EXPECT_EQ(object.segmenttimeline_exists, 0);
}

// A copy owns its values and shares the timeline, which reading another element into the original
// replaces rather than changes.
TEST(SegmentInformationCopy, ACopySharesOnlyTheTimeline) {
  const Snippet snippet(element("SegmentTemplate", "media=\"$Time$.m4s\" timescale=\"5\"",
                                kTimeline + std::string("<Initialization sourceURL=\"i.mp4\"/>")));
  CSegmentTemplateType_ex original = read_template(snippet);
  const CSegmentTemplateType_ex copy = original;
  EXPECT_EQ(copy.segment_timeline, original.segment_timeline);

  const Snippet other(element("SegmentTemplate", "media=\"other.m4s\"",
                              "<SegmentTimeline><S t=\"0\" d=\"1\"/></SegmentTimeline>"));
  const auto other_view = other.view<MPDSchema::CSegmentTemplateType>();
  original.set_segmenttemplate_ptr(&other_view);
  original.Initialisation_ex = "changed";
  EXPECT_EQ(original.get_segment_timeline().s_list.size(), 1u);
  EXPECT_EQ(copy.media_ex, "$Time$.m4s");
  EXPECT_EQ(copy.Initialisation_ex, "i.mp4");
  EXPECT_EQ(copy.timescale_ex, 5u);
  ASSERT_EQ(copy.get_segment_timeline().s_list.size(), 2u);
  EXPECT_EQ(copy.get_segment_timeline().s_list[0].start_times.size(), 3u);
}

TEST(SegmentInformationElement, StartNumberOfAView) {
  const Snippet with(element("SegmentTemplate", "startNumber=\"77\""));
  const Snippet without(element("SegmentTemplate", ""));
  auto numbered = with.view<MPDSchema::CMultipleSegmentBaseType>();
  auto plain = without.view<MPDSchema::CMultipleSegmentBaseType>();
  EXPECT_EQ(dash_static::dash_handle::get_startnumber_by_ptr(&numbered), 77u);
  EXPECT_EQ(dash_static::dash_handle::get_startnumber_by_ptr(&plain), 1u);
  EXPECT_EQ(dash_static::dash_handle::get_startnumber_by_ptr(nullptr), 1u);
}

TEST(SegmentBaseElement, MergeWritesMissingOrAllAttributesIntoTheElement) {
  const Snippet own(element("SegmentBase", "timescale=\"10\" indexRangeExact=\"true\""));
  const Snippet other(element("SegmentBase",
                              "timescale=\"20\" presentationTimeOffset=\"5\" indexRange=\"1-2\" "
                              "indexRangeExact=\"false\""));
  const auto own_view = own.view<MPDSchema::CSegmentBaseType>();
  const auto other_view = other.view<MPDSchema::CSegmentBaseType>();
  CSegmentBaseType_ex base;
  base.segmentbase_init(&own_view);
  base.merge_segmentbase_info(&other_view, true);
  EXPECT_EQ(own_view.timescale().value(), 10u);
  EXPECT_EQ(own_view.presentationTimeOffset().value(), 5u);
  EXPECT_EQ(own_view.indexRange().value(), "1-2");
  EXPECT_TRUE(own_view.indexRangeExact().value());
  base.merge_segmentbase_info(&other_view, false);
  EXPECT_EQ(own_view.timescale().value(), 20u);
  EXPECT_FALSE(own_view.indexRangeExact().value());
  // The fields keep what was read; only the element changes.
  EXPECT_EQ(base.timescale_ex, 10u);
}

TEST(SegmentBaseElement, InitialisationUrlFromTheElementOrTheTemplate) {
  const Snippet snippet(element("SegmentTemplate", "initialization=\"$Bandwidth$/init.mp4\"",
                                "<Initialization sourceURL=\"base.mp4\" range=\"0-9\"/>"));
  const auto view = snippet.view<MPDSchema::CSegmentTemplateType>();
  CSegmentTemplateType_ex object(&view);
  EXPECT_EQ(object.get_segmentbase_url(), "");
  object.segmentbase_url_init();
  EXPECT_EQ(object.get_segmentbase_url(), "base.mp4");
  EXPECT_EQ(object.get_segmentbase_range(), "0-9");
  object.segmenttemplate_url_init();
  EXPECT_EQ(object.get_init_url_string(), "$Bandwidth$/init.mp4");
}

}  // namespace
