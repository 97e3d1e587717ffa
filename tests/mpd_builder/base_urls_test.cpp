// Base-URL records of each MPD level: defaults, document order, and the level left empty when one
// BaseURL cannot be copied.
#include "mpd_builder/base_urls.h"

#include <gtest/gtest.h>

#include <string>

#include "dash_table/record_memory.h"
#include "dash_table/records.h"
#include "mpd_binding/binding_fixture.h"
#include "mpd_binding/errors.h"
#include "runtime/allocator.h"

namespace zavdash::test {
namespace {

using MPDSchema::CAdaptationSetType;
using MPDSchema::CMPDSchema;
using MPDSchema::CMPDtype;
using MPDSchema::CPeriodType;
using MPDSchema::CRepresentationType;

// The body goes directly inside the root, so it may hold BaseURL elements of the MPD itself as
// well as Periods.
CMPDSchema load_mpd(const std::string& body) {
  return load_text(std::string(kMpdOpen) + body + "</MPD>");
}

// Fills a Period record from the first Period of `body` and releases what it got at the end.
class PeriodBaseUrls : public ::testing::Test {
 protected:
  // Returns the builder's result code, 0 for success. Replacing document_ ends the tree that
  // period_ pointed into, so period_ is set again before anything reads it.
  uint32_t build(const std::string& period_content) {
    document_ = load_mpd("<Period>" + period_content + "</Period>");
    period_ = document_.MPD().first().Period().first();
    // The caller has to supply the number of BaseURL elements; the builder takes the size from the
    // record and fills in the array.
    record_.u4BaseUrlSize = static_cast<uint32_t>(period_.BaseURL().count());
    return mpeg_dash_create_baseurl(&record_, &period_, DASH_BASEURL_LEVEL_PERIOD);
  }
  void TearDown() override {
    // The strings of each record are released before the array that holds them. The null test is
    // part of the loop condition, so a level left empty is skipped whatever its size says.
    for (uint32_t i = 0; record_.ptBaseUrls != nullptr && i < record_.u4BaseUrlSize; ++i) {
      IZavDashPb_Table_free_BaseUrl(&record_.ptBaseUrls[i]);
    }
    IZavDashPb_free(record_.ptBaseUrls);
  }

  // period_ is a view into document_, which is therefore declared first and destroyed last.
  CMPDSchema document_;
  CPeriodType period_;
  IZAV_DASH_PERIOD_T record_{};
};

// Makes an absent string comparable: building a std::string from null is undefined, and a visible
// marker keeps absent apart from empty.
std::string text_or_null(const char* text) { return text == nullptr ? "(null)" : text; }

TEST_F(PeriodBaseUrls, RecordsFollowDocumentOrderWithTheirAttributesAndDefaults) {
  ASSERT_EQ(build(R"(<BaseURL>http://a.example/</BaseURL>)"
                  R"(<BaseURL serviceLocation="b" dvb:priority="0" dvb:weight="7" )"
                  R"(byteRange="$base$?r=$first$-$last$">  http://b.example/ </BaseURL>)"
                  R"(<BaseURL serviceLocation="c" dvb:priority="3">c/</BaseURL>)"),
            0u);
  struct Expected {
    const char* url;
    const char* byte_range;
    uint64_t priority;
    uint64_t weight;
    const char* service_location;
  };
  // Priority and weight are 1 when not written, but a written 0 is kept and not taken for a
  // missing value. The second URL also loses the spaces around it.
  const Expected expected[] = {
      {"http://a.example/", "(null)", 1, 1, "(null)"},
      {"http://b.example/", "$base$?r=$first$-$last$", 0, 7, "b"},
      {"c/", "(null)", 3, 1, "c"},
  };
  ASSERT_EQ(record_.u4BaseUrlSize, 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const IZAV_DASH_BASEURL_T& url = record_.ptBaseUrls[i];
    EXPECT_STREQ(url.pu1Url, expected[i].url);
    EXPECT_EQ(text_or_null(url.pu1ByteRange), expected[i].byte_range);
    EXPECT_EQ(url.u8Priority, expected[i].priority);
    EXPECT_EQ(url.u8Weight, expected[i].weight);
    EXPECT_EQ(text_or_null(url.pu1ServiceLocation), expected[i].service_location);
  }
}

TEST_F(PeriodBaseUrls, OneUncopyableBaseUrlLeavesTheLevelWithout) {
  // The first BaseURL is good in every case, so the builder already holds a copied record when it
  // reaches the empty URL, byteRange or serviceLocation and has to give it back.
  const char* const failing[] = {
      R"(<BaseURL>a/</BaseURL><BaseURL></BaseURL>)",
      R"(<BaseURL>a/</BaseURL><BaseURL byteRange="">b/</BaseURL>)",
      R"(<BaseURL serviceLocation="a">a/</BaseURL><BaseURL serviceLocation="">b/</BaseURL>)",
  };
  for (const char* content : failing) {
    SCOPED_TRACE(content);
    // Called by hand to release the previous round's record; the framework calls it once more
    // after the test. Clearing the record next keeps that second call from seeing old pointers.
    TearDown();
    record_ = {};
    EXPECT_EQ(build(content), 3u);
    // Pointer and size are reset together, so code that loops up to the size finds nothing to
    // read.
    EXPECT_EQ(record_.ptBaseUrls, nullptr);
    EXPECT_EQ(record_.u4BaseUrlSize, 0u);
  }
}

TEST_F(PeriodBaseUrls, AMalformedPriorityRaisesAfterEmptyingTheLevel) {
  // Unlike an empty value, which gives code 3, a malformed number leaves as an exception. The
  // level has to be emptied before that, since TearDown still runs afterwards and would otherwise
  // walk through records that were only partly filled.
  EXPECT_THROW(build(R"(<BaseURL serviceLocation="a">a/</BaseURL>)"
                     R"(<BaseURL dvb:priority="high">b/</BaseURL>)"),
               xmlbind::Exception);
  EXPECT_EQ(record_.ptBaseUrls, nullptr);
  EXPECT_EQ(record_.u4BaseUrlSize, 0u);
}

// Each level code selects its own record type.
TEST(BaseUrlLevels, EachLevelFillsItsOwnRecord) {
  // Each level has one BaseURL with its own text, so reading from the wrong level shows up as the
  // wrong string.
  CMPDSchema document = load_mpd(
      "<BaseURL>mpd/</BaseURL><Period><BaseURL>period/</BaseURL><AdaptationSet>"
      "<BaseURL>set/</BaseURL><Representation><BaseURL>rep/</BaseURL></Representation>"
      "</AdaptationSet></Period>");
  const CMPDtype mpd = document.MPD().first();
  const CPeriodType period = mpd.Period().first();
  const CAdaptationSetType set = period.AdaptationSet().first();
  const CRepresentationType representation = set.Representation().first();

  IZAV_DASH_MPD_T presentation{};
  IZAV_DASH_PERIOD_T period_record{};
  IZAV_DASH_ADAPTATIONSET_T set_record{};
  IZAV_DASH_REPRESENTATION_T representation_record{};
  // The builder takes the record as an untyped pointer and relies on the level code to know its
  // type, so record, view and code in a row must belong together. size and array point into that
  // same record, which lets one loop check all four types.
  struct Level {
    void* record;
    const MPDSchema::TypeBase* view;
    uint32_t level;
    uint32_t* size;
    IZAV_DASH_BASEURL_T** array;
    const char* url;
  };
  const Level levels[] = {
      {&presentation, &mpd, DASH_BASEURL_LEVEL_MPD, &presentation.u4BaseUrlSize,
       &presentation.ptBaseUrls, "mpd/"},
      {&period_record, &period, DASH_BASEURL_LEVEL_PERIOD, &period_record.u4BaseUrlSize,
       &period_record.ptBaseUrls, "period/"},
      {&set_record, &set, DASH_BASEURL_LEVEL_ADAPTATION_SET, &set_record.u4BaseUrlSize,
       &set_record.ptBaseUrls, "set/"},
      {&representation_record, &representation, DASH_BASEURL_LEVEL_REPRESENTATION,
       &representation_record.u4BaseUrlSize, &representation_record.ptBaseUrls, "rep/"},
  };
  for (const Level& level : levels) {
    SCOPED_TRACE(level.url);
    *level.size = 1;
    ASSERT_EQ(mpeg_dash_create_baseurl(level.record, level.view, level.level), 0u);
    ASSERT_NE(*level.array, nullptr);
    EXPECT_STREQ((*level.array)[0].pu1Url, level.url);
    // The size is 1, so the array pointer is also the address of its only record.
    IZavDashPb_Table_free_BaseUrl(*level.array);
    IZavDashPb_free(*level.array);
  }
}

TEST(BaseUrlLevels, BadArgumentsFailAndTouchNothing) {
  CMPDSchema document = load_mpd("<BaseURL>mpd/</BaseURL>");
  const CMPDtype mpd = document.MPD().first();
  IZAV_DASH_MPD_T presentation{};
  // A size that is not zero makes any write visible. It is still 1 at the end: refused arguments
  // leave the record alone, while a BaseURL that cannot be copied sets the size to 0.
  presentation.u4BaseUrlSize = 1;
  // The record and the view are valid here, so the level code alone causes the refusal.
  EXPECT_EQ(mpeg_dash_create_baseurl(&presentation, &mpd, 4), 3u);
  EXPECT_EQ(mpeg_dash_create_baseurl(nullptr, &mpd, DASH_BASEURL_LEVEL_MPD), 3u);
  EXPECT_EQ(mpeg_dash_create_baseurl(&presentation, nullptr, DASH_BASEURL_LEVEL_MPD), 3u);
  EXPECT_EQ(presentation.ptBaseUrls, nullptr);
  EXPECT_EQ(presentation.u4BaseUrlSize, 1u);
}

}  // namespace
}  // namespace zavdash::test
