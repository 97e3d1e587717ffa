// The DRM record and the kind decision, through the loaded agent stand-in.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dash_ctrl/player/drm_handover.h"
#include "dash_drm/drm_fixture.h"
#include "zavdash/dash_module.h"

namespace zavdash::test {
namespace {

using DrmRecordTest = DrmTest;

// A Marlin licence of one entry that the agent stand-in hands out.
void give_marlin_licence(const char* content_id) {
  ZAVDRM_INFO_T licence{};
  licence.au1Bytes[ZAVDRM_MARLIN_COUNT_OFFSET] = 1;
  uint8_t* entry = licence.au1Bytes + ZAVDRM_MARLIN_ENTRIES_OFFSET;
  entry[0] = 1;
  std::memcpy(entry + 1, content_id, std::strlen(content_id));
  zavdrm_test_set_licence(ZAVDRM_KIND_MARLIN, &licence);
}

TEST_F(DrmRecordTest, DecidesTheKindByTheFirstRowThatApplies) {
  const struct {
    const char* name;
    std::string descriptors;
    uint32_t application_type;
    bool token;
    uint32_t type;
  } cases[] = {
      {"common encryption and PlayReady", protection(kCommonEncryption) + playready("AQID"), 0,
       false, IZAV_DASH_DRM_PLAYREADY20},
      {"common encryption, application PlayReady", protection(kCommonEncryption),
       IZAV_DASH_DRM_PLAYREADY20, false, IZAV_DASH_DRM_PLAYREADY20},
      {"common encryption and clear key, application PlayReady wins",
       protection(kCommonEncryption) + protection(kClearKey), IZAV_DASH_DRM_PLAYREADY20, false,
       IZAV_DASH_DRM_PLAYREADY20},
      {"common encryption and clear key", protection(kCommonEncryption) + protection(kClearKey), 0,
       false, IZAV_DASH_DRM_EME_CLEARKEY},
      {"common encryption alone", protection(kCommonEncryption), 0, false, IZAV_DASH_DRM_CENC},
      {"common encryption and Marlin, no token",
       protection(kCommonEncryption) + protection(kMarlin), 0, false, IZAV_DASH_DRM_CENC},
      {"PlayReady alone", playready("AQID"), 0, false, IZAV_DASH_DRM_PLAYREADY20},
      {"clear key alone", protection(kClearKey), 0, false, IZAV_DASH_DRM_EME_CLEARKEY},
      {"Marlin with a token", protection(kMarlin), IZAV_DASH_DRM_EME_WIDEVINE, true,
       IZAV_DASH_DRM_MARLIN_VORPELIX},
      {"nothing signalled, token, application PlayReady", "", IZAV_DASH_DRM_PLAYREADY20, true,
       IZAV_DASH_DRM_MARLIN_VORPELIX},
      {"Marlin with a token but no application type", protection(kMarlin), 0, true,
       IZAV_DASH_DRM_NONE},
      {"Marlin without a token", protection(kMarlin), IZAV_DASH_DRM_PLAYREADY20, false,
       IZAV_DASH_DRM_NONE},
      {"application Widevine, nothing signalled", "", IZAV_DASH_DRM_EME_WIDEVINE, false,
       IZAV_DASH_DRM_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build_table(c.descriptors);
    char token[] = "token";
    IZavDashPb_Drm_INFO_T record{};
    record.eDrmType = c.application_type;
    record.u4actiontoken = c.token ? token : nullptr;
    EXPECT_EQ(IZavDashPb_Drm_Judge_DrmType(kHandle, &record), c.type);
  }

  // Keys that a Marlin flow gave stay the playback's, held or handed over: the common encryption
  // signalled beside Marlin asks for no flow whose mode would overwrite theirs.
  build_table(protection(kCommonEncryption) + protection(kMarlin));
  IZavDashPb_Drm_INFO_T held{};
  held.lorq_drm.eEncryptMode = IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN;
  EXPECT_EQ(IZavDashPb_Drm_Judge_DrmType(kHandle, &held), IZAV_DASH_DRM_NONE);
  IZavDashPb_Drm_INFO_T handed{};
  handed.handed_encrypt_mode = IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN;
  EXPECT_EQ(IZavDashPb_Drm_Judge_DrmType(kHandle, &handed), IZAV_DASH_DRM_NONE);
}

TEST_F(DrmRecordTest, SetUpCopiesTheOptionsWhole) {
  const std::string custom(300, 'c');
  const std::string agent(300, 'u');
  char la_url[] = "https://licence.test/acquire";
  char token[] = "0123456789";
  uint8_t token_length = 200;  // more than the token: the agent gets no more than the copy
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.eDrmType = IZAV_DASH_DRM_PLAYREADY20;
  options.la_url = la_url;
  options.customer_data = const_cast<char*>(custom.c_str());
  options.pu1UserAgent = const_cast<char*>(agent.c_str());
  options.action_token = token;
  options.action_token_len = &token_length;
  open_with(&options);

  EXPECT_EQ(drm().eDrmType, IZAV_DASH_DRM_PLAYREADY20);
  EXPECT_EQ(std::string(drm().CUSTOMER_DATA, drm().CUSTOMER_DATA_len), custom);
  EXPECT_EQ(std::string(drm().USER_AGENT, drm().USER_AGENT_len), agent);
  EXPECT_STREQ(drm().LA_URL, la_url);
  EXPECT_EQ(drm().LA_URL_len, std::strlen(la_url));
  EXPECT_STREQ(drm().u4actiontoken, token);
  EXPECT_EQ(drm().u4actiontoken_len, 10u);

  token_length = 4;
  open_with(&options);
  EXPECT_EQ(drm().u4actiontoken_len, 4u);

  open_with(nullptr);
  EXPECT_EQ(drm().eDrmType, IZAV_DASH_DRM_NONE);
  EXPECT_EQ(drm().CUSTOMER_DATA, nullptr);
  EXPECT_EQ(drm().USER_AGENT, nullptr);
  EXPECT_EQ(drm().u4actiontoken, nullptr);
}

TEST_F(DrmRecordTest, TheApplicationsInstanceCountsOnlyWhenTheAgentReportsItValid) {
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.drm_instance = zavdrm_test_application_instance(ZAVDRM_KIND_PLAYREADY, 0);
  open_with(&options);
  EXPECT_EQ(drm().u4DrmHandle, options.drm_instance);
  EXPECT_EQ(drm().is_ApsetDRM, 0);

  options.drm_instance = zavdrm_test_application_instance(ZAVDRM_KIND_PLAYREADY, 1);
  open_with(&options);
  EXPECT_EQ(drm().is_ApsetDRM, 1);
  EXPECT_EQ(IZavDashPb_Drm_QueryResult(4, options.drm_instance), 4u);
  EXPECT_EQ(IZavDashPb_Drm_QueryResult(kHandle, 0), 1u);
}

TEST_F(DrmRecordTest, ResetClosesOnlyTheModulesInstanceAndOnlyOnce) {
  uint32_t instance = 0;
  ASSERT_EQ(zavDrmOpen(&instance, ZAVDRM_KIND_PLAYREADY, nullptr), 0);
  {
    const ControllerLock lock(__func__);
    drm().u4DrmHandle = instance;
    drm().is_DashOpenDRM = 1;
    drm().eDrmType = IZAV_DASH_DRM_CENC;  // the type has changed since the flow opened it
    IZavDashPb_Drm_reset_DRM(kHandle, &drm());
    IZavDashPb_Drm_reset_DRM(kHandle, &drm());
  }
  EXPECT_EQ(zavdrm_test_counts().closed, 1u);
  EXPECT_EQ(drm().u4DrmHandle, 0u);

  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.drm_instance = zavdrm_test_application_instance(ZAVDRM_KIND_PLAYREADY, 1);
  open_with(&options);
  {
    const ControllerLock lock(__func__);
    drm().eDrmType = IZAV_DASH_DRM_PLAYREADY20;
    IZavDashPb_Drm_reset_DRM(kHandle, &drm());
  }
  EXPECT_EQ(zavdrm_test_counts().application_closes, 0u);
  EXPECT_EQ(zavdrm_test_counts().closed, 1u);
}

// The encrypt information's entries change their layout with the mode: a Marlin entry's key id
// lies where a PlayReady entry keeps its content-id pointer. Only the copies the record made are
// freed, whatever the mode has become, and set-up clears the whole record.
TEST_F(DrmRecordTest, ClearingFreesOnlyTheContentIdCopiesWhateverTheModeBecame) {
  ZAVDRM_INFO_T licence{};
  licence.au1Bytes[ZAVDRM_MARLIN_COUNT_OFFSET] = 2;
  for (int entry = 0; entry < 2; ++entry) {
    uint8_t* bytes =
        licence.au1Bytes + ZAVDRM_MARLIN_ENTRIES_OFFSET + entry * ZAVDRM_MARLIN_ENTRY_SIZE;
    bytes[0] = 1;
    std::memcpy(bytes + 1, "urn:marlin:kid:01", 17);
    std::memset(bytes + 1 + ZAVDRM_MARLIN_CONTENT_ID_SIZE, 0xab, 16);  // no pointer
  }
  const ControllerLock lock(__func__);
  IZavDashPb_Drm_Copy_ZavDrm_Data(kHandle, &licence, &drm(), true);
  ASSERT_EQ(drm().lorq_drm.ui1_valid_cnt, 2);
  ASSERT_NE(drm().content_id_copies[1], nullptr);
  drm().lorq_drm.eEncryptMode = IZAV_PB_CTRL_ENCRYPT_MODE_PLAYREADY_EX;
  IZavDashPb_Drm_clear_CID(&drm());  // ASan sees a free of anything but the copies
  EXPECT_EQ(drm().lorq_drm.eEncryptMode, IZAV_PB_CTRL_ENCRYPT_MODE_NONE);
  EXPECT_EQ(drm().lorq_drm.ui1_valid_cnt, 0);
  for (char* copy : drm().content_id_copies) EXPECT_EQ(copy, nullptr);

  IZavDashPb_Drm_Copy_ZavDrm_Data(kHandle, &licence, &drm(), true);
  drm().is_EncryptSet = 1;
  drm().answer_pending = 1;
  ASSERT_EQ(IZavDashPb_Drm_ParamInit(kHandle, &drm(), nullptr), 0u);
  EXPECT_EQ(drm().lorq_drm.ui1_valid_cnt, 0);
  EXPECT_EQ(drm().content_id_copies[0], nullptr);
  EXPECT_EQ(drm().is_EncryptSet, 0);
  EXPECT_EQ(drm().answer_pending, 0);
}

// The back-end is told to push its data down when the keys come while it plays, is paused or is
// stopped, or while a Play that has not seen them is starting it; otherwise Play tells it.
TEST_F(DrmRecordTest, KeysArePushedDownOnlyWhereNoPlayWillDoIt) {
  build_table(protection(kCommonEncryption));
  const struct {
    uint32_t status;
    uint8_t plays_starting;
    bool pushed;
  } cases[] = {
      {kStatusOpening, 0, false},
      {kStatusOpenDone, 0, false},
      {kStatusPlayingPrebuffered, 0, false},
      {kStatusPlaying, 0, true},
      {kStatusPaused, 0, true},
      {kStatusStopped, 0, true},
      {kStatusOpenDone, 1, true},
  };
  size_t calls_before = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << int{c.plays_starting});
    {
      const ControllerLock lock(__func__);
      playback().hanle_status = c.status;
      drm().plays_starting = c.plays_starting;
      drm().eDrmType = IZAV_DASH_DRM_CENC;
    }
    ASSERT_EQ(run_on_drm_thread(), DASH_CTRL_SETENCRYPTINFO);
    handle_encrypt_info_message(kHandle);
    const std::vector<BackEndCall> calls = back_end_calls();
    ASSERT_EQ(calls.size(), calls_before + (c.pushed ? 3 : 2));
    EXPECT_EQ(calls[calls_before].name, "encrypt");
    EXPECT_EQ(calls[calls_before].value, IZAV_PB_CTRL_ENCRYPT_MODE_CENC);
    if (c.pushed) {
      EXPECT_EQ(calls[calls_before + 2].name, "dash set");
      EXPECT_EQ(calls[calls_before + 2].value, 7u);
    }
    EXPECT_EQ(drm().is_EncryptSet, 1);
    EXPECT_EQ(drm().handed_encrypt_mode, IZAV_PB_CTRL_ENCRYPT_MODE_CENC);
    calls_before = calls.size();
  }
}

// After keys that the back-end refused, the encryption query answers neither the flag nor the
// mode of a hand-over.
TEST_F(DrmRecordTest, ARefusedHandOverLeavesNeitherFlagNorMode) {
  build_table(protection(kCommonEncryption));
  {
    const ControllerLock lock(__func__);
    playback().hanle_status = kStatusPlaying;
    drm().eDrmType = IZAV_DASH_DRM_CENC;
  }
  ASSERT_EQ(run_on_drm_thread(), DASH_CTRL_SETENCRYPTINFO);
  refuse_encrypt_info(true);
  handle_encrypt_info_message(kHandle);
  refuse_encrypt_info(false);
  const ControllerLock lock(__func__);
  EXPECT_EQ(drm().is_EncryptSet, 0);
  EXPECT_EQ(drm().handed_encrypt_mode, IZAV_PB_CTRL_ENCRYPT_MODE_NONE);
}

// Marlin content with an action token that also signals common encryption: the token's flow runs
// before the MPD download and uses the token up, and the decision after the table build then
// keeps its Marlin mode and content ids.
TEST_F(DrmRecordTest, MarlinKeysOfTheTokenOutliveTheDecisionOnCommonEncryption) {
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  options.eDrmType = IZAV_DASH_DRM_MARLIN_VORPELIX;
  options.action_token = const_cast<char*>("token");
  open_with(&options);
  give_marlin_licence("urn:marlin:kid:0a0b");
  EXPECT_EQ(IZavDashPb_Drm_DRMflow(kHandle, &drm(), 1, 0), 0u);
  build_table(protection(kCommonEncryption) + protection(kMarlin));
  {
    const ControllerLock lock(__func__);
    ASSERT_EQ(drm().u4actiontoken, nullptr);
    drm().eDrmType = IZavDashPb_Drm_Judge_DrmType(kHandle, &drm());
    EXPECT_EQ(drm().eDrmType, IZAV_DASH_DRM_NONE);
  }
  EXPECT_EQ(run_on_drm_thread(), DASH_CTRL_NO_DRM_MSG);
  const ControllerLock lock(__func__);
  EXPECT_EQ(drm().lorq_drm.eEncryptMode, IZAV_PB_CTRL_ENCRYPT_MODE_MARLIN);
  ASSERT_NE(drm().lorq_drm.uEncryptInfo.tMarlin[0].pu1ContentId, nullptr);
  EXPECT_STREQ(drm().lorq_drm.uEncryptInfo.tMarlin[0].pu1ContentId, "urn:marlin:kid:0a0b");
}

// An MS3 flow that ends without licence data still leaves the content URL that the agent wrote.
TEST_F(DrmRecordTest, Ms3FlowWithoutLicenceDataKeepsTheContentUrl) {
  zavdrm_test_set_content_url("http://content.test/resolved.mpd");
  zavdrm_test_set_completion(ZAVDRM_TEST_COMPLETE_AT_ONCE, ZAVDRM_RESULT_MS3_NO_LICENCE_DATA);
  {
    const ControllerLock lock(__func__);
    drm().eDrmType = IZAV_DASH_DRM_MARLIN_VORPELIX;
    drm().is_MS3 = 1;
    std::snprintf(playback().mpd_url, sizeof playback().mpd_url, "%s",
                  "ms3:http://origin.test/a.ms3");
  }
  EXPECT_EQ(IZavDashPb_Drm_DRMflow(kHandle, &drm(), 1, 0), 0u);
  EXPECT_STREQ(playback().mpd_url, "http://content.test/resolved.mpd");
  EXPECT_EQ(drm().lorq_drm.eEncryptMode, IZAV_PB_CTRL_ENCRYPT_MODE_NONE);
}

// A failed flow gives the content up, the live refresh included, which would bring the same
// failure back at every refresh.
TEST_F(DrmRecordTest, AFailedFlowAlsoEndsTheLiveRefresh) {
  const int32_t refused[] = {-1};
  zavdrm_test_set_playready_process_results(refused, 1);
  build_table(playready("AQID"));
  {
    const ControllerLock lock(__func__);
    drm().eDrmType = IZAV_DASH_DRM_PLAYREADY20;
    g_dash_live_update[kHandle].active = 1;
  }
  ASSERT_EQ(run_on_drm_thread(), DASH_CTRL_SETENCRYPTINFO);
  handle_encrypt_info_message(kHandle);
  const ControllerLock lock(__func__);
  EXPECT_EQ(g_dash_live_update[kHandle].active, 0);
  EXPECT_EQ(playback().hanle_used, 1) << "the application closes it on event 107";
}

TEST_F(DrmRecordTest, KeyIdBecomesAMarlinContentId) {
  const uint8_t zeros[16] = {};
  const uint8_t counting[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xfe, 0xff};
  char text[48];
  IZavDashPb_Drm_KID_to_CID(zeros, text);
  EXPECT_STREQ(text, "urn:marlin:kid:00000000000000000000000000000000");
  IZavDashPb_Drm_KID_to_CID(counting, text);
  EXPECT_STREQ(text, "urn:marlin:kid:000102030405060708090a0b0c0dfeff");
}

}  // namespace
}  // namespace zavdash::test
