/*
 * Checks the queries that report an adaptation set's language record, audio channel label and id
 * from an installed table. The fixture builds one small period by hand under handle 0; a test
 * edits those records in place, calls a query and compares the answer, and destroying the table at
 * the end releases the strings too. In the cases here, result 0 is an answer, 1 a position that is
 * not there or has no text, and 4 an unusable argument, a missing table or, for the language
 * query, a type it does not serve.
 */
#include "dash_table/language_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "runtime/allocator.h"
#include "support/table_records.h"

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 0;
constexpr uint32_t kVideo = 0;
constexpr uint32_t kAudio = 1;
constexpr uint32_t kSubtitle = 2;
constexpr uint32_t kOwnKind = 9;  // a kind the builder's map gave; no rule produces it

// One period with two sets of each of video, audio and subtitle, of two representations each.
class LanguageQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* table = zeroed<IZAV_DASH_TABLE_T>();
    table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
    IZAV_DASH_PERIOD_T* const p = IZavDashPb_Table_calloc_Period();
    give_sets(p->u4VideoAdaptationSetSize, p->ptVideoAdaptationSets);
    give_sets(p->u4AudioAdaptationSetSize, p->ptAudioAdaptationSets);
    give_sets(p->u4SubtitleAdaptationSetSize, p->ptSubtitleAdaptationSets);
    table->ptMpd->ptPeriods = p;
    dash_url_table[kHandle] = table;
  }
  void TearDown() override { IZavDashPb_Table_destroy(kHandle); }

  // Takes the count and the array pointer by reference so that one helper fills the video, audio
  // and subtitle fields alike. The sets get ids 10 and 11, which the id query test relies on.
  static void give_sets(uint32_t& count, IZAV_DASH_ADAPTATIONSET_T*& sets) {
    count = 2;
    sets = IZavDashPb_Table_calloc_AdaptationSet(2);
    for (uint32_t s = 0; s < 2; s++) {
      sets[s].i4AdaptId = static_cast<int32_t>(10 + s);
      // Kind 9 differs from 2, 3, 5 and 7, the kinds the role rules are expected to give, so a 9
      // in an answer proves that no rule replaced it.
      sets[s].u4Kind = kOwnKind;
      sets[s].u4RepresentationSize = 2;
      sets[s].ptRepresentations = IZavDashPb_Table_calloc_Representation(2);
    }
  }

  static IZAV_DASH_PERIOD_T& period() { return *dash_url_table[kHandle]->ptMpd->ptPeriods; }
  // Returns the live record, not a copy, so what a test writes through it is what the next query
  // reads.
  static IZAV_DASH_ADAPTATIONSET_T& audio(uint32_t s) { return period().ptAudioAdaptationSets[s]; }
};

TEST_F(LanguageQueriesTest, AudioRecordFromTheSet) {
  IZAV_DASH_ADAPTATIONSET_T& set = audio(1);
  set.pu1Lang = owned("deu");
  set.pu1AudioChannelConfiguration = owned("6");
  set.fgPreselEssential = 1;
  set.u4SelectionPriority = 3;
  IZAV_DASH_PB_LANG_INFO_T info = {};
  // The query fills single fields and does not clear the record first; this value has to come back
  // unchanged.
  info.u4Reserved = 0xabcd;
  EXPECT_EQ(IZavDashPb_Table_GetLangsByIdx(kHandle, kAudio, 0, 1, &info), 0u);
  EXPECT_EQ(info.u4Index, 1u);
  EXPECT_EQ(info.u4Kind, kOwnKind);
  EXPECT_STREQ(info.au1Language, "deu");
  EXPECT_STREQ(info.au1AudioChannel, "6");
  EXPECT_EQ(info.fgPreselEssential, 1);
  EXPECT_EQ(info.fgPreselSupplemental, 0);
  EXPECT_EQ(info.u4SelectionPriority, 3u);
  EXPECT_EQ(info.u4Reserved, 0xabcdu);
}

TEST_F(LanguageQueriesTest, LanguagesAreCutAndEnglishRegionsDroppedForAudioOnly) {
  const struct {
    uint32_t type;
    const char* lang;
    std::string expected;
  } cases[] = {
      {kAudio, "en-GB", "en"},
      {kAudio, "eng", "eng"},
      {kSubtitle, "en-GB", "en-GB"},
      {kAudio, "x-a-very-long-private-language-tag-of-forty",
       "x-a-very-long-private-language-tag-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    // Set 0 of the chosen kind is reused from case to case, and only the language string changes.
    IZAV_DASH_ADAPTATIONSET_T& set =
        (c.type == kAudio ? period().ptAudioAdaptationSets : period().ptSubtitleAdaptationSets)[0];
    // The table owns the string, so the one from the case before is freed before it is replaced.
    IZavDashPb_free(set.pu1Lang);
    set.pu1Lang = owned(c.lang);
    IZAV_DASH_PB_LANG_INFO_T info;
    // With no zero byte in the record beforehand, the string's terminator must come from the
    // query. The long tag is expected to keep its first 35 characters.
    std::memset(&info, 'z', sizeof info);
    EXPECT_EQ(IZavDashPb_Table_GetLangsByIdx(kHandle, c.type, 0, 0, &info), 0u);
    EXPECT_EQ(std::string(info.au1Language), c.expected);
  }
}

// The rows build on each other to show the order of the rules. 0x10 with 0x80 gives kind 3 and 0x4
// with 0x80 gives kind 5; the last row satisfies both and expects 5, so the rule for 5 comes
// later. Adding 0x2 to the pair for 5 moves the result on to 7.
TEST_F(LanguageQueriesTest, RoleRulesSetFlagsAndKinds) {
  const struct {
    uint64_t roles;
    uint32_t kind;
    uint8_t description, translation;
  } cases[] = {
      {0x4, kOwnKind, 0, 0},
      {0x100 | 0x8, kOwnKind, 1, 0},
      {0x4 | 0x40 | 0x1, 2, 0, 1},
      {0x10 | 0x80, 3, 0, 0},
      {0x4 | 0x80, 5, 0, 0},
      {0x4 | 0x80 | 0x2, 7, 0, 0},  // the last rule wins
      {0x4 | 0x1 | 0x10 | 0x80, 5, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.roles);
    audio(0).u8RoleFlags = c.roles;
    IZAV_DASH_PB_LANG_INFO_T info = {};
    EXPECT_EQ(IZavDashPb_Table_GetLangsByIdx(kHandle, kAudio, 0, 0, &info), 0u);
    EXPECT_EQ(info.u4Kind, c.kind);
    EXPECT_EQ(info.fgAudioDescription, c.description);
    EXPECT_EQ(info.fgTranslation, c.translation);

    // Video takes the kind rules only; subtitles keep their own kind whatever the roles.
    period().ptVideoAdaptationSets[0].u8RoleFlags = c.roles;
    period().ptSubtitleAdaptationSets[0].u8RoleFlags = c.roles;
    IZAV_DASH_PB_LANG_INFO_T video = {};
    // Unlike the audio query, the video query does not write the index, so the 77 must survive.
    video.u4Index = 77;
    EXPECT_EQ(IZavDashPb_Table_GetLangsByIdx(kHandle, kVideo, 0, 0, &video), 0u);
    EXPECT_EQ(video.u4Kind, c.kind);
    EXPECT_EQ(video.u4Index, 77u);
    EXPECT_EQ(video.fgAudioDescription, 0);
    IZAV_DASH_PB_LANG_INFO_T subtitle = {};
    EXPECT_EQ(IZavDashPb_Table_GetLangsByIdx(kHandle, kSubtitle, 0, 0, &subtitle), 0u);
    EXPECT_EQ(subtitle.u4Kind, kOwnKind);
  }
}

TEST_F(LanguageQueriesTest, ChannelTextFallsBackToTheFirstRepresentationThatHasOne) {
  // Representation 0 stays without text, so the search has to pass over it to reach the "2".
  audio(0).ptRepresentations[1].pu1AudioChannelConfiguration = owned("2");
  IZAV_DASH_PB_LANG_INFO_T info = {};
  EXPECT_EQ(IZavDashPb_Table_GetLangsByIdx(kHandle, kAudio, 0, 0, &info), 0u);
  EXPECT_STREQ(info.au1AudioChannel, "2");
  std::strcpy(info.au1AudioChannel, "kept");
  EXPECT_EQ(IZavDashPb_Table_GetLangsByIdx(kHandle, kAudio, 0, 1, &info), 0u);
  EXPECT_STREQ(info.au1AudioChannel, "kept") << "no text anywhere leaves the field";
}

// The size query takes no representation, so for set 0 its one answer must be enough for the
// longest label there, the 13 characters of "urn:label:5.1", even when "2" is fetched. Set 1 has
// text of its own, which serves both of its representations.
TEST_F(LanguageQueriesTest, LabelSizeCoversTheRepresentationFallback) {
  audio(0).ptRepresentations[0].pu1AudioChannelConfiguration = owned("2");
  audio(0).ptRepresentations[1].pu1AudioChannelConfiguration = owned("urn:label:5.1");
  audio(1).pu1AudioChannelConfiguration = owned("6");
  const struct {
    uint32_t set, rep;
    const char* label;
  } cases[] = {{0, 0, "2"}, {0, 1, "urn:label:5.1"}, {1, 0, "6"}, {1, 1, "6"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    uint32_t size = 0;
    EXPECT_EQ(IZavDashPb_Table_GetAudioLabelSizeByIdx(kHandle, 0, c.set, &size), 0u);
    // Asserted rather than expected, because the label is copied into a buffer of this size just
    // below. The size need not count the terminator, hence the extra byte in the allocation.
    ASSERT_GE(size, std::strlen(c.label));
    // A buffer of exactly the size the query gave; the sanitizer sees any byte beyond it.
    char* const label = static_cast<char*>(IZavDashPb_malloc(size + 1));
    EXPECT_EQ(IZavDashPb_Table_GetLabelbyIdx(kHandle, 0, c.set, c.rep, label), 0u);
    EXPECT_STREQ(label, c.label);
    IZavDashPb_free(label);
  }
  char label[8] = {};
  EXPECT_EQ(IZavDashPb_Table_GetLabelbyIdx(kHandle, 0, 0, 2, label), 1u)
      << "no such representation";
  IZavDashPb_free(audio(0).ptRepresentations[0].pu1AudioChannelConfiguration);
  // Cleared after the free so that destroying the table does not free it again. Representation 1
  // still has its label, yet the answer for representation 0 is 1: this query does not search the
  // neighbours as the language query does.
  audio(0).ptRepresentations[0].pu1AudioChannelConfiguration = nullptr;
  EXPECT_EQ(IZavDashPb_Table_GetLabelbyIdx(kHandle, 0, 0, 0, label), 1u);
}

// The signed id is passed on by plain conversion, so -1 arrives as UINT32_MAX. A refused request
// leaves the output at 0, and type 3 is answered with 1 here, where the language query answers 4.
TEST_F(LanguageQueriesTest, AdaptationSetIdAsUnsigned) {
  audio(1).i4AdaptId = -1;
  const struct {
    uint32_t type, set;
    uint32_t result, id;
  } cases[] = {{kVideo, 1, 0, 11},
               {kAudio, 1, 0, UINT32_MAX},
               {kSubtitle, 0, 0, 10},
               {kAudio, 2, 1, 0},
               {3, 0, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.set);
    uint32_t id = 0;
    EXPECT_EQ(IZavDashPb_Ctrl_GetAdpSetIdNo(kHandle, c.type, 0, c.set, &id), c.result);
    EXPECT_EQ(id, c.id);
  }
}

// The type is judged before the period: type 5 with period -1 gives 4, while a known type with
// period -1 gives 1. Index 2 is the first one past the two sets.
TEST_F(LanguageQueriesTest, RefusalsLeaveTheRecordAsItWas) {
  IZAV_DASH_PB_LANG_INFO_T info;
  std::memset(&info, 'z', sizeof info);
  const IZAV_DASH_PB_LANG_INFO_T before = info;
  uint32_t size = 0;
  const struct {
    const char* name;
    uint32_t handle, type;
    int32_t period;
    uint32_t index;
    uint32_t result;
  } cases[] = {
      {"index too large", kHandle, kAudio, 0, 2, 1},
      {"negative period", kHandle, kAudio, -1, 0, 1},
      {"thumbnail", kHandle, 3, 0, 0, 4},
      {"unknown type", kHandle, 4, 0, 0, 4},
      {"unknown type, absent period", kHandle, 5, -1, 0, 4},
      {"handle", kHandleCount, kAudio, 0, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IZavDashPb_Table_GetLangsByIdx(c.handle, c.type, c.period, c.index, &info), c.result);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
  }
  EXPECT_EQ(IZavDashPb_Table_GetLangsByIdx(kHandle, kAudio, 0, 0, nullptr), 4u);
  EXPECT_EQ(IZavDashPb_Table_GetAudioLabelSizeByIdx(kHandle, 0, 2, &size), 1u);
  EXPECT_EQ(IZavDashPb_Table_GetAudioLabelSizeByIdx(kHandle, 0, 0, nullptr), 4u);
  EXPECT_EQ(IZavDashPb_Table_GetLabelbyIdx(kHandle, 0, 0, 0, nullptr), 4u);

  // TearDown destroys the same handle again, so destroying a handle that has no table must be
  // harmless.
  IZavDashPb_Table_destroy(kHandle);
  uint32_t id = 0;
  EXPECT_EQ(IZavDashPb_Table_GetLangsByIdx(kHandle, kAudio, 0, 0, &info), 4u);
  EXPECT_EQ(IZavDashPb_Table_GetAudioLabelSizeByIdx(kHandle, 0, 0, &size), 4u);
  EXPECT_EQ(IZavDashPb_Ctrl_GetAdpSetIdNo(kHandle, kAudio, 0, 0, &id), 4u);
}

}  // namespace
}  // namespace zavdash::test
