#include "dash_table/drm_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "runtime/allocator.h"
#include "support/table_records.h"

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 2;
constexpr uint32_t kCommonEncryption = 1;
constexpr uint32_t kMarlin = 2;
constexpr uint32_t kPlayReady = 5;

// One ContentProtection descriptor: a Marlin content id, a PlayReady header, either or none.
struct Descriptor {
  std::string content_id;
  std::string header;
};

IZAV_DASH_DRM_T* make_drm(uint32_t kind, const std::vector<Descriptor>& descriptors) {
  IZAV_DASH_DRM_T* drm = IZavDashPb_Table_calloc_DRM();
  drm->eDrmKind = kind;
  const uint32_t size = static_cast<uint32_t>(descriptors.size());
  drm->u4ContentProtectionSize = size;
  if (size == 0) return drm;
  drm->ptMarlin = IZavDashPb_Table_calloc_Marlin_DRM(size);
  drm->ptPlayReady20 = IZavDashPb_Table_calloc_PlayReady20_DRM(size);
  for (uint32_t j = 0; j < size; ++j) {
    const Descriptor& d = descriptors[j];
    if (!d.content_id.empty()) {
      drm->ptMarlin[j].u4ContentIdSize = 1;
      drm->ptMarlin[j].pau1ContentIds =
          static_cast<char(*)[kContentIdSize]>(IZavDashPb_malloc(kContentIdSize));
      std::strncpy(drm->ptMarlin[j].pau1ContentIds[0], d.content_id.c_str(), kContentIdSize - 1);
    }
    if (!d.header.empty()) {
      drm->ptPlayReady20[j].u4HeaderLen = static_cast<uint32_t>(d.header.size());
      drm->ptPlayReady20[j].pu1Header =
          static_cast<uint8_t*>(IZavDashPb_malloc(static_cast<uint32_t>(d.header.size())));
      std::memcpy(drm->ptPlayReady20[j].pu1Header, d.header.data(), d.header.size());
    }
  }
  return drm;
}

std::string header_of(const IZAV_DASH_DRM_INFO_T& pair) {
  if (pair.ptPlayReady20 == nullptr) return "";
  return std::string(reinterpret_cast<const char*>(pair.ptPlayReady20->pu1Header),
                     pair.ptPlayReady20->u4HeaderLen);
}

std::string content_id_of(const IZAV_DASH_DRM_INFO_T& pair) {
  if (pair.ptMarlin == nullptr) return "";
  EXPECT_EQ(pair.ptMarlin->u4ContentIdSize, 1u);
  return pair.ptMarlin->pau1ContentIds[0];
}

class DrmQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IZAV_DASH_TABLE_T* table = zeroed<IZAV_DASH_TABLE_T>();
    table->ptMpd = zeroed<IZAV_DASH_MPD_T>();
    table->ptMpd->ptPeriods = IZavDashPb_Table_calloc_Period();
    dash_url_table[kHandle] = table;
  }
  void TearDown() override {
    for (uint32_t i = 0; i < count_; ++i) {
      IZavDashPb_Table_free_Marlin_DRM(pairs_[i].ptMarlin, 1);
      IZavDashPb_Table_free_PlayReady20_DRM(pairs_[i].ptPlayReady20, 1);
    }
    IZavDashPb_Table_destroy(kHandle);
  }

  static IZAV_DASH_PERIOD_T& period() { return *dash_url_table[kHandle]->ptMpd->ptPeriods; }

  // Gives the period `count` video or thumbnail sets of `reps` representations each.
  static IZAV_DASH_ADAPTATIONSET_T* add_sets(bool thumbnail, uint32_t count, uint32_t reps) {
    IZAV_DASH_ADAPTATIONSET_T* sets = IZavDashPb_Table_calloc_AdaptationSet(count);
    for (uint32_t i = 0; i < count; ++i) {
      sets[i].u4RepresentationSize = reps;
      sets[i].ptRepresentations = IZavDashPb_Table_calloc_Representation(reps);
    }
    (thumbnail ? period().ptThumbnailAdaptationSets : period().ptVideoAdaptationSets) = sets;
    (thumbnail ? period().u4ThumbnailAdaptationSetSize : period().u4VideoAdaptationSetSize) = count;
    return sets;
  }

  uint32_t gather() { return IZavDashPb_Table_getDRMInfo(kHandle, pairs_, &count_); }

  IZAV_DASH_DRM_INFO_T pairs_[kDrmInfoPairCapacity] = {};
  uint32_t count_ = 0;
};

TEST_F(DrmQueriesTest, ProtectionIsSignalledByAnyRecordWithAKind) {
  IZAV_DASH_ADAPTATIONSET_T* sets = add_sets(false, 1, 2);
  EXPECT_EQ(IZavDashPb_Table_DrmExist(kHandle), 1u);
  sets[0].ptDrm = make_drm(0, {{"cid", ""}});
  EXPECT_EQ(IZavDashPb_Table_DrmExist(kHandle), 1u);
  sets[0].ptRepresentations[1].ptDrm = make_drm(kCommonEncryption, {});
  EXPECT_EQ(IZavDashPb_Table_DrmExist(kHandle), 0u);

  EXPECT_EQ(IZavDashPb_Table_DrmExist(4), 4u);
  count_ = 9;
  EXPECT_EQ(IZavDashPb_Table_getDRMInfo(4, pairs_, &count_), 4u);
  EXPECT_EQ(count_, 9u);
  count_ = 0;
}

TEST_F(DrmQueriesTest, PairsFollowTheWalkOrderAndHoldBothSchemesOfARecord) {
  IZAV_DASH_ADAPTATIONSET_T* sets = add_sets(false, 2, 2);
  sets[0].ptDrm = make_drm(kPlayReady, {{"", "set"}});
  sets[0].ptRepresentations[0].ptDrm = make_drm(kPlayReady, {{"", "rep0"}});
  sets[0].ptRepresentations[1].ptDrm = make_drm(kPlayReady, {{"", "rep1"}});
  sets[1].ptRepresentations[0].ptDrm = make_drm(kMarlin, {{"urn:marlin:1", ""}, {"", "pr"}});
  // Common encryption alone carries neither: it takes part but uses no pair.
  sets[1].ptRepresentations[1].ptDrm = make_drm(kCommonEncryption, {{"", ""}});

  ASSERT_EQ(gather(), 0u);
  ASSERT_EQ(count_, 4u);
  EXPECT_EQ(header_of(pairs_[0]), "set");
  EXPECT_EQ(header_of(pairs_[1]), "rep0");
  EXPECT_EQ(header_of(pairs_[2]), "rep1");
  EXPECT_EQ(pairs_[0].ptMarlin, nullptr);
  EXPECT_EQ(content_id_of(pairs_[3]), "urn:marlin:1");
  EXPECT_EQ(header_of(pairs_[3]), "pr");
  // The copies are the caller's: they survive the table.
  IZavDashPb_Table_destroy(kHandle);
  EXPECT_EQ(header_of(pairs_[1]), "rep0");
}

TEST_F(DrmQueriesTest, ThumbnailSetsTakePartOnlyWithMarlinKindsButTheirRepresentationsAlways) {
  IZAV_DASH_ADAPTATIONSET_T* thumbs = add_sets(true, 2, 1);
  thumbs[0].ptDrm = make_drm(kPlayReady, {{"", "skipped"}});
  thumbs[0].ptRepresentations[0].ptDrm = make_drm(kPlayReady, {{"", "thumb rep"}});
  thumbs[1].ptDrm = make_drm(kMarlin, {{"urn:thumb", ""}});
  ASSERT_EQ(gather(), 0u);
  ASSERT_EQ(count_, 2u);
  EXPECT_EQ(header_of(pairs_[0]), "thumb rep");
  EXPECT_EQ(content_id_of(pairs_[1]), "urn:thumb");
}

TEST_F(DrmQueriesTest, ALaterDescriptorReplacesTheCopyAndLongIdsAreCut) {
  IZAV_DASH_ADAPTATIONSET_T* sets = add_sets(false, 1, 0);
  const std::string long_id(kContentIdSize + 20, 'c');
  sets[0].ptDrm = make_drm(kMarlin, {{"first", "h1"}, {long_id, "h2"}});
  ASSERT_EQ(gather(), 0u);
  ASSERT_EQ(count_, 1u);  // the replaced copies are freed, which the leak check confirms
  EXPECT_EQ(content_id_of(pairs_[0]), long_id.substr(0, kContentIdSize - 1));
  EXPECT_EQ(header_of(pairs_[0]), "h2");
}

// Keys for only some of the records would leave the rest without: none are handed out.
TEST_F(DrmQueriesTest, MoreRecordsThanTheCapacityGiveNone) {
  constexpr uint32_t kReps = kDrmInfoPairCapacity + 1;
  IZAV_DASH_ADAPTATIONSET_T* sets = add_sets(false, 1, kReps);
  for (uint32_t r = 0; r < kReps; ++r)
    sets[0].ptRepresentations[r].ptDrm = make_drm(kPlayReady, {{"", "h" + std::to_string(r)}});
  count_ = 5;
  EXPECT_EQ(gather(), 1u);
  EXPECT_EQ(count_, 5u);
  for (const IZAV_DASH_DRM_INFO_T& pair : pairs_) EXPECT_EQ(pair.ptPlayReady20, nullptr);

  // Exactly as many as the pairs hold are all handed out.
  IZavDashPb_Table_free_DRM(sets[0].ptRepresentations[kReps - 1].ptDrm);
  sets[0].ptRepresentations[kReps - 1].ptDrm = nullptr;
  ASSERT_EQ(gather(), 0u);
  ASSERT_EQ(count_, kDrmInfoPairCapacity);
  EXPECT_EQ(header_of(pairs_[kDrmInfoPairCapacity - 1]),
            "h" + std::to_string(kDrmInfoPairCapacity - 1));
}

TEST_F(DrmQueriesTest, WithoutPeriodsNothingIsProtectedOrGathered) {
  IZavDashPb_Table_free_Period(period().ptNext);
  IZavDashPb_Table_free_Period(dash_url_table[kHandle]->ptMpd->ptPeriods);
  dash_url_table[kHandle]->ptMpd->ptPeriods = nullptr;
  EXPECT_EQ(IZavDashPb_Table_DrmExist(kHandle), 1u);
  count_ = 5;
  EXPECT_EQ(gather(), 0u);
  EXPECT_EQ(count_, 0u);
}

}  // namespace
}  // namespace zavdash::test
