// Reading an MPD through the views: children by kind and position, attributes of each type in
// both reading forms, trimming, and text beyond ASCII whatever the locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include "mpd_binding/binding_fixture.h"
#include "mpd_binding/errors.h"
#include "mpd_binding/mpd_document.h"
#include "mpd_binding/tree_operations.h"

namespace zavdash::test {
namespace {

using namespace MPDSchema;

// The tests find children by position, so inserting a Period, a set or an S shifts the indices
// they use. Some gaps are needed as well: the second S has no t, the second set no lang, and the
// second Representation only an id and a bandwidth. The largest 32-bit and 64-bit values are there
// to show that nothing is lost on the way through the parser.
const std::string kMpd = std::string(kMpdOpen) + R"(
  <BaseURL dvb:priority=" 2 " dvb:weight="10" serviceLocation="a">  http://cdn.example/a/  </BaseURL>
  <Location>http://origin.example/live.mpd</Location>
  <Period id="p0" start="PT0S" duration="PT1H30M" xlink:href="remote.xml" xlink:actuate="onLoad">
    <!-- a comment between children -->
    <AdaptationSet id="7" lang="fr" mimeType="video/mp4" bitstreamSwitching="true">
      <Role schemeIdUri="urn:mpeg:dash:role:2011" value="main"/>
      <SegmentTemplate timescale="90000" media="v_$Time$.mp4" presentationTimeOffset="18446744073709551615">
        <SegmentTimeline>
          <S t="0" d="180000" r="2"/>
          <S d="90000" r="-1"/>
          <S t="900000" d="180000"/>
        </SegmentTimeline>
      </SegmentTemplate>
      <Representation id="v1" bandwidth="500000" width="640" maxPlayoutRate="1.5"/>
      <Representation id="v2" bandwidth="4294967295"/>
    </AdaptationSet>
    <AdaptationSet id="8"><Label>Fran&#231;ais &#8211; &#x1F600;</Label></AdaptationSet>
  </Period>
  <Period id="p1"/>
  <dvb:ciAncillaryData>aGVsbG8=</dvb:ciAncillaryData>
</MPD>)";

// The test framework builds a new fixture for each test, so a test may edit its tree without the
// others seeing it.
class Walk : public ::testing::Test {
 protected:
  CMPDSchema document_ = load_text(kMpd);
  // A view into document_, so it has to be declared after it: members are built in this order and
  // destroyed in reverse, which keeps the tree alive for as long as the view.
  CMPDtype mpd_ = document_.MPD().first();
};

TEST_F(Walk, ChildrenByKindAndPosition) {
  ASSERT_EQ(document_.CountElement(element::MPD), 1u);
  // Compares node addresses: the typed view and the lookup by position must reach the very same
  // DOM node, not an equal one.
  EXPECT_EQ(mpd_.GetNode(), document_.GetElementNth(element::MPD, 0));
  EXPECT_EQ(mpd_.Period().count(), 2u);
  EXPECT_EQ(mpd_.CountElement(element::AdaptationSet), 0u);  // only direct children count
  const CPeriodType period = mpd_.Period()[0];
  EXPECT_EQ(period.AdaptationSet().count(), 2u);
  // There are two sets, so 2 is the first index past the end. The lookup by position answers with
  // null there, while the typed index on the next line raises.
  EXPECT_EQ(period.GetElementNth(element::AdaptationSet, 2), nullptr);
  EXPECT_THROW(period.AdaptationSet()[2], xmlbind::InvalidOperationException);
  EXPECT_FALSE(period.Preselection().exists());
  EXPECT_EQ(mpd_.Period()[1].id().value(), "p1");

  std::vector<std::string> ids;
  // Runs the range form over the typed children and collects their lang values. The second set has
  // no lang and so contributes an empty string instead of raising.
  for (const CAdaptationSetType set : period.AdaptationSet())
    ids.push_back(set.lang().value_or_empty());
  EXPECT_EQ(ids, (std::vector<std::string>{"fr", ""}));
}

TEST_F(Walk, AttributesOfEachType) {
  const CPeriodType period = mpd_.Period()[0];
  const CAdaptationSetType set = period.AdaptationSet()[0];
  const CSegmentTemplateType segment_template = set.SegmentTemplate()[0];
  const CSegmentTimelineType timeline = segment_template.SegmentTimeline()[0];
  const CRepresentationType first = set.Representation()[0];

  // The conversion operator and value() are the two reading forms; this test uses both.
  EXPECT_EQ(std::string(period.xlink_href()), "remote.xml");
  EXPECT_EQ(period.xlink_actuate().value(), "onLoad");
  // PT1H30M is 5400 seconds, at 10,000,000 ticks each.
  EXPECT_EQ(period.duration().value().DayTime().Ticks(), 5400 * 10'000'000LL);
  EXPECT_EQ(std::uint32_t(set.id()), 7u);
  EXPECT_TRUE(set.bitstreamSwitching().value());
  EXPECT_EQ(segment_template.timescale().value(), 90000u);
  // This value has no exact double, so it comes out right only if it stays an integer the whole
  // way.
  EXPECT_EQ(segment_template.presentationTimeOffset().value(), UINT64_MAX);
  EXPECT_EQ(set.Representation()[1].bandwidth().value(), UINT32_MAX);
  EXPECT_EQ(first.maxPlayoutRate().value(), 1.5);
  // r is signed, unlike t and d, and -1 must arrive as written.
  EXPECT_EQ(timeline.S()[1].r().value(), -1);
  EXPECT_EQ(timeline.S()[2].t().value(), 900000u);
  EXPECT_EQ(set.Role()[0].schemeIdUri().value(), "urn:mpeg:dash:role:2011");
  // The element holds base64 text, and bytes() returns it decoded.
  EXPECT_EQ(dvb::CciAncillaryDataType(mpd_.ciAncillaryData()[0]).bytes(), "hello");
}

TEST_F(Walk, AbsentAttributesRaiseOrReadEmpty) {
  const CRepresentationType second = mpd_.Period()[0].AdaptationSet()[0].Representation()[1];
  const CSType s =
      mpd_.Period()[0].AdaptationSet()[0].SegmentTemplate()[0].SegmentTimeline()[0].S()[1];
  EXPECT_FALSE(second.width().exists());
  EXPECT_FALSE(s.t().exists());
  // Written out by hand because EXPECT_THROW cannot look at the message. FAIL covers the case
  // where the conversion returns normally.
  try {
    static_cast<void>(std::uint32_t(second.width()));
    FAIL() << "no exception";
  } catch (const xmlbind::InvalidOperationException& error) {
    EXPECT_STREQ(error.what(), "Cannot read value of non-existent attribute.");
  }
  EXPECT_THROW(s.t().value(), xmlbind::InvalidOperationException);
  EXPECT_THROW(second.mimeType().value(), xmlbind::InvalidOperationException);
  // For an absent attribute value_or_empty() gives the zero of its type: 0, an empty string or
  // false. A caller who must tell that from a written 0 has to ask exists() first.
  EXPECT_EQ(second.width().value_or_empty(), 0u);
  EXPECT_EQ(second.mimeType().value_or_empty(), "");
  EXPECT_FALSE(second.codingDependency().value_or_empty());
  // One layer down, a missing attribute is not an error: the lookup returns a handle that IsValid
  // rejects.
  EXPECT_FALSE(XercesTreeOperations::IsValid(
      XercesTreeOperations::FindAttribute(second.GetNode(), attribute::width)));
}

TEST_F(Walk, WhiteSpaceAroundNumbersAndUrisIsTrimmed) {
  const CBaseURLType base = mpd_.BaseURL()[0];
  EXPECT_EQ(base.text(), "http://cdn.example/a/");
  EXPECT_EQ(base.dvb_priority().value(), 2u);
  EXPECT_EQ(base.dvb_weight().value(), 10u);
  EXPECT_EQ(base.serviceLocation().value(), "a");
  EXPECT_EQ(xs::CanyURIType(mpd_.Location()[0]).text(), "http://origin.example/live.mpd");
}

TEST(SegmentTemplates, AreTrimmedLikeOtherUris) {
  // The tab and newline around idx.sidx are already spaces when they reach the view, since XML
  // parsers normalize them in attribute values; the trimming removes what is left. Note that
  // bitstreamSwitching is a string on this element, while on an AdaptationSet it reads as a
  // boolean.
  const CMPDSchema document = load_text(std::string(kMpdOpen) +
                                        "<Period><SegmentTemplate media=\" $Number$.m4s \" "
                                        "index=\"\tidx.sidx\n\" initialization=\" init.mp4\" "
                                        "bitstreamSwitching=\"bs.mp4 \"/></Period></MPD>");
  const CSegmentTemplateType segment_template =
      document.MPD().first().Period()[0].SegmentTemplate()[0];
  EXPECT_EQ(segment_template.media().value(), "$Number$.m4s");
  EXPECT_EQ(segment_template.index().value(), "idx.sidx");
  EXPECT_EQ(segment_template.initialization().value(), "init.mp4");
  EXPECT_EQ(segment_template.bitstreamSwitching().value(), "bs.mp4");
}

TEST_F(Walk, TextIsUtf8WhateverTheLocale) {
  // In the C locale a conversion that relied on the locale could not represent these characters,
  // so correct text shows that the locale is not consulted.
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  const CLabelType label = mpd_.Period()[0].AdaptationSet()[1].Label()[0];
  // The last character lies outside the 16-bit range, so the parser holds it as a surrogate pair,
  // which must become one four-byte sequence and not two of three bytes. The literal is split
  // after \xA7 because the "a" that follows is itself a hex digit and would be read as part of the
  // escape.
  EXPECT_EQ(label.text(),
            "Fran\xC3\xA7"
            "ais \xE2\x80\x93 \xF0\x9F\x98\x80");
}

// The walk caches must answer exactly as a fresh walk would, in any order of questions and across
// edits.
TEST_F(Walk, CachedWalksAnswerAsAFreshWalk) {
  const CSegmentTimelineType timeline =
      mpd_.Period()[0].AdaptationSet()[0].SegmentTemplate()[0].SegmentTimeline()[0];
  // The CSType is new on each call but the question goes to the same timeline view, so its cached
  // walk is what gets tested.
  const auto d_of = [&](std::size_t n) {
    return CSType(timeline.GetElementNth(element::S, n)).d().value();
  };
  // Steps forward, back and in place, so a walk has to be continued, started over and reused.
  const std::size_t order[] = {0, 1, 2, 1, 0, 2, 2};
  const std::uint64_t expected[] = {180000, 90000, 180000, 90000, 180000, 180000, 180000};
  for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(d_of(order[i]), expected[i]);

  EXPECT_EQ(timeline.GetElementNth(element::S, 3), nullptr);  // a walk past the end counts too
  EXPECT_EQ(timeline.CountElement(element::S), 3u);
  // The edit goes through the tree operations and not through the view, so the view must find out
  // for itself that its walk is stale. What remains is the S of 90000 followed by the last one of
  // 180000, which is now at index 1.
  ASSERT_TRUE(XercesTreeOperations::RemoveElement(timeline.GetNode(), element::S, 0));
  EXPECT_EQ(timeline.CountElement(element::S), 2u);
  EXPECT_EQ(d_of(1), 180000u);
  EXPECT_EQ(timeline.GetElementNth(element::S, 2), nullptr);
  // The new S goes to the end and has no attributes. Index 2 was just answered with null and the
  // count with 2, so both remembered answers have to be dropped.
  XercesTreeOperations::AddElement(timeline.GetNode(), element::S);
  EXPECT_EQ(timeline.CountElement(element::S), 3u);
  ASSERT_NE(timeline.GetElementNth(element::S, 2), nullptr);
  // The missing d shows that this is the added element and not the old third one.
  EXPECT_FALSE(CSType(timeline.GetElementNth(element::S, 2)).d().exists());
}

// A loop over many children that also asks about other members of the same view on every step
// must answer as fresh walks do and take a number of steps linear in the children.
TEST(InterleavedWalks, StayLinearAndAnswerAsFreshWalks) {
  const std::size_t urls = 1000;
  std::string text = std::string(kMpdOpen) + "<Period><SegmentList><Initialization/>";
  for (std::size_t i = 0; i < urls; ++i) text += "<SegmentURL/><RepresentationIndex/>";
  const CMPDSchema document = load_text(text + "</SegmentList></Period></MPD>");
  const CSegmentListType list = document.MPD().first().Period()[0].SegmentList()[0];
  // The reference answers come from a plain loop over one kind of child, with no other questions
  // in between.
  std::vector<xercesc::DOMNode*> expected;
  for (const CSegmentURLType url : list.SegmentURL()) expected.push_back(url.GetNode());
  ASSERT_EQ(expected.size(), urls);
  const xercesc::DOMNode* initialization = list.Initialization().first().GetNode();

  // With as many members as the view keeps walks for, and with one more.
  for (const std::size_t other_count : {TypeBase::kWalkSlots - 1, TypeBase::kWalkSlots}) {
    SCOPED_TRACE(other_count);
    // A new view on the same node starts without walks, so neither round profits from those of
    // list or of the round before.
    const CSegmentListType view(list.GetNode());
    std::size_t wrong = 0;
    const std::uint64_t steps_before = xmlbind::WalkStepsOnThisThread();
    // The count is asked again on every step on purpose: it is one of the interleaved questions
    // and must not cost a full walk each time.
    for (std::size_t i = 0; i < view.CountElement(element::SegmentURL); ++i) {
      // Mismatches are added up and checked once after the loop, so a broken cache gives one
      // failure and not thousands.
      wrong += view.GetElementNth(element::SegmentURL, i) != expected[i];
      wrong += view.GetElementNth(element::Initialization, 0) != initialization;
      wrong += view.CountElement(element::RepresentationIndex) != urls;
      // No such child exists, and learning that takes a walk over all of them, so a null answer
      // has to be remembered as well.
      wrong += view.GetElementNth(element::BitstreamSwitching, 0) != nullptr;
      // SegmentURL and the three kinds above fill the view's slots, and this one exceeds them. If
      // kWalkSlots changes, the questions asked here have to change with it.
      if (other_count == TypeBase::kWalkSlots)
        wrong += view.GetElementNth(element::SegmentTimeline, 0) != nullptr;
    }
    EXPECT_EQ(wrong, 0u);
    // Four kinds walked once over 2001 children take about 8000 steps, under the bound of 12,006;
    // one full walk on each of the 1000 rounds would take about two million. With one kind too
    // many, walks may be dropped and repeated, so only the answers are checked then.
    if (other_count < TypeBase::kWalkSlots) {
      // Each member's children are walked about once; there are 2 * urls + 1 children in all.
      EXPECT_LT(xmlbind::WalkStepsOnThisThread() - steps_before, 6 * (2 * urls + 1));
    }
  }
}

// After a destroy and after a move, the object is empty: no cached walk outlives its document.
TEST(EmptiedDocument, KeepsNoWalks) {
  const std::string text = std::string(kMpdOpen) + "<Period/><Period/></MPD>";
  CMPDSchema destroyed = load_text(text);
  CMPDSchema moved_from = load_text(text, "moved.mpd");
  // Fills the walks first: without these questions there would be nothing cached that could
  // outlive the tree.
  for (CMPDSchema* document : {&destroyed, &moved_from}) {
    ASSERT_TRUE(document->MPD().exists());
    ASSERT_EQ(document->MPD().count(), 1u);
    ASSERT_EQ(document->MPD().first().Period().count(), 2u);
  }
  destroyed.DestroyDocument();
  // Reading moved_from after this is intended: a moved-from document has to be as empty as a
  // destroyed one, while the walks asked of moved_to must find the tree it took over.
  const CMPDSchema moved_to = std::move(moved_from);
  EXPECT_EQ(moved_to.MPD().count(), 1u);
  for (CMPDSchema* document : {&destroyed, &moved_from}) {
    EXPECT_EQ(document->GetDocument(), nullptr);
    EXPECT_FALSE(document->MPD().exists());
    EXPECT_EQ(document->MPD().count(), 0u);
    // With no document left, the typed access raises just as it does for a missing child and never
    // touches a freed node.
    EXPECT_THROW(document->MPD().first(), xmlbind::InvalidOperationException);
  }
}

}  // namespace
}  // namespace zavdash::test
