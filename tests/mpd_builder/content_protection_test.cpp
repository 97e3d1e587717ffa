// DRM records from ContentProtection descriptors: scheme recognition and its DRMType_flag bits,
// Marlin content ids and PlayReady headers.
#include "mpd_builder/content_protection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dash_table/record_memory.h"
#include "dash_table/records.h"
#include "mpd_binding/binding_fixture.h"
#include "mpd_builder/drm_flags.h"

namespace zavdash::test {
namespace {

constexpr char kCommonEncryption[] = "urn:mpeg:dash:mp4protection:2011";
constexpr char kClearKey[] = "urn:uuid:1077efec-c0b2-4d02-ace3-3c1e52e2fb4b";
constexpr char kMarlin[] = "urn:uuid:5E629AF5-38DA-4063-8977-97FFBD9902D4";
constexpr char kPlayReady[] = "urn:uuid:9a04f079-9840-4286-ab92-e65be0885f95";
constexpr char kPlayReadyOther[] = "urn:uuid:79f0049a-4098-8642-ab92-e65be0885f95";

std::string protection(const std::string& scheme, const std::string& content = "") {
  return "<ContentProtection schemeIdUri=\"" + scheme + "\">" + content + "</ContentProtection>";
}

std::string content_ids(const std::vector<std::string>& ids) {
  std::string text = "<mas:MarlinContentIds>";
  for (const std::string& id : ids) text += "<mas:MarlinContentId>" + id + "</mas:MarlinContentId>";
  return text + "</mas:MarlinContentIds>";
}

// Builds the DRM record of an AdaptationSet made of `descriptors`; the record is released at the
// end of the test, so that the leak check sees every buffer.
class DrmRecord : public ::testing::Test {
 protected:
  void SetUp() override { DRMType_flag = 0; }
  void TearDown() override { IZavDashPb_Table_free_DRM(drm_); }

  uint32_t build(const std::string& descriptors) {
    document_ = load_text(std::string(kMpdOpen) +
                          "<Period><AdaptationSet xmlns:mas=\"urn:marlin:mas:1-0:services:schemas:"
                          "mpd\" xmlns:mspr=\"urn:microsoft:playready\">" +
                          descriptors + "</AdaptationSet></Period></MPD>");
    set_ = document_.MPD().first().Period().first().AdaptationSet().first();
    return mpeg_dash_create_drm(&set_, &drm_);
  }
  std::string header(uint32_t index) const {
    const IZAV_DASH_PLAYREADY20_DRM_T& entry = drm_->ptPlayReady20[index];
    return std::string(reinterpret_cast<const char*>(entry.pu1Header), entry.u4HeaderLen);
  }

  MPDSchema::CMPDSchema document_;
  MPDSchema::CAdaptationSetType set_;
  IZAV_DASH_DRM_T* drm_ = nullptr;
};

TEST_F(DrmRecord, CommonEncryptionThenPlayReadyGivesPlayReadyWithBothBits) {
  ASSERT_EQ(build(protection(kCommonEncryption) +
                  protection(kPlayReady, "<mspr:pro>\n  AQID\n  BAU=\n</mspr:pro>")),
            0u);
  EXPECT_EQ(drm_->eDrmKind, DASH_DRM_TYPE_PLAYREADY);
  EXPECT_EQ(DRMType_flag, kDrmFlagCommonEncryption | kDrmFlagPlayReady);
  ASSERT_EQ(drm_->u4ContentProtectionSize, 2u);
  EXPECT_EQ(drm_->ptPlayReady20[0].pu1Header, nullptr);
  // Five bytes over two lines; the length is made even with the zero after them.
  EXPECT_EQ(header(1), std::string("\x01\x02\x03\x04\x05\x00", 6));
  EXPECT_EQ(drm_->ptMarlin[0].u4ContentIdSize + drm_->ptMarlin[1].u4ContentIdSize, 0u);
}

TEST_F(DrmRecord, EachSchemeIsRecognisedWhateverItsCase) {
  struct Case {
    std::string scheme;
    uint32_t kind;
    uint32_t flag;
  };
  const Case cases[] = {
      {kCommonEncryption, DASH_DRM_TYPE_COMMON_ENCRYPTION, kDrmFlagCommonEncryption},
      {"URN:UUID:1077EFEC-C0B2-4D02-ACE3-3C1E52E2FB4B", DASH_DRM_TYPE_CLEAR_KEY, kDrmFlagClearKey},
      {"urn:uuid:5e629af5-38da-4063-8977-97ffbd9902d4", DASH_DRM_TYPE_MARLIN, kDrmFlagMarlin},
      {kPlayReady, DASH_DRM_TYPE_PLAYREADY, kDrmFlagPlayReady},
      {kPlayReadyOther, DASH_DRM_TYPE_PLAYREADY, kDrmFlagPlayReady},
      {"urn:uuid:00000000-0000-0000-0000-000000000000", DASH_DRM_TYPE_NONE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    TearDown();
    drm_ = nullptr;
    DRMType_flag = 0;
    ASSERT_EQ(build(protection(c.scheme)), 0u);
    EXPECT_EQ(drm_->eDrmKind, c.kind);
    EXPECT_EQ(DRMType_flag, c.flag);
    EXPECT_EQ(drm_->u4ContentProtectionSize, 1u);
  }
}

TEST_F(DrmRecord, FlagsOnlyGainBitsAndTheLastRecognisedSchemeGivesTheKind) {
  DRMType_flag = kDrmFlagClearKey;
  ASSERT_EQ(build(protection(kMarlin) + protection("urn:example:other")), 0u);
  EXPECT_EQ(drm_->eDrmKind, DASH_DRM_TYPE_MARLIN);
  EXPECT_EQ(DRMType_flag, kDrmFlagClearKey | kDrmFlagMarlin);
  EXPECT_EQ(drm_->u4ContentProtectionSize, 2u);
  EXPECT_EQ(drm_->ptMarlin[1].pau1ContentIds, nullptr);
}

TEST_F(DrmRecord, MarlinContentIdsAreTrimmedInOrderAndCutToTheirSlots) {
  const std::string long_id(140, 'x');
  ASSERT_EQ(build(protection(
                kMarlin, content_ids({" \n urn:a \t", "urn:b"}) + content_ids({"urn:c", long_id}))),
            0u);
  const IZAV_DASH_MARLIN_DRM_T& marlin = drm_->ptMarlin[0];
  ASSERT_EQ(marlin.u4ContentIdSize, 4u);
  EXPECT_STREQ(marlin.pau1ContentIds[0], "urn:a");
  EXPECT_STREQ(marlin.pau1ContentIds[1], "urn:b");
  EXPECT_STREQ(marlin.pau1ContentIds[2], "urn:c");
  EXPECT_EQ(std::string(marlin.pau1ContentIds[3]), long_id.substr(0, kContentIdSize - 1));
}

TEST_F(DrmRecord, ContentIdsBeyondTheLimitAreIgnored) {
  std::vector<std::string> ids;
  for (int i = 0; i < 30; ++i) ids.push_back("id" + std::to_string(i));
  ASSERT_EQ(build(protection(kMarlin, content_ids(ids))), 0u);
  const IZAV_DASH_MARLIN_DRM_T& marlin = drm_->ptMarlin[0];
  ASSERT_EQ(marlin.u4ContentIdSize, kMaxMarlinContentIds);
  EXPECT_STREQ(marlin.pau1ContentIds[kMaxMarlinContentIds - 1], "id23");
}

TEST_F(DrmRecord, HeaderLengthsAndTheLastOfSeveralHeaders) {
  struct Case {
    const char* content;
    std::string header;
  };
  const Case cases[] = {
      {"<mspr:pro>AQIDBA</mspr:pro>", std::string("\x01\x02\x03\x04", 4)},
      {"<mspr:pro>AQIDBAU</mspr:pro>", std::string("\x01\x02\x03\x04\x05\x00", 6)},
      {"<mspr:pro>A</mspr:pro>", ""},
      {"<mspr:pro></mspr:pro>", ""},
      // The earlier header is replaced, and released: the leak check would see it.
      {"<mspr:pro>AQID</mspr:pro><mspr:prheader>BAU=</mspr:prheader>", std::string("\x04\x05", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    TearDown();
    drm_ = nullptr;
    ASSERT_EQ(build(protection(kPlayReadyOther, c.content)), 0u);
    ASSERT_NE(drm_->ptPlayReady20[0].pu1Header, nullptr);
    EXPECT_EQ(header(0), c.header);
  }
}

TEST_F(DrmRecord, APrefixedContentProtectionIsCountedButNotRead) {
  ASSERT_EQ(build(std::string("<m:ContentProtection xmlns:m=\"urn:mpeg:dash:schema:mpd:2011\" "
                              "schemeIdUri=\"") +
                  kCommonEncryption + "\"/>"),
            0u);
  EXPECT_EQ(drm_->u4ContentProtectionSize, 1u);
  EXPECT_EQ(drm_->eDrmKind, DASH_DRM_TYPE_NONE);
  EXPECT_EQ(DRMType_flag, 0u);
}

TEST_F(DrmRecord, RefusesBadArgumentsAndElementsWithoutContentProtection) {
  EXPECT_EQ(build("<Role schemeIdUri=\"urn:mpeg:dash:role:2011\" value=\"main\"/>"), 3u);
  EXPECT_EQ(drm_, nullptr);
  EXPECT_EQ(mpeg_dash_create_drm(nullptr, &drm_), 3u);
  EXPECT_EQ(mpeg_dash_create_drm(&set_, nullptr), 3u);
  IZAV_DASH_DRM_T existing{};
  IZAV_DASH_DRM_T* field = &existing;
  EXPECT_EQ(mpeg_dash_create_drm(&set_, &field), 3u);
  EXPECT_EQ(field, &existing);
}

TEST(KeyTrimming, OuterWhiteSpaceGoesInnerStays) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {" \t\n\v\f\r", ""}, {"\n key one \r\n", "key one"}, {"k", "k"}};
  for (const auto& [text, trimmed] : cases)
    EXPECT_EQ(mpeg_dash_delete_space_for_key(text), trimmed);
}

}  // namespace
}  // namespace zavdash::test
