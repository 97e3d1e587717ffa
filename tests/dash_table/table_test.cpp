/*
 * Checks how a handle's table is created, searched, replaced and released, by looking at return
 * codes, slots and records after the calls. The first tests put hand-made tables into
 * dash_url_table and query them; the later ones go through build and update, which reach the
 * extern "C" glue functions defined here. Those functions answer from the one global g_document,
 * so a script has to be stored there before the call that consumes it. Slots, facts, track index
 * and the cache reset hook outlive a test, so the fixture's teardown destroys the table of each
 * handle and puts the hook back.
 */
#include "dash_table/table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "dash_table/base_url_list.h"
#include "dash_table/lookup_cache.h"
#include "dash_table/parser_glue.h"
#include "dash_table/record_memory.h"
#include "dash_table/track_index.h"
#include "runtime/allocator.h"
#include "runtime/log.h"
#include "support/scratch_root.h"
#include "support/table_records.h"

// Tables here are built by hand with the record allocators; the address sanitizer build reports
// whatever a release leaves behind. Build and update meet a stand-in for the parser glue, which
// fills the presentation the way each test scripts it.

namespace zavdash::test {
namespace {

struct PeriodShape {
  const char* id;
  uint64_t duration_ms;
};

// A period with one video adaptation set of one representation and a few segments.
IZAV_DASH_PERIOD_T* period(const PeriodShape& shape) {
  IZAV_DASH_PERIOD_T* const record = IZavDashPb_Table_calloc_Period();
  // A longer id is cut to kPeriodIdSize - 1 characters. strncpy writes no terminator in that case,
  // so the last byte has to be zero already when the record comes from the allocator.
  std::strncpy(record->au1PeriodId, shape.id, kPeriodIdSize - 1);
  record->u8DurationMs = shape.duration_ms;
  record->pu1XlinkHref = owned("http://origin.example/period.xml");
  record->u4VideoAdaptationSetSize = 1;
  record->ptVideoAdaptationSets = IZavDashPb_Table_calloc_AdaptationSet(1);
  IZAV_DASH_ADAPTATIONSET_T& video = record->ptVideoAdaptationSets[0];
  video.pu1MimeType = owned("video/mp4");
  video.u4RepresentationSize = 1;
  video.ptRepresentations = IZavDashPb_Table_calloc_Representation(1);
  // tail holds the address of the link to fill next, first the head in the representation and then
  // the ptNext of the newest segment. The chain keeps its order and the first segment needs no
  // special case.
  IZAV_DASH_SEGMENT_T** tail = &video.ptRepresentations[0].ptMediaUrls;
  for (int i = 0; i < 3; i++) {
    *tail = IZavDashPb_Table_calloc_Segment();
    (*tail)->pu1Url = owned("seg.m4s");
    tail = &(*tail)->ptNext;
  }
  return record;
}

// Chains the periods in the order of the shapes. No shapes give a null list, which is how a test
// gets a presentation without periods.
IZAV_DASH_PERIOD_T* period_list(const std::vector<PeriodShape>& shapes) {
  IZAV_DASH_PERIOD_T* first = nullptr;
  IZAV_DASH_PERIOD_T** tail = &first;
  for (const PeriodShape& shape : shapes) {
    *tail = period(shape);
    tail = &(*tail)->ptNext;
  }
  return first;
}

IZAV_DASH_BASEURL_NODE_T* node(const char* url, const char* location) {
  IZAV_DASH_BASEURL_NODE_T* const record = zeroed<IZAV_DASH_BASEURL_NODE_T>();
  record->pu1Url = owned(url);
  record->pu1ServiceLocation = owned(location);
  record->u8Priority = 1;
  record->u8Weight = 1;
  return record;
}

void append(IZAV_DASH_BASEURL_NODE_T*& head, IZAV_DASH_BASEURL_NODE_T*& tail,
            IZAV_DASH_BASEURL_NODE_T* added) {
  // The back link has to be taken before tail moves on. For the first node tail is null, so ptPrev
  // becomes null and the node goes into head instead of a predecessor's ptNext.
  added->ptPrev = tail;
  (tail != nullptr ? tail->ptNext : head) = added;
  tail = added;
}

// Installs a table with a presentation and the given periods in the handle's slot.
IZAV_DASH_TABLE_T* install_table(uint32_t handle, std::initializer_list<PeriodShape> shapes) {
  IZAV_DASH_TABLE_T* const table = zeroed<IZAV_DASH_TABLE_T>();
  table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
  table->ptMpd->ptPeriods = period_list(shapes);
  // The slot is overwritten without releasing what it held, so the handle must have no table when
  // this is called.
  dash_url_table[handle] = table;
  return table;
}

class TableTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Runs over all handles, whichever ones the test used; this relies on destroy accepting a
    // handle without a table. A test may therefore stop at a failed assertion and still leave
    // empty slots behind.
    for (uint32_t handle = 0; handle < kHandleCount; handle++) IZavDashPb_Table_destroy(handle);
    // Comes after the destroys, because destroy calls the hook. Without this line the counting
    // hook of one test would stay installed for the next.
    set_lookup_cache_reset(&reset_lookup_state);
  }
};

// The counting hooks are lambdas without captures, so the count has to live outside them. A test
// sets it to zero just before it installs its hook.
int g_lookup_cache_resets = 0;

TEST_F(TableTest, DestroyReleasesEverythingAndEmptiesTheSlots) {
  IZAV_DASH_TABLE_T* const table = install_table(2, {{"p0", 1000}, {"p1", 2000}});
  IZAV_DASH_MPD_T& presentation = *table->ptMpd;
  presentation.u4BaseUrlSize = 1;
  presentation.ptBaseUrls = IZavDashPb_Table_calloc_BaseUrl(1);
  presentation.ptBaseUrls[0].pu1Url = owned("http://cdn.example/");
  presentation.pu1UTCTimingUrl = owned("http://time.example/");
  presentation.pu1ReportingUrl = owned("http://report.example/");
  // Two nodes in one list and one in the other make the release follow ptNext as well as both
  // heads.
  append(table->ptWhiteListHead, table->ptWhiteListTail, node("http://a.example/", "a"));
  append(table->ptWhiteListHead, table->ptWhiteListTail, node("http://b.example/", "b"));
  append(table->ptBlackListHead, table->ptBlackListTail, node("http://c.example/", "c"));
  ptReSolutionInfo[2] = zeroed<IZAV_DASH_RESOLUTION_INFO_T>();
  ptReSolutionInfo[2]->ptEntries = zeroed<IZAV_DASH_RESOLUTION_ENTRY_T>(2);
  ptReSolutionInfo[2]->u4EntrySize = 1;
  // All facts are set to values other than the defaults, so that the check of the dynamic fact
  // after destroy shows it was cleared and not merely unset.
  set_table_facts(2, TableFacts{true, true, 30.0});
  g_lookup_cache_resets = 0;
  set_lookup_cache_reset([] { g_lookup_cache_resets++; });

  EXPECT_EQ(IZavDashPb_Table_destroy(2), 0);
  EXPECT_EQ(dash_url_table[2], nullptr);
  EXPECT_EQ(ptReSolutionInfo[2], nullptr);
  EXPECT_EQ(g_lookup_cache_resets, 1);
  EXPECT_FALSE(table_facts(2).dynamic);

  // A handle without table is already in the state destroy leaves; 4 and above name no playback.
  EXPECT_EQ(IZavDashPb_Table_destroy(2), 0);
  EXPECT_EQ(IZavDashPb_Table_destroy(kHandleCount), 4);
}

TEST_F(TableTest, CurrentPeriodByIndex) {
  IZAV_DASH_PERIOD_T* const first =
      install_table(0, {{"p0", 1}, {"p1", 1}, {"p2", 1}})->ptMpd->ptPeriods;
  const struct {
    int32_t index;
    const char* id;  // null: no period
  } cases[] = {{0, "p0"}, {1, "p1"}, {2, "p2"}, {3, "p2"}, {5, "p2"}, {-1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const IZAV_DASH_PERIOD_T* const found = DashPb_Table_getCurPeriod(first, c.index);
    if (c.id == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_STREQ(found->au1PeriodId, c.id);
    }
  }
  EXPECT_EQ(DashPb_Table_getCurPeriod(nullptr, 0), nullptr);
}

TEST_F(TableTest, PresentationAndPeriodById) {
  install_table(1, {{"first", 4000}, {"second", 6000}});
  IZAV_DASH_MPD_T* presentation = nullptr;
  ASSERT_EQ(IZavDashPb_Table_getMPDByIndex(1, &presentation), 0u);
  EXPECT_EQ(presentation, dash_url_table[1]->ptMpd);
  // presentation still holds the answer of the call before, and that alone makes this call fail
  // with 4; handle and table are the same as in the successful one.
  EXPECT_EQ(IZavDashPb_Table_getMPDByIndex(1, &presentation), 4u) << "*out must be null on entry";
  // A separate null pointer, so that the 4 for handle 0 comes from its empty slot and not from a
  // pointer that is already set.
  IZAV_DASH_MPD_T* none = nullptr;
  EXPECT_EQ(IZavDashPb_Table_getMPDByIndex(0, &none), 4u);
  EXPECT_EQ(IZavDashPb_Table_getMPDByIndex(1, nullptr), 4u);
  EXPECT_EQ(IZavDashPb_Table_getMPDByIndex(kHandleCount, &none), 4u);

  IZAV_DASH_PERIOD_T* found = nullptr;
  ASSERT_EQ(IZavDashPb_Table_getPeriodByPeroidId(1, "second", &found), 0);
  EXPECT_EQ(found, presentation->ptPeriods->ptNext);
  // found is still set from the lookup above, and the answer is 1 for an unknown id, not 4. So
  // this lookup, unlike getMPDByIndex, takes an out pointer that is not null. The code 4 is kept
  // for a handle out of range or without a table.
  EXPECT_EQ(IZavDashPb_Table_getPeriodByPeroidId(1, "secon", &found), 1) << "exact comparison";
  EXPECT_EQ(IZavDashPb_Table_getPeriodByPeroidId(0, "second", &found), 4);
  EXPECT_EQ(IZavDashPb_Table_getPeriodByPeroidId(kHandleCount, "second", &found), 4);
}

TEST_F(TableTest, TimeBeforePeriodSumsTheEarlierDurations) {
  install_table(1, {{"first", 4000}, {"second", 6000}});
  const struct {
    const char* id;
    uint64_t before_ms;
  } cases[] = {{"first", 0}, {"second", 4000}, {"absent", 10000}};
  for (const auto& c : cases) {
    // Starts at 1 so that the expected 0 for the first period has to be written by the call.
    uint64_t before_ms = 1;
    EXPECT_EQ(IZavDashPb_Table_getBBPeriodTime(1, c.id, &before_ms), 0u) << c.id;
    EXPECT_EQ(before_ms, c.before_ms) << c.id;
  }
  // A table whose period list is empty still succeeds with a sum of 0, while handle 3 below, which
  // has no table at all, gives 4.
  install_table(2, {});
  uint64_t before_ms = 1;
  EXPECT_EQ(IZavDashPb_Table_getBBPeriodTime(2, "first", &before_ms), 0u);
  EXPECT_EQ(before_ms, 0u);
  EXPECT_EQ(IZavDashPb_Table_getBBPeriodTime(3, "first", &before_ms), 4u);
  EXPECT_EQ(IZavDashPb_Table_getBBPeriodTime(kHandleCount, "first", &before_ms), 4u);
}

// Two separate flags say that an anchor is there: u1Present and the first of the four ids. Taking
// the ids as a reference to an array of four makes the compiler reject a list of another length.
IZAV_DASH_PB_MPD_ANCHOR_T anchor_with(uint8_t present, const uint32_t (&ids)[4]) {
  IZAV_DASH_PB_MPD_ANCHOR_T anchor{};
  anchor.u1Present = present;
  for (size_t i = 0; i < 4; i++) anchor.au4AdaptationSetIds[i] = ids[i];
  return anchor;
}

TEST(TableAnchorTest, AnchorIdsChooseTheFirstAdaptationSetOfEachKind) {
  // The records live on the stack and own nothing, so this test needs no fixture, and they must
  // not be handed to the release functions.
  IZAV_DASH_PERIOD_T period{};
  IZAV_DASH_ADAPTATIONSET_T video[2]{};
  IZAV_DASH_ADAPTATIONSET_T audio[1]{};
  video[0].u4AdaptIndex = 0;
  video[1].u4AdaptIndex = 1;
  audio[0].u4AdaptIndex = 0;
  period.u4VideoAdaptationSetSize = 2;
  period.ptVideoAdaptationSets = video;
  period.u4AudioAdaptationSetSize = 1;
  period.ptAudioAdaptationSets = audio;

  struct Case {
    const char* name;
    uint32_t ids[4];  // given flag, video, audio, subtitle
    int32_t choice_in[3];
    int32_t choice_out[3];
  };
  const Case cases[] = {
      // The subtitle kind has no adaptation set, so it stays unchosen.
      {"all match", {1, 0, 0, 0}, {-1, -1, -1}, {0, 0, -1}},
      // Only the first set of a kind is compared; the second video set is never chosen.
      {"second video set", {1, 1, 0, 0}, {-1, -1, -1}, {-1, 0, -1}},
      {"already chosen", {1, 0, 0, 0}, {1, 2, -1}, {1, 2, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t choice[3] = {c.choice_in[0], c.choice_in[1], c.choice_in[2]};
    EXPECT_EQ(IZavDashPb_Table_getAdaptationSetById(&period, anchor_with(1, c.ids), choice), 0u);
    EXPECT_EQ(choice[0], c.choice_out[0]);
    EXPECT_EQ(choice[1], c.choice_out[1]);
    EXPECT_EQ(choice[2], c.choice_out[2]);
  }

  // A lookup needs u1Present, the given flag in the first id and a period. Each of the three calls
  // lacks one of them and gets 1, and the video choice is still -1 after them.
  const uint32_t not_given[4] = {0, 0, 0, 0};
  const uint32_t given[4] = {1, 0, 0, 0};
  int32_t choice[3] = {-1, -1, -1};
  EXPECT_EQ(IZavDashPb_Table_getAdaptationSetById(&period, anchor_with(1, not_given), choice), 1u);
  EXPECT_EQ(IZavDashPb_Table_getAdaptationSetById(&period, anchor_with(0, given), choice), 1u);
  EXPECT_EQ(IZavDashPb_Table_getAdaptationSetById(nullptr, anchor_with(1, given), choice), 1u);
  EXPECT_EQ(choice[0], -1);
}

// --- Build and update against a stand-in glue -----------------------------------------------

// What the stand-in glue answers for the document it "parses" next.
struct ScriptedDocument {
  uint32_t result = 0;
  std::function<void(IZAV_DASH_MPD_T&)> fill;  // also run when the result is a failure
  uint32_t dynamic = 0;
  uint32_t segment_timeline = 0;
  double time_shift_buffer_depth_s = 0.0;
  uint32_t min_buffer_time_s = 0;
  double max_segment_duration_s = 0.0;
};
// One script for all handles, since the glue functions carry no context of their own. It stays in
// force until the next assignment, so calls that follow each other without a new script get the
// same answers.
ScriptedDocument g_document;

uint32_t parse_scripted(IZAV_DASH_MPD_T* presentation) {
  // The fill runs before the result is returned and regardless of it, so a failing script can
  // leave a half-filled presentation that the table code then has to release.
  if (g_document.fill) g_document.fill(*presentation);
  return g_document.result;
}

}  // namespace
}  // namespace zavdash::test

extern "C" {

// These definitions take the place of the parser glue at link time, which is why they have C
// linkage and stand outside the unnamed namespace. They ignore handle and path and read the
// current script.
uint32_t IZavDashPb_ParserGlue_BuildTable(uint32_t, char*, IZAV_DASH_MPD_T* presentation) {
  return zavdash::test::parse_scripted(presentation);
}
uint32_t IZavDashPb_ParserGlue_UpdateTable(uint32_t, char*, IZAV_DASH_MPD_T* presentation) {
  return zavdash::test::parse_scripted(presentation);
}
uint32_t IZavDashPb_ParserGlue_PrepareUpdate(char*, IZAV_DASH_MPD_T* presentation,
                                             MPDParser** instance) {
  *instance = nullptr;
  return zavdash::test::parse_scripted(presentation);
}
// PrepareUpdate hands out a null instance, so there is nothing to take over or to release here.
void IZavDashPb_ParserGlue_AdoptInstance(uint32_t, MPDParser*) {}
void IZavDashPb_ParserGlue_DiscardInstance(MPDParser*) {}
uint32_t IZavDashPb_ParserGlue_GetMiniBufferTime(uint32_t, uint32_t* out) {
  *out = zavdash::test::g_document.min_buffer_time_s;
  return 0;
}
double IZavDashPb_ParserGlue_GetSubMaxSegDuration(uint32_t) {
  return zavdash::test::g_document.max_segment_duration_s;
}
uint32_t IZavDashPb_ParserGlue_DynamicMpd(uint32_t, uint32_t* out) {
  *out = zavdash::test::g_document.dynamic;
  return 0;
}
uint32_t IZavDashPb_ParserGlue_hasSegmentTimeLine(uint32_t) {
  return zavdash::test::g_document.segment_timeline;
}
double IZavDashPb_ParserGlue_GetTimeShiftBufferDepth(uint32_t) {
  return zavdash::test::g_document.time_shift_buffer_depth_s;
}
}

namespace zavdash::test {
namespace {

char g_path[] = "/tmp/manifest.mpd";

struct UrlShape {
  const char* url;
  uint64_t priority;
};

// Fills an MPD level with base URLs and a period list with one event stream in each period.
std::function<void(IZAV_DASH_MPD_T&)> document(std::vector<UrlShape> urls,
                                               std::vector<PeriodShape> periods) {
  // The shapes are captured by value, because the function is stored in g_document and runs long
  // after the vectors passed to document() are gone. Each run allocates fresh records, so one
  // script can serve several calls.
  return [urls, periods](IZAV_DASH_MPD_T& presentation) {
    presentation.u4BaseUrlSize = static_cast<uint32_t>(urls.size());
    presentation.ptBaseUrls = IZavDashPb_Table_calloc_BaseUrl(presentation.u4BaseUrlSize);
    uint32_t i = 0;
    for (const UrlShape& url : urls) {
      presentation.ptBaseUrls[i++] = {owned(url.url), nullptr, url.priority, 1, nullptr};
    }
    presentation.ptPeriods = period_list(periods);
    for (IZAV_DASH_PERIOD_T* period = presentation.ptPeriods; period != nullptr;
         period = period->ptNext) {
      period->u4EventStreamSize = 1;
      period->ptEventStreams = zeroed<IZAV_DASH_EVENTSTREAM_T>();
      IZAV_DASH_EVENTSTREAM_T& stream = period->ptEventStreams[0];
      stream.pu1SchemeIdUri = owned("urn:example:event");
      stream.u4EventSize = 2;
      stream.ptEvents = zeroed<IZAV_DASH_EVENT_T>(2);
      // Both ids repeat in each period. An event can therefore be told apart only together with
      // its period, which the test of the carried fgSend flags depends on.
      stream.ptEvents[0].u4Id = 1;
      stream.ptEvents[1].u4Id = 2;
    }
  };
}

class TableBuildTest : public TableTest {
 protected:
  // Drops the script of the test before, so that a test which calls the table functions directly
  // starts from the defaults: success, static, nothing filled in.
  void SetUp() override { g_document = ScriptedDocument{}; }

  static uint32_t build(uint32_t handle, ScriptedDocument document) {
    // The script must be in place first, since the build asks the glue for its answers during the
    // call.
    g_document = std::move(document);
    return IZavDashPb_Table_build(handle, g_path);
  }
  static uint32_t update(uint32_t handle, ScriptedDocument document) {
    g_document = std::move(document);
    return IZavDashPb_Table_update(handle, g_path);
  }
  static ScriptedDocument live(std::initializer_list<UrlShape> urls,
                               std::initializer_list<PeriodShape> periods) {
    ScriptedDocument scripted;
    // document() turns both lists into vectors before live() returns. The initializer lists could
    // not be kept in the script, as their elements do not outlive the call.
    scripted.fill = document(urls, periods);
    scripted.dynamic = 1;
    scripted.segment_timeline = 1;
    scripted.time_shift_buffer_depth_s = 60.0;
    return scripted;
  }
};

TEST_F(TableBuildTest, BuildFillsTheTableLevelValues) {
  ScriptedDocument scripted = live({}, {{"p0", 1000}});
  scripted.min_buffer_time_s = 2;
  scripted.max_segment_duration_s = 4.0;
  ASSERT_EQ(build(0, scripted), 0u);

  const IZAV_DASH_TABLE_T& table = *dash_url_table[0];
  EXPECT_EQ(table.u4MinBufferTime, 2u);
  EXPECT_DOUBLE_EQ(table.dMaxSegDuration, 4.0);
  EXPECT_EQ(table.fgReBuildResolution, 1);
  // The glue answered dynamic = 1, but the build stores that in the table facts and leaves the
  // field at 0. After an update the field is 1, as the last test here checks.
  EXPECT_EQ(table.is_dynamic, 0) << "set by the control side after the build";
  EXPECT_NE(ptReSolutionInfo[0], nullptr);
  EXPECT_TRUE(table_facts(0).dynamic);
  EXPECT_DOUBLE_EQ(table_facts(0).time_shift_buffer_depth_s, 60.0);
}

TEST_F(TableBuildTest, BuildRefusesBadArgumentsAndAnOccupiedSlot) {
  EXPECT_EQ(IZavDashPb_Table_build(kHandleCount, g_path), 4u);
  EXPECT_EQ(IZavDashPb_Table_build(0, nullptr), 4u);
  // The refused calls must not leave an empty table behind, or the build below would find the slot
  // occupied.
  EXPECT_EQ(dash_url_table[0], nullptr);

  ASSERT_EQ(build(0, live({}, {{"p0", 1000}})), 0u);
  IZAV_DASH_TABLE_T* const table = dash_url_table[0];
  // A build does not replace a table; that takes an update. Same pointer and the period id p0 show
  // that the refused document touched nothing.
  EXPECT_EQ(build(0, live({}, {{"other", 1}})), 4u);
  EXPECT_EQ(dash_url_table[0], table);
  EXPECT_STREQ(table->ptMpd->ptPeriods->au1PeriodId, "p0");
}

TEST_F(TableBuildTest, FailedBuildLeavesThePartialTableForDestroy) {
  ScriptedDocument failing = live({}, {{"p0", 1000}});
  // The glue's own code comes back unchanged from the build, which makes 20 distinguishable from
  // the 1 and 4 used elsewhere.
  failing.result = 20;
  EXPECT_EQ(build(1, failing), 20u);
  ASSERT_NE(dash_url_table[1], nullptr);
  EXPECT_FALSE(table_facts(1).dynamic) << "a failed build teaches nothing";

  // The partial table still occupies the slot, so without this destroy the second build would be
  // refused with 4.
  EXPECT_EQ(IZavDashPb_Table_destroy(1), 0);
  EXPECT_EQ(build(1, live({}, {{"p0", 1000}})), 0u);
}

TEST_F(TableBuildTest, UpdateCarriesTheFailedBaseUrlsOver) {
  ASSERT_EQ(build(0, live({{"http://a.example/", 1}, {"http://b.example/", 2}}, {{"p0", 1}})), 0u);
  // The result 0 means that another base URL remains: a.example has priority 1 and b.example
  // priority 2, so losing the first leaves the second usable.
  ASSERT_EQ(fail_over_base_url(dash_url_table[0], "http://a.example/seg.m4s"), 0u);

  // The new hosts differ from the old ones, so the failure can't be carried over by comparing
  // URLs. a2.example has the priority 1 of the failed a.example and lands in the black list;
  // b2.example with priority 2 stays the only usable one.
  ASSERT_EQ(update(0, live({{"http://a2.example/", 1}, {"http://b2.example/", 2}}, {{"p0", 1}})),
            0u);
  const IZAV_DASH_TABLE_T& table = *dash_url_table[0];
  ASSERT_NE(table.ptWhiteListHead, nullptr);
  EXPECT_STREQ(table.ptWhiteListHead->pu1Url, "http://b2.example/");
  EXPECT_EQ(table.ptWhiteListHead->ptNext, nullptr);
  ASSERT_NE(table.ptBlackListHead, nullptr);
  EXPECT_STREQ(table.ptBlackListHead->pu1Url, "http://a2.example/");
}

TEST_F(TableBuildTest, UpdateWhoseBaseUrlsAllFailedKeepsTheOldTable) {
  ASSERT_EQ(build(0, live({{"http://a.example/", 1}, {"http://b.example/", 1}}, {{"p0", 1}})), 0u);
  // Both URLs have priority 1, so failing one takes the other with it and the result is 1: none is
  // left.
  ASSERT_EQ(fail_over_base_url(dash_url_table[0], "http://a.example/seg.m4s"), 1u);
  IZAV_DASH_TABLE_T* const table = dash_url_table[0];

  // Both new URLs have the failed priority 1 as well, so the new table would start without a
  // usable one. The update gives 1, the old table stays, and the update slot is emptied.
  EXPECT_EQ(update(0, live({{"http://c.example/", 1}, {"http://d.example/", 1}}, {{"p1", 1}})), 1u);
  EXPECT_EQ(dash_url_table[0], table);
  EXPECT_EQ(dash_update_table[0], nullptr);
  EXPECT_EQ(update(0, live({}, {{"p1", 1}})), 0u) << "the next update is accepted";
}

TEST_F(TableBuildTest, FailedUpdateLeavesTheOldTableAndItsFactsWorking) {
  ASSERT_EQ(build(2, live({}, {{"p0", 1000}})), 0u);
  IZAV_DASH_TABLE_T* const table = dash_url_table[2];

  // The script's facts are the defaults: static, no timeline, depth 0. If a failed update stored
  // them, the checks for dynamic, timeline and 60.0 below would fail.
  ScriptedDocument broken;  // a static document the glue could not convert
  broken.fill = document({{"http://x.example/", 1}}, {{"bad", 1}});
  broken.result = 1;
  EXPECT_EQ(update(2, broken), 1u);
  EXPECT_EQ(dash_url_table[2], table);
  EXPECT_EQ(dash_update_table[2], nullptr);
  EXPECT_TRUE(table_facts(2).dynamic);
  EXPECT_TRUE(table_facts(2).segment_timeline);
  EXPECT_DOUBLE_EQ(table_facts(2).time_shift_buffer_depth_s, 60.0);

  EXPECT_EQ(IZavDashPb_Table_update(2, nullptr), 4u);
  char empty[] = "";
  EXPECT_EQ(IZavDashPb_Table_update(2, empty), 4u);
  EXPECT_EQ(IZavDashPb_Table_update(kHandleCount, g_path), 4u);
}

void set_log_level(const char* level) {
  write_level_file(level);
  IZavDashPb_read_loglevel();
}

// Whether the update runs in one call or in the two halves of the live refresh, its first main
// line names the handle and the file.
TEST_F(TableBuildTest, EveryUpdateLogsItsHandleAndPath) {
  struct Way {
    const char* name;
    // A plain function pointer is enough, because the lambdas below capture nothing: handle is a
    // parameter and g_path a global.
    uint32_t (*run)(uint32_t handle);
  };
  const Way ways[] = {
      {"in one call", [](uint32_t handle) { return IZavDashPb_Table_update(handle, g_path); }},
      {"prepared, then installed",
       [](uint32_t handle) {
         TableUpdate update;
         update.prepare(handle, g_path);
         return update.install(handle);
       }},
  };
  // The level is raised so that the main line is written at all. It belongs to the process and not
  // to the fixture, hence the return to 4 at the end of the test.
  set_log_level("5\n");
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_EQ(build(1, live({}, {{"p0", 1000}})), 0u);
    // Set directly and not through the update() helper, because way.run makes the update call
    // itself.
    g_document = live({}, {{"p1", 1000}});
    // Capturing starts after the build, so the output holds what the update wrote and nothing of
    // the build.
    testing::internal::CaptureStdout();
    const uint32_t result = way.run(1);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0u);
    const std::string text = "] index = 1 path = /tmp/manifest.mpd\n";
    const size_t at = output.find(text);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find(text, at + 1), std::string::npos) << "written once";
    // On the first line rfind gives npos, the largest size_t, and adding 1 wraps it to 0.
    const size_t line_start = output.rfind('\n', at) + 1;  // 0 on the first line
    // rfind with position 0 can match only at the start, so a result of 0 means that the line
    // begins with this prefix. What stands between the prefix and the expected text is left open.
    EXPECT_EQ(output.substr(line_start, at - line_start)
                  .rfind("[DASH_CTRL]Main:[IZavDashPb_Table_update][", 0),
              0u)
        << output;
    // Empties the slot for the next way, whose build would otherwise be refused.
    IZavDashPb_Table_destroy(1);
  }
  set_log_level("4\n");
}

TEST_F(TableBuildTest, UpdateKeepsWhatPointsIntoTheTableValid) {
  ASSERT_EQ(IZavDashPb_Table_init_TrackIndex(3), 0u);
  ASSERT_EQ(build(3, live({}, {{"p0", 1000}, {"p1", 1000}})), 0u);
  IZAV_DASH_TABLE_T& old_table = *dash_url_table[3];
  // Neither value is what a fresh table holds, so the zeros expected after the update show that
  // these two fields are not carried over.
  old_table.eDashType = 2;
  old_table.fgMpdAnchor = 1;
  IZAV_DASH_PERIOD_T* const old_p1 = old_table.ptMpd->ptPeriods->ptNext;
  old_p1->ptEventStreams[0].ptEvents[1].fgSend = 1;
  // Both entries point into the table that is about to be replaced. One period survives in the new
  // document and one does not, which covers both outcomes: moved to the new record, or set to
  // null.
  dash_track_index[3].audio_period = old_p1;
  dash_track_index[3].cur_period[0] = old_table.ptMpd->ptPeriods;
  g_lookup_cache_resets = 0;
  set_lookup_cache_reset([] { g_lookup_cache_resets++; });

  // p1 moves from second to first place and p2 is new, so periods have to be matched by id.
  // Matching by position would give p1 the state of p0.
  ScriptedDocument refreshed = live({}, {{"p1", 1000}, {"p2", 1000}});
  refreshed.time_shift_buffer_depth_s = 30.0;
  ASSERT_EQ(update(3, refreshed), 0u);

  const IZAV_DASH_TABLE_T& table = *dash_url_table[3];
  // From here on the checks go through the slot. old_table and old_p1 belong to the replaced table
  // and must not be read any more.
  IZAV_DASH_PERIOD_T* const p1 = table.ptMpd->ptPeriods;
  EXPECT_EQ(dash_track_index[3].audio_period, p1);
  EXPECT_EQ(dash_track_index[3].cur_period[0], nullptr) << "p0 left the presentation";
  EXPECT_EQ(p1->ptEventStreams[0].ptEvents[0].fgSend, 0);
  EXPECT_EQ(p1->ptEventStreams[0].ptEvents[1].fgSend, 1);
  // This event has the same id 2 as the one marked as sent, but sits in p2.
  EXPECT_EQ(p1->ptNext->ptEventStreams[0].ptEvents[1].fgSend, 0) << "another period";
  EXPECT_EQ(table.is_dynamic, 1);
  EXPECT_EQ(table.fgReBuildResolution, 1);
  EXPECT_EQ(table.eDashType, 0u);
  EXPECT_EQ(table.fgMpdAnchor, 0);
  EXPECT_DOUBLE_EQ(table_facts(3).time_shift_buffer_depth_s, 30.0);
  EXPECT_EQ(g_lookup_cache_resets, 1);
}

}  // namespace
}  // namespace zavdash::test
