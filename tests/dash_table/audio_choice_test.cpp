#include "dash_table/audio_choice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dash_table/audio_roles.h"
#include "dash_table/language_codes.h"
#include "dash_table/preselection_choice.h"
#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "dash_table/track_index.h"
#include "dash_table/track_roles.h"
#include "runtime/allocator.h"
#include "support/table_records.h"

// Tables are built by hand with the record allocators: one period of audio adaptation sets and
// preselections shaped by each test.

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 2;

struct AudioSet {
  const char* lang;
  uint64_t roles;
  uint32_t priority = 0;
  int32_t id = -1;
  uint32_t representations = 1;
};

struct Preselection {
  uint32_t tag;
  const char* lang;
  const char* access;
  const char* role;
  const char* components;
  const char* codecs = nullptr;
  uint32_t priority = 0;
};

IZAV_DASH_TRACK_INDEX_T& track() { return dash_track_index[kHandle]; }

void install(const std::vector<AudioSet>& sets, const std::vector<Preselection>& presels = {}) {
  auto* const table = zeroed<IZAV_DASH_TABLE_T>();
  table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
  IZAV_DASH_PERIOD_T* const period = IZavDashPb_Table_calloc_Period();
  table->ptMpd->ptPeriods = period;
  if (!sets.empty()) {
    period->u4AudioAdaptationSetSize = static_cast<uint32_t>(sets.size());
    period->ptAudioAdaptationSets =
        IZavDashPb_Table_calloc_AdaptationSet(static_cast<uint32_t>(sets.size()));
  }
  for (size_t i = 0; i < sets.size(); i++) {
    IZAV_DASH_ADAPTATIONSET_T& set = period->ptAudioAdaptationSets[i];
    set.pu1Lang = owned(sets[i].lang);
    set.u8RoleFlags = sets[i].roles;
    set.u4SelectionPriority = sets[i].priority;
    set.i4AdaptId = sets[i].id;
    set.u4RepresentationSize = sets[i].representations;
    set.ptRepresentations = IZavDashPb_Table_calloc_Representation(sets[i].representations);
  }
  if (!presels.empty()) {
    period->u4PreselectionSize = static_cast<uint32_t>(presels.size());
    period->ptPreselections =
        IZavDashPb_Table_calloc_Preselection(static_cast<uint32_t>(presels.size()));
  }
  for (size_t i = 0; i < presels.size(); i++) {
    IZAV_DASH_PRESELECTION_T& record = period->ptPreselections[i];
    record.u4Tag = presels[i].tag;
    record.pu1Lang = owned(presels[i].lang);
    record.pu1Accessibility = owned(presels[i].access);
    record.pu1Role = owned(presels[i].role);
    record.pu1Components = owned(presels[i].components);
    record.pu1Codecs = owned(presels[i].codecs);
    record.u4SelectionPriority = presels[i].priority;
  }
  dash_url_table[kHandle] = table;
}

class AudioChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(IZavDashPb_Table_init_TrackIndex(kHandle), 0u); }
  void TearDown() override { IZavDashPb_Table_destroy(kHandle); }
};

TEST(RoleWordMap, MatchesKeywordPrefixesAndLowerCasesInPlace) {
  const struct {
    const char* text;
    uint32_t type;
    const char* after;
  } cases[] = {
      {"", kRoleTypeMain, ""},
      {"MAIN", kRoleTypeMain, "main"},
      {"alt", kRoleTypeAlternate, "alt"},
      {"Supplementary", kRoleTypeSupplementary, "supplementary"},
      {"commentary", kRoleTypeCommentary, "commentary"},
      {"dub", kRoleTypeDub, "dub"},
      {"d", kRoleTypeDub, "d"},
      {"mainly", kRoleTypeNone, "mainly"},
      {"caption", kRoleTypeNone, "caption"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(IZavDashPb_Table_MapRoleType(text.data()), c.type) << c.text;
    EXPECT_EQ(text, c.after);
  }
  EXPECT_EQ(IZavDashPb_Table_MapRoleType(nullptr), kRoleTypeNone);
}

TEST(LanguageMap, GivesTheTwoLetterCodeOfAThreeLetterPrefix) {
  const struct {
    const char* asked;
    const char* code;
  } cases[] = {
      {"eng", "en"},    {"eng-GB", "en"}, {"fre", "fr"},    {"fra", "fr"},   {"ger", "de"},
      {"deu-AT", "de"}, {"mol", "mo"},    {"scc", "sr"},    {"scr", "hr"},   {"tib", "bo"},
      {"zul", "zu"},    {"ndl", "nd"},    {"bos", nullptr}, {"de", nullptr}, {"ENG", nullptr},
  };
  for (const auto& c : cases) {
    const char* const code = IZavDashPb_Table_MapPreLanguage(c.asked);
    if (c.code == nullptr) {
      EXPECT_EQ(code, nullptr) << c.asked;
    } else {
      ASSERT_NE(code, nullptr) << c.asked;
      EXPECT_STREQ(code, c.code) << c.asked;
    }
  }
  EXPECT_EQ(IZavDashPb_Table_MapPreLanguage(nullptr), nullptr);
}

TEST(LanguageMap, RowsAreThreeLettersToTwoInKeyOrderWithTheExtraRowLast) {
  ASSERT_EQ(kLanguageCodeCount, 207u);
  for (size_t row = 0; row < kLanguageCodeCount; row++) {
    EXPECT_EQ(std::strlen(kLanguageCodes[row].key), 3u) << row;
    EXPECT_EQ(std::strlen(kLanguageCodes[row].code), 2u) << row;
  }
  EXPECT_STREQ(kLanguageCodes[0].key, "aar");
  EXPECT_STREQ(kLanguageCodes[kLanguageCodeCount - 1].key, "ndl");
}

TEST_F(AudioChoiceTest, ScoresLanguageAccessibilityRoleAndPriority) {
  const struct {
    const char* name;
    std::vector<AudioSet> sets;
    const char* language;
    uint32_t sight;
    uint32_t hear;
    int32_t chosen;
  } cases[] = {
      // A role bit beside an accessibility bit earns no role points: 10100 beats 1000.
      {"language over accessibility",
       {{"en", DASH_ROLE_BIT_MAIN}, {"fr", DASH_ROLE_BIT_MAIN | DASH_ROLE_BIT_VISUALLY_IMPAIRED}},
       "eng",
       1,
       0,
       0},
      {"a role beside an accessibility bit earns nothing",
       {{"en", DASH_ROLE_BIT_MAIN | DASH_ROLE_BIT_HARD_OF_HEARING}, {"en", 0, 100}},
       "eng",
       0,
       0,
       1},
      {"hearing preference", {{"en", 0}, {"en", DASH_ROLE_BIT_HARD_OF_HEARING}}, "eng", 0, 1, 1},
      {"sight preference ignored without its bit",
       {{"en", 0, 5}, {"en", DASH_ROLE_BIT_HARD_OF_HEARING}},
       "eng",
       1,
       0,
       0},
      {"role ranks",
       {{"de", DASH_ROLE_BIT_DUB}, {"de", DASH_ROLE_BIT_MAIN}, {"de", DASH_ROLE_BIT_ALTERNATE}},
       "ger",
       0,
       0,
       1},
      {"priority decides", {{"xx", 0, 1}, {"xx", 0, 3}}, "eng", 0, 0, 1},
      {"set language must be exactly two letters",
       {{"eng", 0}, {"en-GB", 0}, {"en", 0}},
       "eng",
       0,
       0,
       2},
      {"nothing scores", {{"en", 0}, {"fr", 0}}, "xyz", 0, 0, 0},
      {"ties keep the earlier",
       {{"fr", DASH_ROLE_BIT_MAIN}, {"en", DASH_ROLE_BIT_MAIN}, {"en", DASH_ROLE_BIT_MAIN}},
       "eng",
       0,
       0,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    install(c.sets);
    EXPECT_EQ(IZavDashPb_Table_SetPreLang(kHandle, c.language, c.sight, c.hear), 0u);
    EXPECT_EQ(track().user_audio_idx, c.chosen);
    EXPECT_EQ(track().audio_seted_idx, c.chosen);
    EXPECT_EQ(track().audio_period, dash_url_table[kHandle]->ptMpd->ptPeriods);
    EXPECT_STREQ(track().audio_lang, c.sets[static_cast<size_t>(c.chosen)].lang);
    EXPECT_EQ(track().fg_user_audio, 0u);
    IZavDashPb_Table_destroy(kHandle);
  }
}

TEST_F(AudioChoiceTest, ChoicesRefuseBadArgumentsAndMissingParts) {
  uint32_t index = 0;
  EXPECT_EQ(IZavDashPb_Table_SetPreLang(kHandle, nullptr, 0, 0), 4u);
  EXPECT_EQ(IZavDashPb_Table_SetPreLang(kHandle, "e", 0, 0), 4u);
  EXPECT_EQ(IZavDashPb_Table_SetPreLang(4, "eng", 0, 0), 4u);
  EXPECT_EQ(IZavDashPb_Table_SelectAudioLang(kHandle, "eng", 0, 0, nullptr), 4u);
  EXPECT_EQ(IZavDashPb_Table_SetPreLang(kHandle, "eng", 0, 0), 1u);  // no table
  EXPECT_EQ(IZavDashPb_Table_SelectAudioLang(kHandle, "eng", 0, 0, &index), 1u);
  install({});  // a period without audio sets or preselections
  EXPECT_EQ(IZavDashPb_Table_SetPreLang(kHandle, "eng", 0, 0), 1u);
  EXPECT_EQ(IZavDashPb_Table_SelectAudioLang(kHandle, "eng", 0, 0, &index), 1u);
  EXPECT_EQ(track().user_audio_idx, -1);
  EXPECT_EQ(track().presel_comp_cnt, 0u);
}

TEST(ComponentMap, NamesSetIndicesInTheOrderOfTheIds) {
  IZAV_DASH_ADAPTATIONSET_T sets[3] = {};
  sets[0].i4AdaptId = 7;
  sets[1].i4AdaptId = 3;
  sets[2].i4AdaptId = 7;  // a second set of the same id is never named
  const struct {
    const char* components;
    std::vector<int32_t> indices;
  } cases[] = {
      {"3 7", {1, 0}}, {"  7\t3 ", {0, 1}}, {"7,3", {0}}, {"9 3", {1}}, {"x 3", {}},
      {"", {}},        {"3 3", {1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IZavDashPb_Table_MapPreComponent(c.components, sets, 3), c.indices) << c.components;
  }
  EXPECT_TRUE(IZavDashPb_Table_MapPreComponent("3", sets, 0).empty());
}

TEST_F(AudioChoiceTest, PreselectionChoiceRecordsTagCodecsAndAudioSets) {
  const std::string longCodecs(70, 'c');
  install({{"en", 0, 0, 7}, {"en", 0, 0, 3}}, {{11, "fr", nullptr, "main", "7", "ac-4.02.01.00"},
                                               {12, "en", "2", "Main", "3 7", longCodecs.c_str()},
                                               {13, "en", nullptr, "main", "3", "mhm1.0x0D"}});
  uint32_t index = 99;
  // 12 earns language and hearing (11000) but not the role, as only lower-case main counts; 13
  // earns 10100.
  ASSERT_EQ(IZavDashPb_Table_SelectAudioLang(kHandle, "eng", 0, 1, &index), 0u);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(track().presel_tag, 12u);
  EXPECT_EQ(std::string(track().presel_codecs), longCodecs.substr(0, 63));
  EXPECT_EQ(track().presel_comp_cnt, 2u);
  EXPECT_EQ(track().presel_comp_idx[0], 1);
  EXPECT_EQ(track().presel_comp_idx[1], 0);
  EXPECT_EQ(track().presel_comp_idx[2], -1);

  ASSERT_EQ(IZavDashPb_Table_SelectAudioLang(kHandle, "eng", 0, 0, &index), 0u);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(track().presel_tag, 13u);
  EXPECT_STREQ(track().presel_codecs, "mhm1.0x0D");
  EXPECT_EQ(track().presel_comp_cnt, 1u);
}

TEST_F(AudioChoiceTest, PreselectionChoiceRecordsTheWinnerEvenWhenNoAudioSetIsNamed) {
  const struct {
    const char* name;
    const char* components;
  } cases[] = {{"unknown ids", "5 6"}, {"no components", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    install({{"en", 0, 0, 1}}, {{21, "en", "1", nullptr, c.components, nullptr}});
    std::strcpy(track().presel_codecs, "stale");
    track().presel_comp_cnt = 2;
    uint32_t index = 99;
    EXPECT_EQ(IZavDashPb_Table_SelectAudioLang(kHandle, "eng", 1, 0, &index), 1u);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(track().presel_tag, 21u);
    EXPECT_STREQ(track().presel_codecs, "");
    EXPECT_EQ(track().presel_comp_cnt, 2u);
    IZavDashPb_Table_destroy(kHandle);
  }
}

TEST_F(AudioChoiceTest, MoreThanThreeNamedSetsKeepTheFirstThree) {
  install({{"en", 0, 0, 1}, {"en", 0, 0, 2}, {"en", 0, 0, 3}, {"en", 0, 0, 4}},
          {{1, "en", nullptr, nullptr, "4 3 2 1"}});
  uint32_t index = 0;
  ASSERT_EQ(IZavDashPb_Table_SelectAudioLang(kHandle, "eng", 0, 0, &index), 0u);
  EXPECT_EQ(track().presel_comp_cnt, 3u);
  EXPECT_EQ(track().presel_comp_idx[0], 3);
  EXPECT_EQ(track().presel_comp_idx[1], 2);
  EXPECT_EQ(track().presel_comp_idx[2], 1);
}

TEST_F(AudioChoiceTest, PendingAudioChangeIsReportedUntilTheLookupTakesIt) {
  uint32_t index = 77;
  EXPECT_EQ(IZavDashPb_Table_CheckAudioChangeDone(kHandle, &index), 1u);  // no table
  EXPECT_EQ(IZavDashPb_Table_SetAudio_LookupIndex(4, 1), 4u);
  install({{"en", 0}, {"fr", 0}});
  EXPECT_EQ(IZavDashPb_Table_CheckAudioChangeDone(kHandle, &index), 0u);
  EXPECT_EQ(index, 0u);

  ASSERT_EQ(IZavDashPb_Table_SetAudio_LookupIndex(kHandle, 1), 0u);
  EXPECT_EQ(track().fg_user_audio, 1u);
  EXPECT_EQ(IZavDashPb_Table_CheckAudioChangeDone(kHandle, &index), 1u);
  EXPECT_EQ(index, 1u);

  ASSERT_EQ(IZavDashPb_Table_SetAudio_LookupIndex(kHandle, 5), 0u);  // past the two sets
  EXPECT_EQ(IZavDashPb_Table_CheckAudioChangeDone(kHandle, &index), 1u);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(track().user_audio_idx, 5);

  track().fg_user_audio = 0;  // as the lookup does when it takes the index
  EXPECT_EQ(IZavDashPb_Table_CheckAudioChangeDone(kHandle, &index), 0u);
}

TEST_F(AudioChoiceTest, PresetStreamsWalkTheStreamNumbersOfTheFirstPeriod) {
  install({{"en", 0, 0, -1, 2}, {"fr", 0, 0, -1, 4}});
  IZAV_DASH_PERIOD_T* const period = dash_url_table[kHandle]->ptMpd->ptPeriods;
  period->i4DefaultSubtitleIdx = 2;
  period->u4VideoAdaptationSetSize = 1;
  period->ptVideoAdaptationSets = IZavDashPb_Table_calloc_AdaptationSet(1);
  period->ptVideoAdaptationSets[0].u4RepresentationSize = 3;
  period->ptVideoAdaptationSets[0].ptRepresentations = IZavDashPb_Table_calloc_Representation(3);

  const struct {
    const char* name;
    uint32_t type;
    int32_t user_audio, init_audio, fixed_audio, init_rep, fixed_rep;
    uint32_t adapt, rep;
  } cases[] = {
      {"initial audio", 3, -1, 5, -1, -1, -1, 1, 3},
      {"fixed audio", 3, -1, -1, 1, -1, -1, 0, 1},
      {"past every audio stream", 3, -1, 6, -1, -1, -1, 0, 0},
      {"recorded audio choice wins", 3, 1, 5, -1, -1, -1, 1, 0},
      {"initial video", 2, -1, -1, -1, 2, -1, 0, 2},
      {"fixed video", 2, -1, -1, -1, -1, 1, 0, 1},
      {"subtitle default", 4, -1, -1, -1, -1, -1, 2, 0},
      {"unknown type", 7, -1, -1, -1, -1, -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    track().user_audio_idx = c.user_audio;
    track().init_audio_ind = c.init_audio;
    track().fixed_audio_ind = c.fixed_audio;
    track().init_rep_ind = c.init_rep;
    track().fixed_rep_ind = c.fixed_rep;
    uint32_t periodIndex = 9, adapt = 9, rep = 9;
    IZavDashPb_Table_getpreSetedID(kHandle, c.type, &periodIndex, &adapt, &rep);
    EXPECT_EQ(periodIndex, 0u);
    EXPECT_EQ(adapt, c.adapt);
    EXPECT_EQ(rep, c.rep);
  }
  IZavDashPb_Table_destroy(kHandle);
  uint32_t periodIndex = 9, adapt = 9, rep = 9;
  IZavDashPb_Table_getpreSetedID(kHandle, 3, &periodIndex, &adapt, &rep);
  EXPECT_EQ(periodIndex + adapt + rep, 0u);
}

}  // namespace
}  // namespace zavdash::test
