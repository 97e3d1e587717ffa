// The segment records of a Representation: MPD text is parsed, and a builder is called on the
// first Representation of the parsed tree with the segment information that applies to it.
#include "mpd_builder/segments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dash_table/record_memory.h"
#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/adaptation_set.h"
#include "mpd_parser/parsed_mpd.h"
#include "mpd_parser/period.h"
#include "mpd_parser/representation.h"

namespace zavdash::test {
namespace {

using MPDSchema::CRepresentationType_ex;

// The SegmentBase tests use this profile and the SegmentList tests the full one, while templates
// go with kLiveProfile.
constexpr char kOnDemandProfile[] = "urn:mpeg:dash:profile:isoff-on-demand:2011";
constexpr char kFullProfile[] = "urn:mpeg:dash:profile:full:2011";

// What a test compares of one segment record.
struct Segment {
  std::string url;
  // Start and duration count in ticks of the Representation's timescale. The millisecond pair
  // below is filled by the template builder; for SegmentBase and SegmentList the tests expect 0
  // there.
  uint64_t start;
  uint64_t duration;
  uint64_t start_ms;
  uint64_t duration_ms;
  // Positions of the first and last character of the expanded $Number$ within the URL, counted
  // from 0. The template builder gives -1 for both when the URL has no number; the other builders
  // leave 0.
  int32_t number_first;
  int32_t number_last;
  // The byte range includes both ends, so 0-99 is 100 bytes. A record without a range shows 0-0.
  uint32_t range_start;
  uint32_t range_end;
  bool operator==(const Segment& other) const {
    return url == other.url && start == other.start && duration == other.duration &&
           start_ms == other.start_ms && duration_ms == other.duration_ms &&
           number_first == other.number_first && number_last == other.number_last &&
           range_start == other.range_start && range_end == other.range_end;
  }
};

// GoogleTest prints mismatched records through this operator. It finds it by argument-dependent
// lookup, so the operator has to stay in the namespace of Segment.
std::ostream& operator<<(std::ostream& out, const Segment& s) {
  return out << "{\"" << s.url << "\" " << s.start << "+" << s.duration << " ms " << s.start_ms
             << "+" << s.duration_ms << " #" << s.number_first << "-" << s.number_last << " bytes "
             << s.range_start << "-" << s.range_end << "}";
}

std::vector<Segment> segments_of(const IZAV_DASH_SEGMENT_T* list) {
  std::vector<Segment> segments;
  for (; list != nullptr; list = list->ptNext) {
    // A null URL and an empty one both become "" here, so a comparison of Segment values cannot
    // tell them apart.
    segments.push_back({list->pu1Url != nullptr ? list->pu1Url : "", list->u8StartTime,
                        list->u8Duration, list->u8StartTimeMs, list->u8DurationMs,
                        list->i4NumberFirst, list->i4NumberLast, list->u4RangeStart,
                        list->u4RangeEnd});
  }
  return segments;
}

std::string mpd_of(const char* profile, const std::string& period_attributes,
                   const std::string& set_content) {
  // The MPD lasts 600 s, but the tests give the Period a @duration of their own, and that is the
  // length the builders receive.
  return mpd_text(std::string("profiles=\"") + profile +
                      "\" type=\"static\" mediaPresentationDuration=\"PT600S\"",
                  period_with(period_attributes, "<AdaptationSet mimeType=\"video/mp4\">" +
                                                     set_content + "</AdaptationSet>"));
}

std::string template_set(const std::string& template_element) {
  // The template stands at AdaptationSet level, beside the Representation. The id and bandwidth
  // are what $RepresentationID$ and $Bandwidth$ turn into: "init-$RepresentationID$.mp4" gives
  // "init-v1.mp4".
  return template_element + "<Representation id=\"v1\" bandwidth=\"800\"/>";
}

class SegmentsTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    reset_table();
  }
  void TearDown() override {
    IZavDashPb_Table_free_Representation(&table_);
    ParserTest::TearDown();
  }

  // An empty record as the representation setup hands it to a builder.
  void reset_table() {
    // The lists are released before the record is overwritten, as the assignment would drop the
    // pointers to them. SetUp calls this too, on the value-initialised member, so the first
    // release meets an empty record.
    IZavDashPb_Table_free_Representation(&table_);
    table_ = IZAV_DASH_REPRESENTATION_T{};
    // 1 is the DASH default for an absent @timescale. The list and template tests without one
    // count in seconds because of this line, whereas the SegmentBase builder sets 1000 in that
    // case.
    table_.u4TimeScale = 1;
  }

  // Parses `mpd` and gives its first Representation.
  const CRepresentationType_ex& parse_first(const std::string& mpd) {
    EXPECT_EQ(parse(mpd), kParsed);
    // The reference points into the fixture's parsed tree, so it should not be kept across another
    // parse. at() throws if the MPD did not yield the expected element, which ends the test with a
    // clear failure.
    return tree().periods.at(0).adaptation_sets.at(0).representations.at(0);
  }
  const MPDSchema::CPeriodType_ex& period() const { return tree().periods.at(0); }
  const MPDSchema::CAdaptationSetType_ex& set() const { return period().adaptation_sets.at(0); }

  // The SegmentTemplate or SegmentList element of the level whose information applies.
  template <typename View>
  View level_view(const CRepresentationType_ex& rep) const {
    const MPDSchema::CRepresentationType& own = rep.representation_ptr;
    const MPDSchema::CAdaptationSetType& set_view = set().adaptationset_ptr;
    // The set view has no accessor for its Period here, so the Period element is reached as the
    // DOM parent of the AdaptationSet node.
    const MPDSchema::CPeriodType period_view(set_view.GetNode()->getParentNode());
    // The branches return different view types, so the choice must be made at compile time; with a
    // plain if, the branch for the other type would not compile.
    if constexpr (std::is_same_v<View, MPDSchema::CSegmentTemplateType>) {
      // seg_info_pos names the level that supplied the information: 0 is the Representation, 1 the
      // AdaptationSet, and any other value is taken as the Period.
      if (rep.seg_info_pos == 0) return own.SegmentTemplate().first();
      if (rep.seg_info_pos == 1) return set_view.SegmentTemplate().first();
      return period_view.SegmentTemplate().first();
    } else {
      if (rep.seg_info_pos == 0) return own.SegmentList().first();
      if (rep.seg_info_pos == 1) return set_view.SegmentList().first();
      return period_view.SegmentList().first();
    }
  }

  uint32_t from_template(const std::string& mpd, uint32_t duration_derived = 0) {
    const CRepresentationType_ex& rep = parse_first(mpd);
    // Uses the template as the parser resolved it for the Representation. The overload below takes
    // a template that the caller has altered.
    return from_template(rep, rep.applied_segment_template(), duration_derived);
  }
  uint32_t from_template(const CRepresentationType_ex& rep,
                         const MPDSchema::CSegmentTemplateType_ex& segment_template,
                         uint32_t duration_derived = 0) {
    // The builder gets the bound values and a view of the XML element side by side. When a test
    // alters its copy of the values, the view still shows the original element.
    const auto view = level_view<MPDSchema::CSegmentTemplateType>(rep);
    return mpeg_dash_create_segment_url_from_template(
        &table_, &segment_template, &view, &rep, period().get_start_time(),
        period().get_duration_time(), duration_derived);
  }

  uint32_t from_list(const CRepresentationType_ex& rep, const MPDSchema::CSegmentListType_ex& list,
                     uint32_t duration_derived) {
    const auto view = level_view<MPDSchema::CSegmentListType>(rep);
    // The list builder takes the duration mark before the Period's start and length, the template
    // builder after them. All three are numbers that convert into each other, so a mixed-up order
    // would still compile.
    return mpeg_dash_create_segment_url_from_list(&table_, &list, &view, duration_derived,
                                                  period().get_start_time(),
                                                  period().get_duration_time());
  }

  std::vector<Segment> media() const { return segments_of(table_.ptMediaUrls); }

  IZAV_DASH_REPRESENTATION_T table_{};
};

// SegmentBase

TEST_F(SegmentsTest, BaseJoinsInitialisationAndIndexRangesAndSpansThePeriod) {
  const CRepresentationType_ex& rep = parse_first(
      mpd_of(kOnDemandProfile, "start=\"PT0.6S\" duration=\"PT0.0604S\"",
             "<Representation id=\"a\" bandwidth=\"1\"><BaseURL>a.mp4</BaseURL>"
             "<SegmentBase indexRange=\"100-199\"><Initialization range=\"0-99\"/></SegmentBase>"
             "</Representation>"));
  // 1 stands for SegmentBase, so this confirms the source of the information before the builder is
  // given applied_segment_base().
  ASSERT_EQ(rep.applied_segment_info(), 1u);
  ASSERT_EQ(mpeg_dash_create_segment_url_from_base(&table_, &rep.applied_segment_base(),
                                                   period().get_start_time(),
                                                   period().get_duration_time()),
            0u);
  // No @timescale is given, and the builder then counts in milliseconds: the start of 0.6 s is
  // 600, and 0.0604 s is 60.4, cut to 60.
  EXPECT_EQ(table_.u4TimeScale, 1000u);
  // The index at 100-199 follows the initialisation at 0-99 directly and lies in the same
  // resource, so one record covers 0-199 and no separate index record is made.
  EXPECT_EQ(segments_of(table_.ptInitUrl),
            (std::vector<Segment>{{"", 600, 60, 0, 0, 0, 0, 0, 199}}));
  EXPECT_EQ(table_.ptIndexUrls, nullptr);
  // No URL of its own: the Representation's BaseURL is the request URL.
  EXPECT_EQ(media(), (std::vector<Segment>{{"", 600, 60, 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(table_.ptCurMediaUrl, table_.ptMediaUrls);
}

TEST_F(SegmentsTest, BaseStartsMediaAtTheOffsetAndKeepsAnIndexUrl) {
  const CRepresentationType_ex& rep = parse_first(
      mpd_of(kOnDemandProfile, "start=\"PT0S\" duration=\"PT3S\"",
             "<Representation id=\"a\" bandwidth=\"1\"><BaseURL>a.mp4</BaseURL>"
             "<SegmentBase timescale=\"90\" presentationTimeOffset=\"900\">"
             "<Initialization sourceURL=\"init.mp4\"/>"
             "<RepresentationIndex sourceURL=\"index.sidx\"/></SegmentBase></Representation>"));
  // A static MPD may not give a SegmentBase a time-shift depth; a live one may.
  MPDSchema::CSegmentBaseType_ex base = rep.applied_segment_base();
  // A value counts only together with its _exists flag, so both are set. The depth of 7.9 s is
  // stored as 7 whole seconds.
  base.timeShiftBufferDepth_ex = 7.9;
  base.timeShiftBufferDepth_exists = 1;
  ASSERT_EQ(mpeg_dash_create_segment_url_from_base(&table_, &base, 0.0, 3.0), 0u);
  EXPECT_EQ(table_.u4TimeScale, 90u);
  EXPECT_EQ(table_.u8presentTmOffest, 900u);
  EXPECT_EQ(table_.fgPresentTmOffset, 1u);
  EXPECT_EQ(table_.u8TimeShift, 7u);
  EXPECT_EQ(segments_of(table_.ptInitUrl),
            (std::vector<Segment>{{"init.mp4", 0, 270, 0, 0, 0, 0, 0, 0}}));
  // The index has a URL of its own, so it cannot be joined to the initialisation and becomes a
  // record in the index list.
  EXPECT_EQ(segments_of(table_.ptIndexUrls),
            (std::vector<Segment>{{"index.sidx", 0, 270, 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(table_.ptCurIndexUrl, table_.ptIndexUrls);
  // Media starts at the presentationTimeOffset of 900, while the initialisation and index records
  // start at the Period start of 0. All three last 3 s x 90 = 270 ticks.
  EXPECT_EQ(media(), (std::vector<Segment>{{"", 900, 270, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(SegmentsTest, BaseWithTimescaleZeroIsRefused) {
  // A default-constructed base is enough here, as this builder needs no view of an XML element and
  // no parsed document.
  MPDSchema::CSegmentBaseType_ex base;
  base.timescale_ex = 0;
  base.timescale_exists = 1;
  EXPECT_EQ(mpeg_dash_create_segment_url_from_base(&table_, &base, 0.0, 3.0), 3u);
  EXPECT_EQ(table_.ptMediaUrls, nullptr);
  // A missing record gives the same result 3 as unusable segment information, so the caller cannot
  // tell the two apart.
  EXPECT_EQ(mpeg_dash_create_segment_url_from_base(nullptr, &base, 0.0, 3.0), 3u);
}

// SegmentList

std::string five_segment_urls(const std::string& list_attributes) {
  std::string list = "<SegmentList " + list_attributes + ">";
  for (int i = 0; i < 5; ++i) {
    // Every SegmentURL gets its own range, 0-99, 100-199 and so on, so a record shows by its bytes
    // which element it came from.
    list += "<SegmentURL media=\"s" + std::to_string(i) + ".m4s\" mediaRange=\"" +
            std::to_string(i * 100) + "-" + std::to_string(i * 100 + 99) + "\"/>";
  }
  return list + "</SegmentList><Representation id=\"l\" bandwidth=\"1\"/>";
}

TEST_F(SegmentsTest, ListDropsSegmentUrlsBeyondThePeriodAndTimesTheLastByTheMark) {
  struct Case {
    uint32_t duration_derived;
    // The fourth segment starts at 30, right at the Period's end. Without the mark the last record
    // runs to that end, 30 - 30 = 0; with the mark, a merely derived length, it keeps the
    // @duration of 10. The fifth would start at 40 and is dropped.
    uint64_t last_duration;
  } const cases[] = {{0, 0}, {1, 10}};
  for (const Case& c : cases) {
    const CRepresentationType_ex& rep = parse_first(mpd_of(
        kFullProfile, "start=\"PT0S\" duration=\"PT30S\"", five_segment_urls("duration=\"10\"")));
    // 2 stands for SegmentList, as 1 does for SegmentBase.
    ASSERT_EQ(rep.applied_segment_info(), 2u);
    ASSERT_EQ(from_list(rep, rep.applied_segment_list(), c.duration_derived), 0u);
    EXPECT_EQ(media(),
              (std::vector<Segment>{{"s0.m4s", 0, 10, 0, 0, 0, 0, 0, 99},
                                    {"s1.m4s", 10, 10, 0, 0, 0, 0, 100, 199},
                                    {"s2.m4s", 20, 10, 0, 0, 0, 0, 200, 299},
                                    {"s3.m4s", 30, c.last_duration, 0, 0, 0, 0, 300, 399}}))
        << "mark " << c.duration_derived;
    // The next pass builds into the same record, so its lists must be empty again.
    reset_table();
  }
}

TEST_F(SegmentsTest, ListMakesSingleRecordsAndIndexesPerSegmentUrl) {
  const CRepresentationType_ex& rep = parse_first(mpd_of(
      kFullProfile, "start=\"PT2S\" duration=\"PT8S\"",
      "<SegmentList timescale=\"10\" duration=\"40\"><Initialization sourceURL=\"init.mp4\"/>"
      "<BitstreamSwitching range=\"5-9\"/>"
      "<SegmentURL media=\"a.m4s\" index=\"a.sidx\" indexRange=\"0-9\"/>"
      "<SegmentURL mediaRange=\"10-19\"/><SegmentURL index=\"c.sidx\"/>"
      "</SegmentList><Representation id=\"l\" bandwidth=\"1\"/>"));
  // At timescale 10 the Period starts at tick 20 and lasts 80, so the three SegmentURLs start at
  // 20, 60 and 100.
  ASSERT_EQ(from_list(rep, rep.applied_segment_list(), 0), 0u);
  EXPECT_EQ(table_.u4TimeScale, 10u);
  EXPECT_EQ(segments_of(table_.ptInitUrl),
            (std::vector<Segment>{{"init.mp4", 20, 80, 0, 0, 0, 0, 0, 0}}));
  // An element with a range and no source URL leaves the URL unset and carries just the bytes 5-9.
  EXPECT_EQ(segments_of(table_.ptBitstreamSwitchingUrl),
            (std::vector<Segment>{{"", 20, 80, 0, 0, 0, 0, 5, 9}}));
  // The second SegmentURL names no index and gets no index record, but it still takes up its time:
  // c.sidx starts at 100, not 60. As the last one it runs to the Period's end, also 100, so its
  // duration is 0.
  EXPECT_EQ(segments_of(table_.ptIndexUrls),
            (std::vector<Segment>{{"a.sidx", 20, 40, 0, 0, 0, 0, 0, 9},
                                  {"c.sidx", 100, 0, 0, 0, 0, 0, 0, 0}}));
  // The third SegmentURL has no media, so the media list ends after the second.
  EXPECT_EQ(media(), (std::vector<Segment>{{"a.m4s", 20, 40, 0, 0, 0, 0, 0, 0},
                                           {"", 60, 40, 0, 0, 0, 0, 10, 19}}));
}

TEST_F(SegmentsTest, ListFailures) {
  const CRepresentationType_ex& rep = parse_first(mpd_of(
      kFullProfile, "start=\"PT0S\" duration=\"PT30S\"", five_segment_urls("duration=\"10\"")));
  struct Case {
    const char* name;
    // The changes are lambdas without captures, which convert to this plain function pointer.
    void (*spoil)(MPDSchema::CSegmentListType_ex&);
  } const cases[] = {
      {"no @duration", [](MPDSchema::CSegmentListType_ex& list) { list.duration_exists = 0; }},
      {"@duration 0", [](MPDSchema::CSegmentListType_ex& list) { list.duration_ex = 0; }},
      {"@timescale 0",
       [](MPDSchema::CSegmentListType_ex& list) {
         list.timescale_ex = 0;
         list.timescale_exists = 1;
       }},
  };
  for (const Case& c : cases) {
    // The change is made to a copy, so the parsed list stays whole for the next case.
    MPDSchema::CSegmentListType_ex list = rep.applied_segment_list();
    c.spoil(list);
    EXPECT_EQ(from_list(rep, list, 0), 3u) << c.name;
    reset_table();
  }
}

// An empty attribute counts as given: the media is the whole resource at the base URL, and an
// index of it still clashes with the RepresentationIndex.
TEST_F(SegmentsTest, ListTakesAnEmptySegmentUrlAttributeAsGiven) {
  const CRepresentationType_ex& rep = parse_first(
      mpd_of(kFullProfile, "start=\"PT0S\" duration=\"PT30S\"",
             "<SegmentList duration=\"10\"><SegmentURL media=\"\"/><SegmentURL media=\"b.m4s\"/>"
             "</SegmentList><Representation id=\"l\" bandwidth=\"1\"/>"));
  ASSERT_EQ(from_list(rep, rep.applied_segment_list(), 0), 0u);
  // The last segment runs to the end of the Period: the second one starts at 10 and gets 30 - 10 =
  // 20 instead of the @duration of 10.
  EXPECT_EQ(media(), (std::vector<Segment>{{"", 0, 10, 0, 0, 0, 0, 0, 0},
                                           {"b.m4s", 10, 20, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(SegmentsTest, ListRefusesSegmentUrlIndexesBesideARepresentationIndex) {
  // One RepresentationIndex already covers all segments, so an index on a single SegmentURL
  // contradicts it. Either attribute is enough for the refusal, and so is an empty one.
  for (const char* index : {"index=\"a.sidx\"", "index=\"\"", "indexRange=\"\""}) {
    const CRepresentationType_ex& rep = parse_first(mpd_of(
        kFullProfile, "start=\"PT0S\" duration=\"PT30S\"",
        std::string("<SegmentList duration=\"10\"><RepresentationIndex sourceURL=\"all.sidx\"/>"
                    "<SegmentURL media=\"a.m4s\" ") +
            index + "/></SegmentList><Representation id=\"l\" bandwidth=\"1\"/>"));
    EXPECT_EQ(from_list(rep, rep.applied_segment_list(), 0), 3u) << index;
    reset_table();
  }
}

// SegmentTemplate

TEST_F(SegmentsTest, TemplateByDurationNumbersFromOneAndShortensTheLast) {
  // A 10 s Period at 4 s per segment gives three segments, the last cut to 10 - 8 = 2 s. Without
  // @startNumber the numbers run from 1.
  ASSERT_EQ(from_template(mpd_of(kLiveProfile, "start=\"PT0S\" duration=\"PT10S\"",
                                 template_set("<SegmentTemplate duration=\"4\" "
                                              "initialization=\"init-$RepresentationID$.mp4\" "
                                              "media=\"v-$Number$-$Bandwidth$.m4s\"/>"))),
            0u);
  // The initialisation record spans the whole Period and has its $RepresentationID$ filled in just
  // like the media URLs.
  EXPECT_EQ(segments_of(table_.ptInitUrl),
            (std::vector<Segment>{{"init-v1.mp4", 0, 10, 0, 0, 0, 0, 0, 0}}));
  // @duration numbering keeps the start in milliseconds at 0.
  EXPECT_EQ(media(), (std::vector<Segment>{{"v-1-800.m4s", 0, 4, 0, 4000, 2, 2, 0, 0},
                                           {"v-2-800.m4s", 4, 4, 0, 4000, 2, 2, 0, 0},
                                           {"v-3-800.m4s", 8, 2, 0, 2000, 2, 2, 0, 0}}));
  for (const IZAV_DASH_SEGMENT_T* s = table_.ptMediaUrls; s != nullptr; s = s->ptNext) {
    // u4StartNumber repeats the template's start number on all records; a segment's own number
    // appears in its URL.
    EXPECT_EQ(s->u4StartNumber, 1u);
    EXPECT_EQ(s->fgTimeline, 0u);
  }
  EXPECT_EQ(table_.ptCurMediaUrl, table_.ptMediaUrls);
}

TEST_F(SegmentsTest, TemplateNumberSpanFollowsTheNumberAsItGainsDigits) {
  struct Case {
    const char* media;
    std::vector<std::string> urls;
    // Two spans per case, for numbers 9 and 10. In "seg-10.m4s" the number covers characters 4 to
    // 5. Padding zeros count as part of it, and an escaped $$ takes up a single character of the
    // URL.
    std::vector<std::pair<int32_t, int32_t>> spans;
  } const cases[] = {
      {"seg-$Number$.m4s", {"seg-9.m4s", "seg-10.m4s"}, {{4, 4}, {4, 5}}},
      {"$Number%02d$/s.m4s", {"09/s.m4s", "10/s.m4s"}, {{0, 1}, {0, 1}}},
      {"t-$Time$-$Number$.m4s", {"t-8-9.m4s", "t-10-10.m4s"}, {{4, 4}, {5, 6}}},
      {"fixed.m4s", {"fixed.m4s", "fixed.m4s"}, {{-1, -1}, {-1, -1}}},
      {"$Number%03d$-$RepresentationID$.m4s", {"009-v1.m4s", "010-v1.m4s"}, {{0, 2}, {0, 2}}},
      {"v$$-$Number$.m4s", {"v$-9.m4s", "v$-10.m4s"}, {{3, 3}, {3, 4}}},
      // Wider than any 64-bit number.
      {"$Number%040d$",
       {std::string(39, '0') + "9", std::string(38, '0') + "10"},
       {{0, 39}, {0, 39}}},
  };
  for (const Case& c : cases) {
    // Two segments of 2 s fill the Period, and startNumber 9 makes the number gain a digit between
    // them. The start at 8 s does the same to $Time$, 8 then 10, which moves the number behind it
    // from position 4 to 5.
    ASSERT_EQ(from_template(mpd_of(kLiveProfile, "start=\"PT8S\" duration=\"PT4S\"",
                                   template_set(std::string("<SegmentTemplate duration=\"2\" "
                                                            "startNumber=\"9\" media=\"") +
                                                c.media + "\"/>"))),
              0u)
        << c.media;
    std::vector<std::string> urls;
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const IZAV_DASH_SEGMENT_T* s = table_.ptMediaUrls; s != nullptr; s = s->ptNext) {
      urls.push_back(s->pu1Url);
      spans.emplace_back(s->i4NumberFirst, s->i4NumberLast);
      EXPECT_EQ(s->u4StartNumber, 9u);
    }
    EXPECT_EQ(urls, c.urls);
    EXPECT_EQ(spans, c.spans) << c.media;
    // The next case builds into the same record and must not find the two segments of this one.
    reset_table();
  }
}

TEST_F(SegmentsTest, TemplateByTimelineAppliesTheOffsetAndNumbersAcrossEntries) {
  ASSERT_EQ(from_template(mpd_of(kLiveProfile, "start=\"PT0S\" duration=\"PT10S\"",
                                 template_set("<SegmentTemplate startNumber=\"5\" "
                                              "presentationTimeOffset=\"10\" "
                                              "media=\"$Number$_$Time$.m4s\"><SegmentTimeline>"
                                              "<S t=\"10\" d=\"2\" r=\"2\"/><S d=\"3\"/>"
                                              "</SegmentTimeline></SegmentTemplate>"))),
            0u);
  // The first entry gives times 10, 12 and 14, since r="2" means two repeats after the first. The
  // second has no @t and carries on at 16. Records start at the time less the offset of 10,
  // whereas $Time$ in the URL keeps the undiminished value.
  EXPECT_EQ(media(), (std::vector<Segment>{{"5_10.m4s", 0, 2, 0, 2000, 0, 0, 0, 0},
                                           {"6_12.m4s", 2, 2, 2000, 2000, 0, 0, 0, 0},
                                           {"7_14.m4s", 4, 2, 4000, 2000, 0, 0, 0, 0},
                                           {"8_16.m4s", 6, 3, 6000, 3000, 0, 0, 0, 0}}));
  for (const IZAV_DASH_SEGMENT_T* s = table_.ptMediaUrls; s != nullptr; s = s->ptNext) {
    // This flag marks records that come from a SegmentTimeline; those made from @duration have 0.
    // It also goes with a filled-in start in milliseconds.
    EXPECT_EQ(s->fgTimeline, 1u);
    EXPECT_EQ(s->u4StartNumber, 5u);
  }
}

TEST_F(SegmentsTest, TemplateTimelineWithGapsAndEpochTimesAtAFineTimescale) {
  // 2026 epoch times at 10 MHz: their product by 1000 is beyond 64 bits.
  ASSERT_EQ(from_template(mpd_of(kLiveProfile, "start=\"PT0S\" duration=\"PT60S\"",
                                 template_set("<SegmentTemplate timescale=\"10000000\" "
                                              "media=\"$Time$.m4s\"><SegmentTimeline>"
                                              "<S t=\"17670000000000000\" d=\"20000000\" "
                                              "r=\"1\"/><S t=\"17670000050000000\" "
                                              "d=\"15000000\"/></SegmentTimeline>"
                                              "</SegmentTemplate>"))),
            0u);
  EXPECT_EQ(table_.u4TimeScale, 10'000'000u);
  // 17670000000000000 ticks at 10000000 per second are 1767000000 s, or 1767000000000 ms. The
  // first entry ends 4 s after that and the next begins at 5 s; the one-second gap stays, and no
  // record is stretched over it.
  EXPECT_EQ(media(), (std::vector<Segment>{{"17670000000000000.m4s", 17670000000000000ull, 20000000,
                                            1767000000000ull, 2000, -1, -1, 0, 0},
                                           {"17670000020000000.m4s", 17670000020000000ull, 20000000,
                                            1767000002000ull, 2000, -1, -1, 0, 0},
                                           {"17670000050000000.m4s", 17670000050000000ull, 15000000,
                                            1767000005000ull, 1500, -1, -1, 0, 0}}));
}

TEST_F(SegmentsTest, TemplateTimelineBelowTheOffsetDropsAndClipsButKeepsTheNumbers) {
  // With an offset of 5, the segment 4-6 keeps 6 - 5 = 1 s and moves to 0, and 6-8 follows at 1.
  // The dropped two still use up the numbers 1 and 2, so the first URL is 3.m4s; counting again
  // from 1 would name the wrong media.
  ASSERT_EQ(from_template(mpd_of(kLiveProfile, "start=\"PT0S\" duration=\"PT10S\"",
                                 template_set("<SegmentTemplate presentationTimeOffset=\"5\" "
                                              "media=\"$Number$.m4s\"><SegmentTimeline>"
                                              "<S t=\"0\" d=\"2\" r=\"3\"/>"
                                              "</SegmentTimeline></SegmentTemplate>"))),
            0u);
  // 0-2 and 2-4 end before the offset; 4-6 straddles it.
  EXPECT_EQ(media(), (std::vector<Segment>{{"3.m4s", 0, 1, 0, 1000, 0, 0, 0, 0},
                                           {"4.m4s", 1, 2, 1000, 2000, 0, 0, 0, 0}}));
}

TEST_F(SegmentsTest, TemplateFailures) {
  // A valid template, which the cases with a spoil function break by changing one bound value. The
  // others have the error in the XML text and pass null.
  const std::string timed =
      template_set("<SegmentTemplate duration=\"2\" media=\"$Number$.m4s\"/>");
  struct Case {
    const char* name;
    std::string set_content;
    void (*spoil)(MPDSchema::CSegmentTemplateType_ex&);
  } const cases[] = {
      {"@duration 0", timed, [](MPDSchema::CSegmentTemplateType_ex& t) { t.duration_ex = 0; }},
      {"@timescale 0", timed,
       [](MPDSchema::CSegmentTemplateType_ex& t) {
         t.timescale_ex = 0;
         t.timescale_exists = 1;
       }},
      {"no @media", timed, [](MPDSchema::CSegmentTemplateType_ex& t) { t.media_exists = 0; }},
      {"neither timeline nor @duration of its own",
       template_set("<SegmentTemplate media=\"$Number$.m4s\"/>"), nullptr},
      {"malformed @media", template_set("<SegmentTemplate duration=\"2\" media=\"$Nmbr$\"/>"),
       nullptr},
      {"empty @initialization",
       template_set("<SegmentTemplate duration=\"2\" initialization=\"\" media=\"a\"/>"), nullptr},
  };
  for (const Case& c : cases) {
    const CRepresentationType_ex& rep =
        parse_first(mpd_of(kLiveProfile, "start=\"PT0S\" duration=\"PT10S\"", c.set_content));
    MPDSchema::CSegmentTemplateType_ex segment_template = rep.applied_segment_template();
    if (c.spoil != nullptr) c.spoil(segment_template);
    EXPECT_EQ(from_template(rep, segment_template), 3u) << c.name;
    // Result 3 also promises that no media record was left behind, even in the case of the empty
    // @initialization, where the media part itself is valid.
    EXPECT_EQ(table_.ptMediaUrls, nullptr) << c.name;
    reset_table();
  }
}

// The budget

TEST_F(SegmentsTest, BudgetFailsTheBuildUnlessThePeriodLengthIsOnlyDerived) {
  // The whole build needs 10 / 2 = 5 media records and one for the initialisation, six in all.
  const std::string mpd = mpd_of(kLiveProfile, "start=\"PT0S\" duration=\"PT10S\"",
                                 template_set("<SegmentTemplate duration=\"2\" "
                                              "initialization=\"i.mp4\" media=\"$Number$\"/>"));
  {
    SegmentBudget budget(4);  // the initialisation record and three of the five media records
    // The builders take no budget argument; the scope object puts this one in force until the end
    // of the block. Declared after the budget, it is also destroyed before it.
    const SegmentBudgetScope scope(budget);
    EXPECT_EQ(from_template(mpd), 3u);
    EXPECT_EQ(table_.ptMediaUrls, nullptr);  // counted before any was made
  }
  reset_table();
  {
    SegmentBudget budget(4);
    const SegmentBudgetScope scope(budget);
    // With the mark set, the list is cut instead of refused: the initialisation record takes one
    // of the four and three media records use up the rest.
    ASSERT_EQ(from_template(mpd, 1), 0u);
    EXPECT_EQ(media().size(), 3u);
    EXPECT_EQ(budget.remaining(), 0u);
  }
}

TEST_F(SegmentsTest, BudgetIsSharedByTheBuildersOfOneBuild) {
  const CRepresentationType_ex& rep = parse_first(mpd_of(
      kFullProfile, "start=\"PT0S\" duration=\"PT30S\"", five_segment_urls("duration=\"10\"")));
  // Five SegmentURLs cost four, because the one beyond the Period's end is not charged. That
  // leaves 2 for the builds that follow.
  SegmentBudget budget(6);
  const SegmentBudgetScope scope(budget);
  ASSERT_EQ(from_list(rep, rep.applied_segment_list(), 0), 0u);
  EXPECT_EQ(budget.remaining(), 2u);
  // Releasing the records gives nothing back to the budget, which counts what one build has made
  // in total.
  reset_table();
  // Four records do not fit into the remaining 2. The refusal itself costs nothing, as the next
  // call can still make two.
  EXPECT_EQ(from_list(rep, rep.applied_segment_list(), 0), 3u);
  ASSERT_EQ(from_list(rep, rep.applied_segment_list(), 1), 0u);  // cut to what is left
  EXPECT_EQ(media().size(), 2u);
}

TEST_F(SegmentsTest, BudgetCountsTheIndexRecordsOfSegmentUrlsBeforeMakingAny) {
  std::string list = "<SegmentList duration=\"10\">";
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    list += "<SegmentURL media=\"s" + n + ".m4s\" index=\"s" + n + ".sidx\"/>";
  }
  list += "</SegmentList><Representation id=\"l\" bandwidth=\"1\"/>";
  const CRepresentationType_ex& rep =
      parse_first(mpd_of(kFullProfile, "start=\"PT0S\" duration=\"PT30S\"", list));
  {
    // All four SegmentURLs start within the Period or at its end, and each costs a media and an
    // index record, so the list needs 8.
    SegmentBudget budget(5);  // the four media records would fit, not their four index records
    const SegmentBudgetScope scope(budget);
    EXPECT_EQ(from_list(rep, rep.applied_segment_list(), 0), 3u);
    EXPECT_EQ(table_.ptMediaUrls, nullptr);
    EXPECT_EQ(table_.ptIndexUrls, nullptr);
    // Nothing was charged, which shows that the full cost is compared with the budget before the
    // first record is made.
    EXPECT_EQ(budget.remaining(), 5u);
  }
  reset_table();
  {
    SegmentBudget budget(5);
    const SegmentBudgetScope scope(budget);
    ASSERT_EQ(from_list(rep, rep.applied_segment_list(), 1), 0u);  // cut to two SegmentURLs
    EXPECT_EQ(media().size(), 2u);
    EXPECT_EQ(segments_of(table_.ptIndexUrls).size(), 2u);
    // A SegmentURL is taken with both of its records or not at all: two use 4 of the 5, and the
    // one left over does not pay for half of a third.
    EXPECT_EQ(budget.remaining(), 1u);
  }
}

}  // namespace
}  // namespace zavdash::test
