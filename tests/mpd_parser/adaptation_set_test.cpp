/*
 * Reads single AdaptationSet elements into the parser's own set object and checks what was taken,
 * derived, filtered or refused. SetElement writes the attributes and children of a case into a
 * small XML file, loads it through the binding and hands the root element to AdaptationSet_init.
 * The customer profile goes in as context and decides which Representations survive. Most cases
 * compare plain values of the result. Cases that follow nodes back to the document keep their
 * SetElement in a local variable, so that the document is still loaded when the nodes are
 * compared.
 */
#include "mpd_parser/adaptation_set.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "mpd_binding/mpd_document.h"
#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/model_error.h"
#include "support/scratch_root.h"

namespace {

using MPDSchema::CAdaptationSetType;
using MPDSchema::CAdaptationSetType_ex;
using zavdash::test::binding_error;
using zavdash::test::model_error;

// An AdaptationSet element loaded from MPD text.
class SetElement {
 public:
  // The stream is a temporary that closes at the end of its statement, so the text is completely
  // written before the load. The path is fixed, and a later element overwrites the file, which is
  // harmless once the document is loaded. Both namespaces are declared here so that cases can
  // write xlink attributes directly.
  SetElement(const std::string& attributes, const std::string& children = "") {
    const std::string path = zavdash::test::scratch_root() + "/adaptation_set.xml";
    std::ofstream(path) << "<AdaptationSet xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                        << attributes << ">" << children << "</AdaptationSet>";
    document_ = MPDSchema::CMPDSchema::LoadFromFile(path);
  }

  // Makes a fresh view of the root element on each call. Two views of one SetElement are therefore
  // different objects over the same node, which the node comparisons below rely on.
  CAdaptationSetType view() const {
    return CAdaptationSetType(document_.GetDocument()->getDocumentElement());
  }

  // The object read from the element, through a view that ends before the object is used.
  CAdaptationSetType_ex read(uint32_t cust_profile_type = dash_enum::CUST_PROFILE_NONE) const {
    const CAdaptationSetType element = view();
    CAdaptationSetType_ex set;
    set.AdaptationSet_init(&element, MPDSchema::AdaptationSetContext{cust_profile_type});
    return set;
  }

 private:
  MPDSchema::CMPDSchema document_;
};

// The bandwidth is already given here, so a case must not pass it again: a repeated attribute is
// not well-formed XML.
std::string representation(const std::string& attributes, const std::string& children = "") {
  return "<Representation bandwidth=\"1000\" " + attributes + ">" + children + "</Representation>";
}

// The positions among the set's Representation elements of those that were kept.
std::vector<int> kept_positions(const CAdaptationSetType_ex& set) {
  // rep_index is the position before filtering. With four Representations of which the first and
  // third are dropped, the result is 1 and 3, not 0 and 1.
  std::vector<int> positions;
  for (const auto& rep : set.representations) positions.push_back(rep.rep_index);
  return positions;
}

TEST(AdaptationSetElement, ReadsItsAttributesWithTheirFlags) {
  const CAdaptationSetType_ex set =
      SetElement(
          "id=\"3\" group=\"1\" mimeType=\"audio/mp4\" codecs=\"mp4a.40.2\" "
          "selectionPriority=\"2\" audioSamplingRate=\"48000\" "
          "frameRate=\"25\"",
          representation(""))
          .read();
  EXPECT_EQ(set.id_unint, 3u);
  EXPECT_EQ(set.group_unint, 1u);
  EXPECT_EQ(set.mime_str, "audio/mp4");
  EXPECT_EQ(set.codec_str, "mp4a.40.2");
  EXPECT_EQ(set.selectionPriority, 2u);
  EXPECT_EQ(set.audioSampleRate_str, "48000");
  EXPECT_EQ(set.frameRate_str, "25");
  EXPECT_TRUE(set.id_present && set.group_present && set.mime_str_present &&
              set.codec_str_present && set.selectionPriority_present &&
              set.audioSampleRate_str_present && set.frameRate_str_present);
  // The two codes are not attributes of their own: they are derived from the MIME text, as the
  // element has no contentType.
  EXPECT_EQ(set.mime_type, dash_enum::MIME_TYPE_AUDIO_MP4);
  EXPECT_EQ(set.content_type, dash_enum::CONTENT_TYPE_AUDIO);
  // Without an xlink:href the value is -1, which differs from both real answers, 0 and 1.
  EXPECT_EQ(set.xlink_actuate, -1);

  // An element without attributes or children is accepted, and its flags tell absence apart from a
  // value that happens to be zero or empty.
  const CAdaptationSetType_ex bare = SetElement("").read();
  EXPECT_FALSE(bare.id_present || bare.group_present || bare.mime_str_present ||
               bare.codec_str_present || bare.selectionPriority_present || bare.xlink_present);
  EXPECT_TRUE(bare.representations.empty());
  EXPECT_EQ(bare.content_type, dash_enum::CONTENT_TYPE_UNDETERMINED);
}

TEST(AdaptationSetElement, ProfileFilterFollowsTheCustomerProfile) {
  const std::string hbbtv = "urn:hbbtv:dash:profile:isoff-live:2012";
  const std::string iso_live = "urn:mpeg:dash:profile:isoff-live:2011";
  const std::string dvb_2017 = "urn:dvb:dash:profile:dvb-dash:2017";
  // Each case has one Representation, so the size of the result is the answer. For customer
  // profile 1 a lone ISO live profile is dropped, yet the same profile in a list with the HbbTV
  // one is kept, so one match in the list is enough. Profiles 4 and 0 keep what the stricter ones
  // would drop, and a Representation without profiles is kept under profile 1.
  const struct {
    uint32_t cust_profile_type;
    std::string profiles;  // empty: no @profiles
    bool kept;
  } cases[] = {
      {1, "", true},
      {1, iso_live, false},
      {1, iso_live + "," + hbbtv, true},
      {2, dvb_2017, false},
      {2, "urn:dvb:dash:profile:dvb-dash:2014", true},
      {3, "urn:dvb:dash:profile:dvb-dash:isoff-ext-live:2014", true},
      {5, "urn:dvb:dash:profile:dvb-dash:isoff-ext-on-demand:2014", true},
      {5, hbbtv, false},
      {4, dvb_2017, true},
      {0, iso_live, true},
  };
  for (const auto& c : cases) {
    // An empty text leaves the attribute out altogether, which is a different input from an empty
    // profiles attribute.
    const std::string attributes = c.profiles.empty() ? "" : "profiles=\"" + c.profiles + "\"";
    const SetElement element("", representation(attributes));
    EXPECT_EQ(element.read(c.cust_profile_type).representations.size(), c.kept ? 1u : 0u)
        << c.cust_profile_type << " " << attributes;
  }
}

TEST(AdaptationSetElement, CodecAndPropertyFiltersDropOnlyExactMarks) {
  // Positions 0 and 2 carry the exact marks and go. Position 1 differs only in letter case and
  // position 3 only by a suffix, so a comparison that ignored case or matched a prefix would
  // wrongly drop them.
  const SetElement element(
      "", representation("codecs=\"avc1.xxx\"") + representation("codecs=\"avc1.XXX\"") +
              representation("", "<EssentialProperty schemeIdUri=\"urn:hbbtv:undefined\"/>") +
              representation("", "<EssentialProperty schemeIdUri=\"urn:hbbtv:undefined:1\"/>"));
  EXPECT_EQ(kept_positions(element.read()), (std::vector<int>{1, 3}));
}

TEST(AdaptationSetElement, TakesMissingTextsFromTheFirstKeptRepresentations) {
  // Position 0 is dropped for its codec, so its audio/mp4 must not reach the set. Position 1
  // supplies video/mp4 and frame rate 50, which then hides the 25 of position 2. The sampling rate
  // comes from position 2, because position 1 has none.
  const CAdaptationSetType_ex set =
      SetElement("codecs=\"\"", representation("mimeType=\"audio/mp4\" codecs=\"avc1.xxx\"") +
                                    representation("mimeType=\"video/mp4\" frameRate=\"50\"") +
                                    representation("mimeType=\"text/vtt\" frameRate=\"25\" "
                                                   "audioSamplingRate=\"44100\""))
          .read();
  EXPECT_EQ(kept_positions(set), (std::vector<int>{1, 2}));
  EXPECT_EQ(set.mime_str, "video/mp4");
  EXPECT_EQ(set.frameRate_str, "50");
  EXPECT_EQ(set.audioSampleRate_str, "44100");
  // A present but empty text stays given, as one space.
  EXPECT_EQ(set.codec_str, " ");
  EXPECT_EQ(set.codec_str_present, 1u);
}

TEST(AdaptationSetElement, ContentTypeFromTheWordThenMimeThenRepresentations) {
  // The rows follow the order of the sources. The word image gives 4 even beside a video MIME
  // type. Audio with a capital is no known word, so audio/mp4 decides and gives 1. The type
  // text/vtt is unknown as well, so the Representations are asked, and video/mp2t gives 16. With
  // nothing recognised the result is 0.
  const struct {
    const char* attributes;
    const char* rep_attributes;
    uint32_t content_type;
  } cases[] = {
      {"contentType=\"text\"", "", 4},
      {"contentType=\"image\" mimeType=\"video/mp4\"", "", 4},
      {"contentType=\"Audio\" mimeType=\"audio/mp4\"", "", 1},
      {"mimeType=\"text/vtt\"", "mimeType=\"video/mp2t\"", 16},
      {"contentType=\"other\"", "", 0},
  };
  for (const auto& c : cases) {
    // The first Representation has no type, so the search has to go on to the second one to find
    // it.
    const SetElement element(c.attributes, representation("") + representation(c.rep_attributes));
    EXPECT_EQ(element.read().content_type, c.content_type) << c.attributes;
  }
}

TEST(AdaptationSetElement, XlinkActuateIsOnRequestUnlessExactlyOnLoad) {
  // Without an href the actuate word counts for nothing, so the last row gives -1 although it says
  // onLoad. Letter case matters too: onload gives 1.
  const struct {
    const char* attributes;
    int32_t actuate;
  } cases[] = {
      {"xlink:href=\"a.xml\" xlink:actuate=\"onLoad\"", 0},
      {"xlink:href=\"a.xml\" xlink:actuate=\"onRequest\"", 1},
      {"xlink:href=\"a.xml\" xlink:actuate=\"onload\"", 1},
      {"xlink:href=\"a.xml\"", 1},
      {"xlink:actuate=\"onLoad\"", -1},
  };
  for (const auto& c : cases) {
    const CAdaptationSetType_ex set = SetElement(c.attributes).read();
    EXPECT_EQ(set.xlink_actuate, c.actuate) << c.attributes;
    // An actuate of -1 marks the row without href, so the expected flag and address follow from
    // that one column.
    EXPECT_EQ(set.xlink_present, c.actuate == -1 ? 0u : 1u) << c.attributes;
    EXPECT_EQ(set.xlink_href, c.actuate == -1 ? "" : "a.xml") << c.attributes;
  }
}

TEST(AdaptationSetElement, RepresentationsTakeTheSetPictureSize) {
  // A Representation's own size wins, so the first stays 640 wide. The second has none and takes
  // 1280 by 720 from the set.
  const CAdaptationSetType_ex set =
      SetElement("width=\"1280\" height=\"720\"",
                 representation("width=\"640\" height=\"360\"") + representation(""))
          .read();
  ASSERT_EQ(set.representations.size(), 2u);
  EXPECT_EQ(set.representations[0].width_ex, 640u);
  EXPECT_EQ(set.representations[1].width_ex, 1280u);
  EXPECT_EQ(set.representations[1].height_ex, 720u);
}

TEST(AdaptationSetElement, ReadsItsOwnSegmentInformation) {
  const std::string timeline = "<SegmentTimeline><S d=\"10\"/></SegmentTimeline>";
  // Template code 4 is expected in a set without Representations, so the set's own segment
  // information does not depend on them. The timeline flag stays 0 although a timeline exists,
  // because the media text uses numbers and a start number is given.
  const CAdaptationSetType_ex numbered =
      SetElement("", "<SegmentTemplate media=\"$Number$.m4s\" startNumber=\"3\">" + timeline +
                         "</SegmentTemplate>")
          .read();
  EXPECT_EQ(numbered.segment_info, 4u);
  EXPECT_EQ(numbered.segment_template.startNumber_ex, 3u);
  EXPECT_EQ(numbered.timeline_flag, 0u);

  // Only the identifier in the media text changes, and that alone turns the flag to 1 despite the
  // start number.
  const CAdaptationSetType_ex timed =
      SetElement("", "<SegmentTemplate media=\"$Time$.m4s\" startNumber=\"3\">" + timeline +
                         "</SegmentTemplate>")
          .read();
  EXPECT_EQ(timed.timeline_flag, 1u);

  const CAdaptationSetType_ex based =
      SetElement("", "<SegmentBase indexRange=\"0-9\"/>" + representation("")).read();
  EXPECT_EQ(based.segment_info, 1u);
  EXPECT_EQ(based.segment_base.indexRange_ex, "0-9");
}

TEST(AdaptationSetElement, KeepsItsElementForTheBuilder) {
  const SetElement element("lang=\"en\"", representation(""));
  const CAdaptationSetType_ex set = element.read();
  // The list initialiser copies the set into the vector, so the checks below run on a copy and
  // show that the kept views still lead to the element's nodes.
  const std::vector<CAdaptationSetType_ex> stored{set};
  const CAdaptationSetType& later = stored[0].adaptationset_ptr;
  EXPECT_EQ(later.GetNode(), element.view().GetNode());
  EXPECT_EQ(later.lang().value(), "en");
  EXPECT_EQ(stored[0].representationbase_ptr.GetNode(), element.view().GetNode());
  const CAdaptationSetType original = element.view();
  EXPECT_EQ(stored[0].representations[0].representation_ptr.GetNode(),
            original.Representation()[0].GetNode());
}

// The set's own refusals are the model's errors; what the binding cannot read leaves as the
// binding's error, for the parser facade to log by its kind.
TEST(AdaptationSetElement, RefusesMalformedSets) {
  std::string many;
  // The comparison includes the limit itself, so the text holds exactly one Representation more
  // than allowed.
  for (size_t i = 0; i <= zavdash::kMaxRepresentationsPerSet; ++i) many += "<Representation/>";
  // Tells which of the two error types must leave the call. The helper chosen for one type lets
  // the other pass through, so a wrong type fails the test even when its text would match.
  enum class Raiser { kModel, kBinding };
  const struct {
    const char* name;
    std::string children;
    Raiser raiser;
    const char* error;  // null: any refusal
  } cases[] = {
      {"two kinds on the set", "<SegmentBase/><SegmentList/>", Raiser::kModel,
       "get_segment_info_type error segment info2\n"},
      {"a Representation's error",
       representation("", "<SegmentList timescale=\"0\" duration=\"1\"/>"), Raiser::kModel,
       "segment_list.timescale_ex 0\n"},
      {"property without scheme", representation("", "<EssentialProperty value=\"1\"/>"),
       Raiser::kBinding, xmlbind::kAbsentAttributeText},
      {"unreadable width", representation("width=\"wide\""), Raiser::kBinding, nullptr},
      {"too many Representations", many, Raiser::kModel,
       "too many Representations in an AdaptationSet\n"},
  };
  for (const auto& c : cases) {
    const SetElement element("", c.children);
    const auto read = [&] { element.read(); };
    const std::string error = c.raiser == Raiser::kModel ? model_error(read) : binding_error(read);
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error) << c.name;
    } else {
      // The binding's wording is not fixed for this row, so it is enough that something was
      // thrown.
      EXPECT_NE(error, "(nothing thrown)") << c.name;
    }
  }
}

TEST(AdaptationSetElement, NullViewKeepsTheDefaults) {
  CAdaptationSetType_ex set;
  // A null view is accepted even with a filtering profile: the call returns normally and the
  // object stays as constructed, with null views and no Representations.
  set.AdaptationSet_init(nullptr, MPDSchema::AdaptationSetContext{1});
  EXPECT_TRUE(set.adaptationset_ptr.IsNull());
  EXPECT_TRUE(set.representationbase_ptr.IsNull());
  EXPECT_EQ(set.xlink_actuate, -1);
  EXPECT_TRUE(set.representations.empty());
}

}  // namespace
