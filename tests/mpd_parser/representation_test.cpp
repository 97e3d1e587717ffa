#include "mpd_parser/representation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "mpd_binding/mpd_document.h"
#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/model_error.h"
#include "support/scratch_root.h"

namespace {

using MPDSchema::CRepresentationType;
using MPDSchema::CRepresentationType_ex;
using zavdash::test::binding_error;
using zavdash::test::model_error;

// A Representation element loaded from MPD text.
class RepresentationElement {
 public:
  RepresentationElement(const std::string& attributes, const std::string& children = "") {
    const std::string path = zavdash::test::scratch_root() + "/representation.xml";
    std::ofstream(path) << "<Representation xmlns=\"urn:mpeg:dash:schema:mpd:2011\" " << attributes
                        << ">" << children << "</Representation>";
    document_ = MPDSchema::CMPDSchema::LoadFromFile(path);
  }

  CRepresentationType view() const {
    return CRepresentationType(document_.GetDocument()->getDocumentElement());
  }

  // The object read from the element, through a view that ends before the object is used.
  CRepresentationType_ex read(int index = 0) const {
    const CRepresentationType element = view();
    CRepresentationType_ex rep;
    rep.representation_init(&element, index);
    return rep;
  }

 private:
  MPDSchema::CMPDSchema document_;
};

TEST(RepresentationElement, ReadsItsAttributesWithTheirFlags) {
  const RepresentationElement element(
      "id=\"v1\" bandwidth=\"2500000\" width=\"1920\" height=\"1080\" "
      "sar=\"16:9\" "
      "mimeType=\"video/mp4\"");
  const CRepresentationType_ex rep = element.read(2);
  EXPECT_EQ(rep.id_ex, "v1");
  EXPECT_EQ(rep.bandwidth_ex, 2500000u);
  EXPECT_EQ(rep.width_ex, 1920u);
  EXPECT_EQ(rep.height_ex, 1080u);
  EXPECT_EQ(rep.sar_ex, "16:9");
  EXPECT_TRUE(rep.id_exists && rep.bandwidth_exists && rep.width_exists && rep.height_exists &&
              rep.sar_exists);
  EXPECT_EQ(rep.mime_type, dash_enum::MIME_TYPE_VIDEO_MP4);
  EXPECT_EQ(rep.content_type_ex, dash_enum::CONTENT_TYPE_VIDEO);
  EXPECT_EQ(rep.rep_index, 2);
  EXPECT_EQ(rep.segment_info, 0u);

  const CRepresentationType_ex bare = RepresentationElement("").read();
  EXPECT_FALSE(bare.id_exists || bare.bandwidth_exists || bare.width_exists || bare.height_exists ||
               bare.sar_exists);
  EXPECT_EQ(bare.content_type_ex, dash_enum::CONTENT_TYPE_UNDETERMINED);
  EXPECT_EQ(bare.seg_info_pos, 0u);
}

TEST(RepresentationElement, KeepsItsElementForTheBuilder) {
  const RepresentationElement element("bandwidth=\"1\"", "<BaseURL>v/</BaseURL>");
  const CRepresentationType_ex rep = element.read();
  const CRepresentationType_ex copy = rep;
  const CRepresentationType& later = copy.representation_ptr;
  EXPECT_EQ(later.GetNode(), element.view().GetNode());
  EXPECT_EQ(later.BaseURL().count(), 1u);
  EXPECT_EQ(copy.representationbase_ptr.GetNode(), element.view().GetNode());
}

TEST(RepresentationElement, OwnSegmentListGivesWholeSecondsAndStartNumber) {
  const struct {
    const char* list;
    bool has_duration;
    uint32_t seconds;
    bool has_start;
    uint32_t start;
  } cases[] = {
      {"duration=\"180000\" timescale=\"90000\"", true, 2, false, 0},
      {"duration=\"100\"", true, 100, false, 0},
      {"duration=\"5\" timescale=\"2\" startNumber=\"40\"", true, 2, true, 40},
      {"startNumber=\"7\"", false, 0, true, 7},
  };
  for (const auto& c : cases) {
    const RepresentationElement element("", std::string("<SegmentList ") + c.list + "/>");
    const CRepresentationType_ex rep = element.read();
    EXPECT_EQ(rep.segment_info, 2u) << c.list;
    EXPECT_EQ(rep.list_real_duration_exists != 0, c.has_duration) << c.list;
    EXPECT_EQ(rep.list_real_duration, c.seconds) << c.list;
    EXPECT_EQ(rep.list_startNumber_exists != 0, c.has_start) << c.list;
    EXPECT_EQ(rep.list_startNumber, c.start) << c.list;
  }
}

TEST(RepresentationElement, TimelineFlagFollowsHowTheTemplateAddressesItsSegments) {
  const std::string timeline = "<SegmentTimeline><S d=\"10\"/></SegmentTimeline>";
  const struct {
    const char* attributes;
    bool with_timeline;
    uint8_t flag;
  } cases[] = {
      {"media=\"seg-$Time$.m4s\"", true, 1},
      {"media=\"seg-$Time$.m4s\" startNumber=\"1\"", true, 1},
      {"media=\"seg-$Number$.m4s\" startNumber=\"1\"", true, 0},
      {"media=\"seg-$Number$.m4s\"", true, 1},
      {"media=\"seg-$Time$.m4s\"", false, 0},
      // A Time identifier with a width, or before another identifier, still names the time.
      {"media=\"seg-$Time%05d$.m4s\" startNumber=\"1\"", true, 1},
      {"media=\"$Time$-$RepresentationID$.m4s\" startNumber=\"1\"", true, 1},
      {"media=\"$Time$-$Number$.m4s\" startNumber=\"1\"", true, 0},
      {"startNumber=\"1\"", true, 0},
  };
  for (const auto& c : cases) {
    const RepresentationElement element("", std::string("<SegmentTemplate ") + c.attributes + ">" +
                                                (c.with_timeline ? timeline : "") +
                                                "</SegmentTemplate>");
    const CRepresentationType_ex rep = element.read();
    EXPECT_EQ(rep.segment_info, 4u) << c.attributes;
    EXPECT_EQ(rep.timeline_flag, c.flag) << c.attributes << " timeline " << c.with_timeline;
  }
}

TEST(RepresentationElement, TakesTheSetPictureSizeOnlyWhereItHasNone) {
  CRepresentationType_ex own = RepresentationElement("width=\"640\"").read();
  own.set_width_and_height(1280, 720, true, true);
  EXPECT_EQ(own.width_ex, 640u);
  EXPECT_EQ(own.height_ex, 720u);
  EXPECT_EQ(own.height_exists, 1u);

  CRepresentationType_ex none = RepresentationElement("").read();
  none.set_width_and_height(1280, 0, true, false);
  EXPECT_EQ(none.width_ex, 1280u);
  EXPECT_EQ(none.height_exists, 0u);
}

TEST(RepresentationElement, RefusesMalformedElements) {
  const struct {
    const char* attributes;
    const char* children;
    const char* error;
  } cases[] = {
      {"", "<SegmentList duration=\"4\" timescale=\"0\"/>", "segment_list.timescale_ex 0\n"},
      {"", "<SegmentList/><SegmentTemplate/>", "get_segment_info_type error segment info1\n"},
      {"", "<SegmentBase/><SegmentTemplate/>", "get_segment_info_type error segment info3\n"},
      {"",
       "<SegmentTemplate duration=\"2\"><SegmentTimeline><S "
       "d=\"1\"/></SegmentTimeline>"
       "</SegmentTemplate>",
       "duration and time line is together\n"},
  };
  for (const auto& c : cases) {
    const RepresentationElement element(c.attributes, c.children);
    EXPECT_EQ(model_error([&] { element.read(); }), c.error) << c.children;
  }
  // A value that the binding cannot read leaves as the binding's error.
  const RepresentationElement malformed("bandwidth=\"fast\"");
  EXPECT_NE(binding_error([&] { malformed.read(); }), "(nothing thrown)");
}

TEST(RepresentationElement, NullViewKeepsTheDefaults) {
  CRepresentationType_ex rep;
  rep.representation_init(nullptr, 3);
  EXPECT_EQ(rep.rep_index, -1);
  EXPECT_TRUE(rep.representation_ptr.IsNull());
  EXPECT_TRUE(rep.representationbase_ptr.IsNull());
}

}  // namespace
