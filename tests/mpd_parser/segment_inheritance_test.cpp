/*
 * Checks how segment information passes from a Period to its AdaptationSets and on to their
 * Representations. Most tests hand XML text to a fixture, which writes it to a scratch file, loads
 * it, reads the Period level and builds the sets. inherit() must then run before the results mean
 * anything. Afterwards seg_info_pos tells which level's object a Representation uses, and the
 * applied_ accessors give that object with the merged values. The last two tests skip the XML and
 * call the merge functions on objects filled by hand.
 */
#include "mpd_parser/segment_inheritance.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "mpd_binding/mpd_document.h"
#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/adaptation_set.h"
#include "mpd_parser/dash_handle.h"
#include "mpd_parser/model_error.h"
#include "mpd_parser/operation_names.h"
#include "mpd_parser/parse_budget.h"
#include "mpd_parser/representation.h"
#include "runtime/console_capture.h"
#include "support/scratch_root.h"

namespace {

using dash_static::dash_handle;
using MPDSchema::CAdaptationSetType_ex;
using MPDSchema::CRepresentationType_ex;
using MPDSchema::CSegmentBaseType_ex;
using MPDSchema::CSegmentTemplateType_ex;
using zavdash::test::model_error;

// A Period element loaded from MPD text, its own segment information read as the Period reads it,
// and its AdaptationSets built and completed by the inheritance.
class InheritedPeriod {
 public:
  // The order matters: the Period level is read from the loaded document first, then the sets are
  // built from the same document. Nothing is merged here, so a test can still look at the state
  // before inheritance, such as the budget left after reading. The children text must hold the
  // Period's own segment element, if it has one, followed by the sets.
  explicit InheritedPeriod(const std::string& children) {
    const std::string path = zavdash::test::scratch_root() + "/period.xml";
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // whole text is on disk when LoadFromFile opens it. Every instance writes the same path and
    // replaces the text of the one before.
    std::ofstream(path) << "<Period xmlns=\"urn:mpeg:dash:schema:mpd:2011\">" << children
                        << "</Period>";
    document_ = MPDSchema::CMPDSchema::LoadFromFile(path);
    read_period_level();
    const MPDSchema::CPeriodType period = view();
    for (const MPDSchema::CAdaptationSetType set : period.AdaptationSet()) {
      // Growing the vector can relocate the sets already built, so a pointer or reference to one
      // is stable only once this loop has ended.
      sets.emplace_back();
      sets.back().AdaptationSet_init(&set, MPDSchema::AdaptationSetContext{});
    }
  }

  // Runs the inheritance set by set, as the Period does.
  void inherit() {
    // The view is given the addresses of all three objects whatever the Period holds; segment_info
    // tells which of them was filled. It is built at the call, from the values that the members
    // have by then.
    const zavdash::SegmentLevelView level{segment_info, timeline_flag, &segment_base, &segment_list,
                                          &segment_template};
    // Sets are merged in document order. An exception leaves the loop at once, so earlier work
    // stays done and later sets stay unmerged.
    for (CAdaptationSetType_ex& set : sets) set.merge_segment_info(level);
  }

  // The first index picks the set, the second a Representation within that set. at() turns a wrong
  // index into an exception instead of a read out of bounds.
  const CRepresentationType_ex& rep(size_t set, size_t index) const {
    return sets.at(set).representations.at(index);
  }

  std::vector<CAdaptationSetType_ex> sets;
  // Tells which element the Period carries: 1 for SegmentBase, 2 for SegmentList, 4 for
  // SegmentTemplate. For any other value the three objects below keep their defaults.
  uint32_t segment_info = 0;
  // Stays 0 unless the Period has a SegmentTemplate, as it is read from nothing else.
  uint8_t timeline_flag = 0;
  CSegmentBaseType_ex segment_base;
  MPDSchema::CSegmentListType_ex segment_list;
  CSegmentTemplateType_ex segment_template;

 private:
  // Makes a new wrapper around the document's root element at each call, so document_ must have
  // been loaded before.
  MPDSchema::CPeriodType view() const {
    return MPDSchema::CPeriodType(document_.GetDocument()->getDocumentElement());
  }

  void read_period_level() {
    const MPDSchema::CPeriodType period = view();
    segment_info = dash_handle::get_segment_info_type(period.SegmentBase().exists(),
                                                      period.SegmentList().exists(),
                                                      period.SegmentTemplate().exists());
    // The type is worked out from which elements exist, so first() is called only on an element
    // that is there. At most one of the three objects is filled.
    if (segment_info == 1) {
      const auto child = period.SegmentBase().first();
      segment_base.segmentbase_init(&child);
    } else if (segment_info == 2) {
      const auto child = period.SegmentList().first();
      segment_list.set_segmentlist_ptr(&child);
    } else if (segment_info == 4) {
      const auto child = period.SegmentTemplate().first();
      segment_template.set_segmenttemplate_ptr(&child);
      // Reads the object filled on the line before, so the two lines can't change places.
      timeline_flag = zavdash::read_timeline_flag(segment_template, zavdash::kPeriodInit);
    }
    // Each child above is a local that ends with its branch, so an address taken from it must not
    // be used from here on. This step therefore comes last, before the constructor goes on to the
    // sets.
    zavdash::forget_segment_views(*this);
  }

  // Holds the parsed DOM that view() wraps, both while the Period level is read and while the sets
  // are built.
  MPDSchema::CMPDSchema document_;
};

// The @timescale of the object that the builder reads for the Representation.
uint32_t applied_timescale(const CRepresentationType_ex& rep) {
  // Everything but 2 and 4 is read as a SegmentBase, so a Representation without segment
  // information would not fail here but give the base object's value.
  switch (rep.applied_segment_info()) {
    case 2:
      return rep.applied_segment_list().timescale_ex;
    case 4:
      return rep.applied_segment_template().timescale_ex;
    default:
      return rep.applied_segment_base().timescale_ex;
  }
}

// The segment text goes before the Representations, and each entry of reps becomes the inside of
// one Representation, with the ids r0, r1 and so on. An empty entry gives a Representation without
// segment information of its own, which has to inherit everything.
std::string adaptation_set(const std::string& segment, const std::vector<std::string>& reps) {
  std::string text = "<AdaptationSet mimeType=\"video/mp4\">" + segment;
  for (size_t i = 0; i < reps.size(); ++i) {
    text += "<Representation id=\"r" + std::to_string(i) + "\" bandwidth=\"1000\">" + reps[i] +
            "</Representation>";
  }
  return text + "</AdaptationSet>";
}

// @r counts the repeats after the first start, so this one S stands for three starts: 0, 10 and
// 20.
const std::string kTimeline = "<SegmentTimeline><S t=\"0\" d=\"10\" r=\"2\"/></SegmentTimeline>";

// Each level's element carries its own @timescale (Period 100, set 200, Representation 300), so the
// timescale of the object that the builder reads tells whose values won.
TEST(SegmentInheritance, EachCombinationOfLevelsNamesTheObjectThatApplies) {
  const std::string period_base = "<SegmentBase timescale=\"100\"/>";
  const std::string period_list = "<SegmentList timescale=\"100\" duration=\"5\"/>";
  const std::string period_template =
      "<SegmentTemplate timescale=\"100\" media=\"p-$Number$.m4s\" "
      "duration=\"2\"/>";
  const std::string period_timeline = "<SegmentTemplate timescale=\"100\" media=\"p-$Time$.m4s\">" +
                                      kTimeline + "</SegmentTemplate>";
  const std::string set_template =
      "<SegmentTemplate timescale=\"200\" "
      "media=\"a-$Number$.m4s\" duration=\"2\"/>";
  const std::string set_timeline = "<SegmentTemplate timescale=\"200\" media=\"a-$Time$.m4s\">" +
                                   kTimeline + "</SegmentTemplate>";
  // @startNumber is what sets this apart from the later case that has only @duration. With it the
  // Representation's own template applies, at position 0; without it the values go into the
  // Period's timeline template, at position 2.
  const std::string rep_numbered =
      "<SegmentTemplate timescale=\"300\" duration=\"3\" startNumber=\"5\"/>";
  const struct {
    const char* name;
    std::string period;
    std::string set;
    std::vector<std::string> reps;
    // The level whose object applies: 0 for the Representation, 1 for the set, 2 for the Period.
    // There must be one entry for each entry of reps, since the loop below uses the same index for
    // both.
    std::vector<uint32_t> positions;
    // Read together with the position this shows the direction of the merge. Position 2 with 200
    // is the Period's object overwritten by the set, while position 1 with 100 is the set's object
    // filled from the Period.
    std::vector<uint32_t> timescales;
  } cases[] = {
      {"set template only", "", set_template, {"", ""}, {1, 1}, {200, 200}},
      {"period template only", period_template, "", {""}, {2}, {100}},
      {"own SegmentBase only", "", "", {"<SegmentBase timescale=\"300\"/>"}, {0}, {300}},
      {"set base filled from the period", period_base, "<SegmentBase/>", {""}, {1}, {100}},
      {"set base into the period list",
       period_list,
       "<SegmentBase timescale=\"200\"/>",
       {""},
       {2},
       {200}},
      {"set template into the period timeline",
       period_timeline,
       "<SegmentTemplate timescale=\"200\"/>",
       {""},
       {2},
       {200}},
      {"set template filled from the period", period_template, set_template, {""}, {1}, {200}},
      {"representation list under a period list", period_list, "", {"<SegmentList/>"}, {0}, {100}},
      {"numbered representation under a period timeline",
       period_timeline,
       "",
       {rep_numbered},
       {0},
       {300}},
      {"representation duration into the period timeline",
       period_timeline,
       "",
       {"<SegmentTemplate timescale=\"300\" duration=\"3\"/>"},
       {2},
       {300}},
      {"period and set timelines", period_timeline, set_timeline, {""}, {1}, {200}},
      {"representation base into the set list",
       "",
       "<SegmentList timescale=\"200\"/>",
       {"<SegmentBase timescale=\"300\"/>"},
       {1},
       {300}},
      {"representation template filled from the set",
       "",
       set_template,
       {"<SegmentTemplate timescale=\"300\"/>"},
       {0},
       {300}},
  };
  for (const auto& c : cases) {
    // A new period for each case, because inherit() changes the objects that it works on.
    InheritedPeriod period(c.period + adaptation_set(c.set, c.reps));
    period.inherit();
    for (size_t i = 0; i < c.reps.size(); ++i) {
      const CRepresentationType_ex& rep = period.rep(0, i);
      EXPECT_EQ(rep.seg_info_pos, c.positions[i]) << c.name << " #" << i;
      EXPECT_EQ(applied_timescale(rep), c.timescales[i]) << c.name << " #" << i;
    }
  }
}

// Both Representations bring only values that overwrite, so both apply the set's template, yet
// each must see its own: "one" with 10 and "two" with 20. Were the values written into the set
// itself, the second Representation would replace those of the first, and the set would lose its
// 5.
TEST(SegmentInheritance, OverwritesGoIntoACopyThatEachRepresentationKeeps) {
  InheritedPeriod period(
      adaptation_set("<SegmentTemplate media=\"a-$Time$.m4s\" presentationTimeOffset=\"5\">" +
                         kTimeline + "</SegmentTemplate>",
                     {"<SegmentTemplate media=\"one-$Time$.m4s\" "
                      "presentationTimeOffset=\"10\"/>",
                      "<SegmentTemplate media=\"two-$Time$.m4s\" "
                      "presentationTimeOffset=\"20\"/>"}));
  period.inherit();
  const struct {
    const char* media;
    uint64_t offset;
  } expected[] = {{"one-$Time$.m4s", 10}, {"two-$Time$.m4s", 20}};
  for (size_t i = 0; i < 2; ++i) {
    const CRepresentationType_ex& rep = period.rep(0, i);
    EXPECT_EQ(rep.seg_info_pos, 1u);
    // 4 stands for a template, which makes applied_segment_template() the accessor to read.
    EXPECT_EQ(rep.applied_segment_info(), 4u);
    const CSegmentTemplateType_ex& applied = rep.applied_segment_template();
    EXPECT_EQ(applied.media_ex, expected[i].media);
    EXPECT_EQ(applied.presentationTimeOffset_ex, expected[i].offset);
    // The set's timeline stays with the values that the Representation brought.
    ASSERT_EQ(applied.get_segment_timeline().s_list.size(), 1u);
    EXPECT_EQ(applied.get_segment_timeline().s_list[0].start_times.size(), 3u);
  }
  // The set's own object still has the values from the XML, which shows that the overwrites went
  // elsewhere.
  EXPECT_EQ(period.sets[0].segment_template.media_ex, "a-$Time$.m4s");
  EXPECT_EQ(period.sets[0].segment_template.presentationTimeOffset_ex, 5u);
}

// Here the lower level is a SegmentBase and the upper one a SegmentList, so the set's values go
// into the Period's kind of object. The first set's Representations read @timescale 200 and the
// second's 400, while @duration 5 comes from the Period for all three.
TEST(SegmentInheritance, TwoSetsUnderOnePeriodListEachKeepTheirOwnValues) {
  InheritedPeriod period(
      "<SegmentList timescale=\"100\" duration=\"5\"/>" +
      adaptation_set("<SegmentBase timescale=\"200\" indexRange=\"0-99\"/>", {"", ""}) +
      adaptation_set("<SegmentBase timescale=\"400\"/>", {""}));
  period.inherit();
  const struct {
    size_t set;
    size_t rep;
    uint32_t timescale;
    // Empty for the second set, which gives no @indexRange: it must not pick up the "0-99" that
    // the first set put over the same Period list.
    const char* index_range;
  } expected[] = {{0, 0, 200, "0-99"}, {0, 1, 200, "0-99"}, {1, 0, 400, ""}};
  for (const auto& e : expected) {
    const CRepresentationType_ex& rep = period.rep(e.set, e.rep);
    EXPECT_EQ(rep.seg_info_pos, 2u);
    EXPECT_EQ(rep.applied_segment_info(), 2u);
    EXPECT_EQ(rep.applied_segment_list().timescale_ex, e.timescale);
    EXPECT_EQ(rep.applied_segment_list().indexRange_ex, e.index_range);
    EXPECT_EQ(rep.applied_segment_list().duration_ex, 5u);
  }
  // The Period's list keeps its own 100 after both sets have used it, so the result doesn't depend
  // on the order of the sets.
  EXPECT_EQ(period.segment_list.timescale_ex, 100u);
}

// The first Representation gives only a source URL, the second also a range and an offset. Any
// state shared between the two would show up in the first one as a range or an offset that it
// never had.
TEST(SegmentInheritance, RepresentationsUnderOneSetListKeepTheirOwnInitialisation) {
  InheritedPeriod period(
      adaptation_set("<SegmentList timescale=\"200\" duration=\"4\"><SegmentURL "
                     "media=\"s1.m4s\"/></SegmentList>",
                     {"<SegmentBase><Initialization sourceURL=\"one.mp4\"/></SegmentBase>",
                      "<SegmentBase presentationTimeOffset=\"9\"><Initialization "
                      "sourceURL=\"two.mp4\" "
                      "range=\"0-99\"/></SegmentBase>"}));
  period.inherit();
  const CRepresentationType_ex& one = period.rep(0, 0);
  const CRepresentationType_ex& two = period.rep(0, 1);
  EXPECT_EQ(one.seg_info_pos, 1u);
  EXPECT_EQ(one.applied_segment_list().Initialisation_ex, "one.mp4");
  // The exists flags are checked rather than the text, since they tell an absent attribute from an
  // empty one.
  EXPECT_EQ(one.applied_segment_list().Initialisation_byteRange_exists, 0u);
  EXPECT_EQ(one.applied_segment_list().presentationTimeOffset_exists, 0u);
  EXPECT_EQ(two.applied_segment_list().Initialisation_ex, "two.mp4");
  EXPECT_EQ(two.applied_segment_list().Initialisation_byteRange_ex, "0-99");
  EXPECT_EQ(two.applied_segment_list().presentationTimeOffset_ex, 9u);
  // The list's own @duration survives, because the SegmentBase laid over it has none to replace it
  // with.
  EXPECT_EQ(two.applied_segment_list().duration_ex, 4u);
  // The set's list was written without an Initialization and must still have none, though both
  // Representations brought one.
  EXPECT_EQ(period.sets[0].segment_list.Initialisation_exists, 0u);
}

// Under a set's list a Representation's list takes the whole shared part; under a Period's list
// only the SegmentBase values, not @duration, @startNumber or BitstreamSwitching.
TEST(SegmentInheritance, ARepresentationListTakesWhatItsLevelAllows) {
  const std::string list =
      "<SegmentList timescale=\"90000\" duration=\"180000\" startNumber=\"7\">"
      "<BitstreamSwitching sourceURL=\"bs.mp4\"/></SegmentList>";
  const std::string own_list = "<SegmentList><SegmentURL media=\"s1.m4s\"/></SegmentList>";
  const struct {
    const char* name;
    std::string period;
    std::string set;
    // True if @duration, @startNumber and BitstreamSwitching reach the Representation's list.
    // Every expectation that differs between the two cases is derived from this flag.
    bool takes_shared_part;
  } cases[] = {
      {"under a set list", "", list, true},
      {"under a Period list", list, "", false},
  };
  for (const auto& c : cases) {
    InheritedPeriod period(c.period + adaptation_set(c.set, {own_list}));
    period.inherit();
    const CRepresentationType_ex& rep = period.rep(0, 0);
    // Position 0 in both cases: a Representation with a list of its own keeps that list and has it
    // filled, instead of laying its values over the upper one.
    EXPECT_EQ(rep.seg_info_pos, 0u) << c.name;
    const auto& merged = rep.segment_list;
    // @timescale is one of the SegmentBase values, so it arrives from either level.
    EXPECT_EQ(merged.timescale_ex, 90000u) << c.name;
    EXPECT_EQ(merged.duration_exists, c.takes_shared_part) << c.name;
    EXPECT_EQ(merged.duration_ex, c.takes_shared_part ? 180000u : 0u) << c.name;
    // An absent @startNumber reads as 1, not 0, so 1 here means that the 7 was not taken.
    EXPECT_EQ(merged.startNumber_ex, c.takes_shared_part ? 7u : 1u) << c.name;
    EXPECT_EQ(merged.BitstreamSwitching_exists, c.takes_shared_part) << c.name;
    EXPECT_EQ(merged.BitstreamSwitching_ex, c.takes_shared_part ? "bs.mp4" : "") << c.name;
  }
}

// The first Representation is bare and takes the Period's list. The second brings a template under
// that same list, which can't be combined, so the merge throws there.
TEST(SegmentInheritance, ListAndTemplateOnTwoLevelsAreRefusedAtThatRepresentation) {
  InheritedPeriod period("<SegmentList duration=\"5\"/>" +
                         adaptation_set("", {"", "<SegmentTemplate media=\"$Number$\"/>"}));
  // model_error gives back the text of the error that the call throws, so the comparison covers
  // the exact message with its line end.
  EXPECT_EQ(model_error([&] { period.inherit(); }),
            "segment_info_valid  exist segment template and segment list\n");
  // The Representation before the refused one was already completed and isn't rolled back.
  EXPECT_EQ(period.rep(0, 0).seg_info_pos, 2u);
}

// What a Representation inherits refers to its level's timeline, so that the timeline's start
// times are charged to the parse once, when it is read, however many Representations use it, bare
// or overwriting the level's values.
TEST(SegmentInheritance, InheritedCopiesShareTheTimelineOfTheirLevel) {
  // Four Representations overwrite the media; the bare one added next gets index 4, which the last
  // check relies on.
  std::vector<std::string> reps(4, "<SegmentTemplate media=\"r-$Time$.m4s\"/>");
  reps.emplace_back();
  // The timeline has 999 repeats, so 1000 starts. Reading it once fits into 2500, but charging it
  // again for each of the five Representations would not.
  zavdash::ParseBudget budget(2500);
  // Must be in place before the period is built, because the constructor is what reads the
  // timeline and spends the budget.
  const zavdash::ParseBudgetScope scope(budget);
  InheritedPeriod period(
      adaptation_set("<SegmentTemplate media=\"a-$Time$.m4s\">"
                     "<SegmentTimeline><S d=\"1\" r=\"999\"/></SegmentTimeline>"
                     "</SegmentTemplate>",
                     reps));
  const uint64_t after_reading = budget.remaining_start_times();
  period.inherit();
  EXPECT_EQ(budget.remaining_start_times(), after_reading);
  const auto& timeline = period.sets[0].segment_template.segment_timeline;
  // Without this check the loop below could pass with no timeline at all, since null pointers
  // compare equal to each other.
  ASSERT_NE(timeline, nullptr);
  for (size_t i = 0; i < reps.size(); ++i) {
    const CRepresentationType_ex& rep = period.rep(0, i);
    EXPECT_EQ(rep.seg_info_pos, 1u) << i;
    // Compares the pointers, not the contents: an equal copy of the timeline would fail here.
    EXPECT_EQ(rep.applied_segment_template().segment_timeline, timeline) << i;
  }
  EXPECT_EQ(period.rep(0, 2).applied_segment_template().media_ex, "r-$Time$.m4s");
  EXPECT_EQ(period.rep(0, 4).applied_segment_template().media_ex, "a-$Time$.m4s");
}

// ---- The merges themselves ----

CSegmentBaseType_ex base_with(uint32_t timescale, const std::string& init_url,
                              const std::string& init_range) {
  // Derives the exists flags from the arguments: a @timescale of 0 and an empty URL or range count
  // as absent. The Initialization itself is present in every case, even when both of its
  // attributes are empty.
  CSegmentBaseType_ex base;
  base.timescale_ex = timescale;
  base.timescale_exists = timescale != 0;
  base.Initialisation_exists = 1;
  base.Initialisation_ex = init_url;
  base.Initialisation_url_exists = !init_url.empty();
  base.Initialisation_byteRange_ex = init_range;
  base.Initialisation_byteRange_exists = !init_range.empty();
  return base;
}

// The upper level is the first argument and the lower one the second. With true the lower object
// is completed, with false the upper one is overwritten. The three merges build on each other, so
// their order can't be changed.
TEST(SegmentMerges, FillCompletesTheLowerLevelAndOverwriteReplacesTheUpperOne) {
  // Fill: the lower level keeps its own Initialization whole, even without a range.
  CSegmentBaseType_ex upper = base_with(100, "up.mp4", "0-9");
  CSegmentBaseType_ex lower = base_with(0, "low.mp4", "");
  lower.presentationTimeOffset_ex = 5;
  lower.presentationTimeOffset_exists = 1;
  dash_handle::merge_segment_base(&upper, &lower, true);
  // The lower object had no @timescale, so it takes the 100.
  EXPECT_EQ(lower.timescale_ex, 100u);
  EXPECT_EQ(lower.Initialisation_ex, "low.mp4");
  EXPECT_EQ(lower.Initialisation_byteRange_exists, 0u);
  // Filling writes in one direction only: the offset 5 of the lower level doesn't reach the upper
  // one.
  EXPECT_EQ(upper.presentationTimeOffset_exists, 0u);

  // Overwrite: the lower Initialization replaces the upper one with its absent range.
  dash_handle::merge_segment_base(&upper, &lower, false);
  EXPECT_EQ(upper.presentationTimeOffset_ex, 5u);
  EXPECT_EQ(upper.Initialisation_ex, "low.mp4");
  EXPECT_EQ(upper.Initialisation_byteRange_exists, 0u);
  // The old "0-9" must go along with its flag, or a reader of the text alone would pair the range
  // with the wrong URL.
  EXPECT_EQ(upper.Initialisation_byteRange_ex, "");

  // A lower level without the child takes it whole.
  CSegmentBaseType_ex bare;
  dash_handle::merge_segment_base(&lower, &bare, true);
  EXPECT_EQ(bare.Initialisation_exists, 1u);
  EXPECT_EQ(bare.Initialisation_ex, "low.mp4");
}

// The two templates have no field in common, so a complete result needs values from both sides,
// whichever way the merge goes.
TEST(SegmentMerges, TemplateMergesCarryTheSharedPartAndTheTemplates) {
  CSegmentTemplateType_ex upper;
  upper.media_ex = "up-$Number$.m4s";
  upper.media_exists = 1;
  upper.duration_ex = 4;
  upper.duration_exists = 1;
  upper.BitstreamSwitching_exists = 1;
  upper.BitstreamSwitching_ex = "bs.mp4";
  CSegmentTemplateType_ex lower;
  lower.initialisation_ex = "init.mp4";
  lower.initialisation_exists = 1;
  lower.startNumber_ex = 9;
  lower.startNumber_exists = 1;

  // Works on a copy, because the unfilled lower template is needed again for the overwrite and for
  // the null checks.
  CSegmentTemplateType_ex filled = lower;
  dash_handle::merge_segment_template(&upper, &filled, true);
  EXPECT_EQ(filled.media_ex, "up-$Number$.m4s");
  EXPECT_EQ(filled.duration_ex, 4u);
  EXPECT_EQ(filled.BitstreamSwitching_ex, "bs.mp4");
  EXPECT_EQ(filled.initialisation_ex, "init.mp4");
  EXPECT_EQ(filled.startNumber_ex, 9u);

  // Also a copy: the last checks need an upper template that never received @startNumber or the
  // initialisation.
  CSegmentTemplateType_ex overwritten = upper;
  dash_handle::merge_segment_template(&overwritten, &lower, false);
  EXPECT_EQ(overwritten.media_ex, "up-$Number$.m4s");
  EXPECT_EQ(overwritten.initialisation_ex, "init.mp4");
  EXPECT_EQ(overwritten.startNumber_ex, 9u);
  EXPECT_EQ(overwritten.duration_ex, 4u);

  // A null side is only logged: nothing is copied into the other side.
  const std::string log = zavdash::test::console_output_of([&] {
    dash_handle::merge_segment_template(nullptr, &lower, true);
    dash_handle::merge_segment_list(nullptr, nullptr);
    dash_handle::merge_segment_base(&upper, nullptr, false);
    dash_handle::merge_multi_segmentbase(&upper, nullptr, true);
  });
  // Counts the message throughout the captured output. Searching on from at + 1 moves past the
  // match just found, and the total must be 4, one for each call above.
  size_t refusals = 0;
  for (size_t at = log.find("no pre or next to merge"); at != std::string::npos;
       at = log.find("no pre or next to merge", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 4u);
  EXPECT_EQ(lower.media_exists, 0u);
  EXPECT_EQ(lower.duration_exists, 0u);
  EXPECT_EQ(upper.startNumber_exists, 0u);
  EXPECT_EQ(upper.initialisation_exists, 0u);
}

}  // namespace
