// The DRM record and the kind decision, through the loaded agent stand-in.
#include <cstring>
#include <string>
#include <vector>

#include "dash_ctrl/player/drm_handover.h"
#include "dash_drm/drm_fixture.h"
#include "zavdash/dash_module.h"

namespace zavdash::test {
namespace {

using DrmRecordTest = DrmTest;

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
       IZAV_DASH_DRM_MARLIN},
      {"nothing signalled, token, application PlayReady", "", IZAV_DASH_DRM_PLAYREADY20, true,
       IZAV_DASH_DRM_MARLIN},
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

// Keys that come while the playback is stopped, or while Play is starting it, are handed over
// and followed by code 7 all the same: Play pushes down nothing for keys it has not seen.
TEST_F(DrmRecordTest, KeysAreHandedOverAndPushedDownInAnyStatusButFree) {
  build_table(protection(kCommonEncryption));
  size_t calls_before = 0;
  for (uint32_t status : {kStatusStopped, kStatusOpenDone, kStatusPlaying}) {
    SCOPED_TRACE(status);
    {
      const ControllerLock lock(__func__);
      playback().hanle_status = status;
      drm().eDrmType = IZAV_DASH_DRM_CENC;
    }
    ASSERT_EQ(run_on_drm_thread(), DASH_CTRL_SETENCRYPTINFO);
    handle_encrypt_info_message(kHandle);
    const std::vector<BackEndCall> calls = back_end_calls();
    ASSERT_EQ(calls.size(), calls_before + 3);
    EXPECT_EQ(calls[calls_before].name, "encrypt");
    EXPECT_EQ(calls[calls_before].value, IZAV_PB_CTRL_ENCRYPT_MODE_CENC);
    EXPECT_EQ(calls[calls_before + 2].name, "dash set");
    EXPECT_EQ(calls[calls_before + 2].value, 7u);
    calls_before = calls.size();
  }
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
