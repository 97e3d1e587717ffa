/*
 * Checks how a table with several base URLs at one level turns them into a white list of usable
 * servers and a black list of failed ones, and how segment URLs are joined from the result. Each
 * test builds a table through TestTable, sets records at chosen levels, and then runs the
 * multi-base-URL set-up. That set-up has to come before failover, carry-over or joining from a
 * list, because it fills the white list and records the level it came from. After each move the
 * lists are read back through one walker that also checks their links. Operations that take a
 * handle find the table through a global slot that a small guard fills and clears.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dash_table/base_url_list.h"
#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "dash_table/url_join.h"
#include "runtime/allocator.h"
#include "support/table_records.h"

// The tables here are built by hand the way the table builder fills them and released whole, so
// the address sanitizer build catches a node that is lost or freed twice on its way between the
// lists.

namespace zavdash::test {
namespace {

// Defaults make a bare URL a record of priority 1, weight 1 and no location, so a test spells out
// only the values it depends on.
struct Url {
  const char* url;
  uint64_t priority = 1;
  uint64_t weight = 1;
  const char* location = nullptr;
};

// Overwrites the count and the pointer without releasing what was there. A level that already
// holds records has to be freed first, as the list-level join test does before it gives a set new
// URLs.
void set_urls(uint32_t& count, IZAV_DASH_BASEURL_T*& records, const std::vector<Url>& urls) {
  count = static_cast<uint32_t>(urls.size());
  records = IZavDashPb_Table_calloc_BaseUrl(count);
  uint32_t i = 0;
  for (const Url& url : urls) {
    // The texts are separate allocations because the table releases them together with the
    // records, and because joining trims them in place. The second member, which the tests here
    // leave out, stays null.
    records[i++] = {owned(url.url), nullptr, url.priority, url.weight, owned(url.location)};
  }
}

// A table with one period of two video and one audio adaptation sets, each with two
// representations; no base URLs until a test sets them.
class TestTable {
 public:
  // Starts from zeroed records, so both lists are empty, the levels hold no URLs and the period
  // has no successor until something sets them.
  TestTable() {
    table_ = zeroed<IZAV_DASH_TABLE_T>();
    table_->ptMpd = zeroed<IZAV_DASH_MPD_T>();
    IZAV_DASH_PERIOD_T* const period = IZavDashPb_Table_calloc_Period();
    table_->ptMpd->ptPeriods = period;
    period->u4VideoAdaptationSetSize = 2;
    period->ptVideoAdaptationSets = IZavDashPb_Table_calloc_AdaptationSet(2);
    period->u4AudioAdaptationSetSize = 1;
    period->ptAudioAdaptationSets = IZavDashPb_Table_calloc_AdaptationSet(1);
    // The accessors go through table_ and the period's arrays, so this loop can run only after
    // those arrays have been attached above.
    for (IZAV_DASH_ADAPTATIONSET_T* set : {video(0), video(1), audio()}) {
      set->u4RepresentationSize = 2;
      set->ptRepresentations = IZavDashPb_Table_calloc_Representation(2);
    }
  }
  ~TestTable() { IZavDashPb_Table_freeByPtr(table_); }
  // The destructor releases the whole table, so a copy would release the same one a second time.
  TestTable(const TestTable&) = delete;
  TestTable& operator=(const TestTable&) = delete;

  IZAV_DASH_TABLE_T& table() { return *table_; }
  IZAV_DASH_MPD_T& mpd() { return *table_->ptMpd; }
  IZAV_DASH_PERIOD_T* period() { return table_->ptMpd->ptPeriods; }
  IZAV_DASH_ADAPTATIONSET_T* video(uint32_t i) { return &period()->ptVideoAdaptationSets[i]; }
  IZAV_DASH_ADAPTATIONSET_T* audio() { return period()->ptAudioAdaptationSets; }
  IZAV_DASH_REPRESENTATION_T* rep(IZAV_DASH_ADAPTATIONSET_T* set, uint32_t i) {
    return &set->ptRepresentations[i];
  }

  void mpd_urls(const std::vector<Url>& urls) {
    set_urls(mpd().u4BaseUrlSize, mpd().ptBaseUrls, urls);
  }
  void period_urls(const std::vector<Url>& urls) {
    set_urls(period()->u4BaseUrlSize, period()->ptBaseUrls, urls);
  }
  void set_urls_of(IZAV_DASH_ADAPTATIONSET_T* set, const std::vector<Url>& urls) {
    set_urls(set->u4BaseUrlSize, set->ptBaseUrls, urls);
  }
  void rep_urls(IZAV_DASH_REPRESENTATION_T* rep, const std::vector<Url>& urls) {
    set_urls(rep->u4BaseUrlSize, rep->ptBaseUrls, urls);
  }

  // Sets up the lists from the MPD level and checks that the set-up took it.
  void white_list_from_mpd(const std::vector<Url>& urls) {
    mpd_urls(urls);
    // ASSERT macros return from the enclosing function, which is why this helper returns void. A
    // failure here ends the helper but not the test that called it.
    ASSERT_EQ(IZavDashPb_Table_multiBaseURLInit(nullptr, table_), 0u);
    ASSERT_EQ(table_->u4Position, kBaseUrlLevelMpd);
  }

  // Runs one join with the table's own MPD and period levels plus the given set and
  // representation, either of which may be null. The result code is returned and the text goes to
  // `joined`. The default size of 256 leaves ample room, so a test passes a size only when the
  // limit itself matters.
  uint32_t join(IZAV_DASH_ADAPTATIONSET_T* set, IZAV_DASH_REPRESENTATION_T* rep,
                const char* segment_url, std::string& joined, uint32_t out_size = 256) {
    // The segment URL is passed as a private heap copy, since the join drops blanks and line ends
    // and a string literal must not be written to. It lives just for this call.
    segment_ = owned(segment_url);
    // Filling the buffer with 'x' means that the terminator has to be written by the join and
    // cannot come from zeroed memory.
    std::vector<char> out(out_size, 'x');
    const SegmentUrlParts parts{
        mpd().u4BaseUrlSize, mpd().ptBaseUrls, period(), set, rep, segment_};
    const uint32_t result = join_segment_url(table_, parts, out_size, out.data());
    IZavDashPb_free(segment_);
    segment_ = nullptr;
    joined = out.data();
    return result;
  }

 private:
  IZAV_DASH_TABLE_T* table_;
  char* segment_ = nullptr;
};

// The URLs of a list from head to tail, after checking that its back links and tail agree.
std::vector<std::string> urls_of(const IZAV_DASH_BASEURL_NODE_T* head,
                                 const IZAV_DASH_BASEURL_NODE_T* tail) {
  std::vector<std::string> urls;
  // Starting from null makes the loop demand a null back link on the head as well.
  const IZAV_DASH_BASEURL_NODE_T* previous = nullptr;
  for (const IZAV_DASH_BASEURL_NODE_T* node = head; node != nullptr; node = node->ptNext) {
    EXPECT_EQ(node->ptPrev, previous);
    // A std::string must not be built from a null pointer, so a node without a URL gets a visible
    // placeholder.
    urls.emplace_back(node->pu1Url != nullptr ? node->pu1Url : "(none)");
    previous = node;
  }
  // For an empty list `previous` is still null here, so the tail must be null too. This catches a
  // removal that clears the head but leaves the tail pointing at a node that has moved.
  EXPECT_EQ(tail, previous);
  return urls;
}

std::vector<std::string> white(const IZAV_DASH_TABLE_T& table) {
  return urls_of(table.ptWhiteListHead, table.ptWhiteListTail);
}

std::vector<std::string> black(const IZAV_DASH_TABLE_T& table) {
  return urls_of(table.ptBlackListHead, table.ptBlackListTail);
}

using Names = std::vector<std::string>;

// The set-up walks down from the MPD to the first representation of the first video set and stops
// at the first level with more than one URL. Records there are sorted by rising priority number,
// whatever their order in the table.
TEST(BaseUrlSetUp, TakesTheFirstLevelWithSeveralUrlsInPriorityOrder) {
  // Within one priority the record inserted last stands first.
  const std::vector<Url> several = {
      {"p2-first/", 2}, {"p1-first/", 1}, {"p1-second/", 1}, {"p2-second/", 2}};
  // Priority 1 comes before 2. Within priority 1, p1-second/ is inserted after p1-first/ and goes
  // in front of it; the same happens to the p2 pair.
  const Names ordered = {"p1-second/", "p1-first/", "p2-second/", "p2-first/"};
  struct Case {
    const char* name;
    uint32_t level;
  };
  for (const Case& c : {Case{"mpd", kBaseUrlLevelMpd}, Case{"period", kBaseUrlLevelPeriod},
                        Case{"video set", kBaseUrlLevelAdaptationSet},
                        Case{"representation", kBaseUrlLevelRepresentation}}) {
    SCOPED_TRACE(c.name);
    TestTable t;
    // Every level above the list level has a single URL, and the levels below it have several
    // that must be ignored.
    const std::vector<Url> single = {{"http://single.example/"}};
    const std::vector<Url> ignored = {{"below-a/"}, {"below-b/"}};
    // Relies on the level constants rising from the MPD down to the representation. For the period
    // case the MPD gets `single`, the period gets `several`, and the video set and representation
    // get `ignored`.
    auto urls_for = [&](uint32_t level) {
      return level < c.level ? single : level == c.level ? several : ignored;
    };
    t.mpd_urls(urls_for(kBaseUrlLevelMpd));
    t.period_urls(urls_for(kBaseUrlLevelPeriod));
    t.set_urls_of(t.video(0), urls_for(kBaseUrlLevelAdaptationSet));
    t.rep_urls(t.rep(t.video(0), 0), urls_for(kBaseUrlLevelRepresentation));
    ASSERT_EQ(IZavDashPb_Table_multiBaseURLInit(nullptr, &t.table()), 0u);
    EXPECT_EQ(t.table().u4Position, c.level);
    // The exact order can be compared although the weights are equal, because the set-up orders by
    // priority and insertion and makes no weighted draw.
    EXPECT_EQ(white(t.table()), ordered);
  }
}

TEST(BaseUrlSetUp, NoLevelWithSeveralUrlsLeavesTheListsEmpty) {
  TestTable t;
  t.mpd_urls({{"http://a.example/"}});
  // Several URLs on the second video set and the audio set do not count.
  t.set_urls_of(t.video(1), {{"v-a/"}, {"v-b/"}});
  t.set_urls_of(t.audio(), {{"a-a/"}, {"a-b/"}});
  // Presets a wrong level, so that the check below proves the set-up resets the position even when
  // it finds no list.
  t.table().u4Position = kBaseUrlLevelPeriod;
  EXPECT_EQ(IZavDashPb_Table_multiBaseURLInit(nullptr, &t.table()), 0u);
  EXPECT_EQ(t.table().u4Position, kBaseUrlLevelNone);
  EXPECT_EQ(t.table().ptWhiteListHead, nullptr);

  // A table without an MPD is an error with its own code, 4, unlike an MPD that merely has no
  // level with several URLs, which gives 0.
  IZAV_DASH_TABLE_T bare{};
  EXPECT_EQ(IZavDashPb_Table_multiBaseURLInit(nullptr, &bare), 4u);
}

TEST(BaseUrlSetUp, LeavesOutRecordsOfAFailedPriorityAndLocation) {
  TestTable t;
  IZAV_DASH_BASEURL_T failed_record{nullptr, nullptr, 2, 1, const_cast<char*>("east")};
  // The node gets its own copies of the texts, so a record on the stack that points at a literal
  // is enough here.
  IZAV_DASH_BASEURL_NODE_T* const failed = IZavDashPb_Table_BaseURLAlloc(&failed_record);
  // Only the record with both the priority and the location of the failed node is left out.
  t.mpd_urls({{"east-2/", 2, 1, "east"}, {"west-2/", 2, 1, "west"}, {"east-1/", 1, 1, "east"}});
  EXPECT_EQ(IZavDashPb_Table_multiBaseURLInit(failed, &t.table()), 0u);
  EXPECT_EQ(white(t.table()), (Names{"east-1/", "west-2/"}));
  // The failed node is only compared against and joins neither list, so the table's release does
  // not cover it and the test has to free it.
  DashPb_Table_freeBaseURLNode(failed);
}

TEST(BaseUrlNode, CopiesOnlyTextsThatAreNotEmpty) {
  IZAV_DASH_BASEURL_T record{const_cast<char*>("http://a.example/"), const_cast<char*>("0-9"), 3, 7,
                             const_cast<char*>("")};
  IZAV_DASH_BASEURL_NODE_T* const node = IZavDashPb_Table_BaseURLAlloc(&record);
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->pu1Url, "http://a.example/");
  // The pointer must differ from the record's: node and record are released separately, and a
  // shared text would be freed twice.
  EXPECT_NE(node->pu1Url, record.pu1Url);
  EXPECT_EQ(node->pu1ByteRange, nullptr);
  // An empty location becomes null, so later code has one form of "no location" to test for.
  EXPECT_EQ(node->pu1ServiceLocation, nullptr);
  EXPECT_EQ(node->u8Priority, 3u);
  EXPECT_EQ(node->u8Weight, 7u);
  DashPb_Table_freeBaseURLNode(node);
  EXPECT_EQ(IZavDashPb_Table_BaseURLAlloc(nullptr), nullptr);
}

// The draw may reorder nodes of the best priority but must not reach past them. worse/ has weight
// 50 against a total of 4 in the better group, so a draw that counted the whole list would soon
// put it at the head.
TEST(WeightedPick, StaysWithinTheBestPriority) {
  TestTable t;
  t.white_list_from_mpd({{"worse/", 2, 50}, {"b/", 1, 3}, {"a/", 1, 1}});
  std::set<std::string> heads;
  for (int i = 0; i < 200; i++) {
    ASSERT_EQ(DashPb_Table_arrangeBaseURL(&t.table().ptWhiteListHead, &t.table().ptWhiteListTail),
              0u);
    heads.insert(t.table().ptWhiteListHead->pu1Url);
    // Reading the list through white() after each draw also checks the links, so a node lost or
    // miswired by a move shows up in the round that caused it.
    const Names list = white(t.table());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back(), "worse/");
  }
  // With weights 1 and 3, 200 draws meet both.
  EXPECT_EQ(heads, (std::set<std::string>{"a/", "b/"}));
}

// These cases have one possible result each although the pick is random: either a single node of
// the best priority carries weight, or there is nothing to draw from.
TEST(WeightedPick, WeightsDecideTheHead) {
  struct Case {
    const char* name;
    std::vector<Url> urls;  // inserted in this order, so the last stands first
    const char* head;
  };
  // In the second case the list starts as head/, middle/, tail/ and the weights are 0, 0 and 1, so
  // tail/ is drawn and moved to the front. The tail pointer must then step back to middle/, which
  // white() verifies.
  const Case cases[] = {
      {"zero weight never drawn", {{"weighted/", 1, 1}, {"unweighted/", 1, 0}}, "weighted/"},
      {"drawn node moves to the tail's place too",
       {{"tail/", 1, 1}, {"middle/", 1, 0}, {"head/", 1, 0}},
       "tail/"},
      {"weight sum 0 keeps the order", {{"second/", 1, 0}, {"first/", 1, 0}}, "first/"},
      {"group of one keeps the head", {{"other/", 2, 9}, {"only/", 1, 0}}, "only/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTable t;
    t.white_list_from_mpd(c.urls);
    EXPECT_EQ(DashPb_Table_arrangeBaseURL(&t.table().ptWhiteListHead, &t.table().ptWhiteListTail),
              0u);
    EXPECT_EQ(white(t.table()).front(), c.head);
  }
  // An empty list has no head to choose, and that is reported as 1 rather than as an unchanged
  // list.
  IZAV_DASH_BASEURL_NODE_T* head = nullptr;
  IZAV_DASH_BASEURL_NODE_T* tail = nullptr;
  EXPECT_EQ(DashPb_Table_arrangeBaseURL(&head, &tail), 1u);
}

// The white list of the failover cases, head first: two servers of priority 1, one of 2 at the
// first server's location, one of 3 elsewhere.
void fill_failover_list(TestTable& t) {
  // Listed worst first, since the later of two records with equal priority stands in front: p1a
  // comes after p1b and ends up at the head. p1b has weight 0, so a weighted draw within priority
  // 1 could pick only p1a.
  t.white_list_from_mpd({{"http://p3.example/", 3, 1, "far"},
                         {"http://p2.example/", 2, 1, "near"},
                         {"http://p1b.example/", 1, 0, "other"},
                         {"http://p1a.example/dash/", 1, 1, "near"}});
  ASSERT_EQ(white(t.table()).front(), "http://p1a.example/dash/");
}

// One failed URL takes its neighbours with it. p1a has priority 1 and location "near", so p1b
// leaves for sharing the priority and p2 for sharing the location; p3 shares neither and stays.
TEST(Failover, MovesThePriorityGroupAndTheLocationToTheBlackList) {
  TestTable t;
  fill_failover_list(t);
  // The failed URL is the full segment URL, and the server is recognised by the base URL that it
  // begins with.
  EXPECT_EQ(fail_over_base_url(&t.table(), "http://p1a.example/dash/video/seg-7.m4s"), 0u);
  EXPECT_EQ(black(t.table()),
            (Names{"http://p1a.example/dash/", "http://p1b.example/", "http://p2.example/"}));
  EXPECT_EQ(white(t.table()), (Names{"http://p3.example/"}));

  // A late report for a server that already failed changes nothing.
  EXPECT_EQ(fail_over_base_url(&t.table(), "http://p2.example/seg-8.m4s"), 0u);
  EXPECT_EQ(white(t.table()), (Names{"http://p3.example/"}));

  // The result is 1 although the move succeeds, because the white list is now empty and there is
  // nowhere left to go. The same code stands for an unknown server, so callers cannot tell the two
  // apart by the result alone.
  EXPECT_EQ(fail_over_base_url(&t.table(), "http://p3.example/seg-8.m4s"), 1u);
  EXPECT_EQ(white(t.table()), Names{});
  EXPECT_EQ(black(t.table()).back(), "http://p3.example/");
  EXPECT_EQ(fail_over_base_url(&t.table(), "http://p3.example/seg-8.m4s"), 1u);
}

TEST(Failover, UnnamedOrMissingUrlsMoveNothing) {
  struct Case {
    const char* name;
    const char* failed_url;
    uint32_t result;
  };
  // No URL, null or empty, counts as nothing to do and gives 0, while a URL that matches no node
  // gives 1. The last case holds a known base URL in its query, which must not count: an absolute
  // base URL has to match from the first character.
  const Case cases[] = {
      {"no failed URL", nullptr, 0},
      {"empty failed URL", "", 0},
      {"unknown server", "http://elsewhere.example/dash/seg.m4s", 1},
      {"base URL only inside the path", "http://elsewhere.example/?http://p1a.example/dash/", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTable t;
    fill_failover_list(t);
    EXPECT_EQ(fail_over_base_url(&t.table(), c.failed_url), c.result);
    EXPECT_EQ(white(t.table()).size(), 4u);
    EXPECT_EQ(black(t.table()), Names{});
  }
  // A table whose lists were not set up answers like one whose servers have all failed; a null
  // table has the separate code 4.
  TestTable empty;
  EXPECT_EQ(fail_over_base_url(&empty.table(), "http://p1a.example/x"), 1u);
  EXPECT_EQ(fail_over_base_url(nullptr, "http://p1a.example/x"), 4u);
}

TEST(Failover, RelativeBaseUrlsAreMatchedInTheResolvedUrl) {
  TestTable t;
  // cdn1/ has priority 1 and is met first on the white list. Its text also occurs inside
  // "eu-cdn1/", so a plain substring search would blame the wrong server; a match has to begin at
  // a path segment.
  t.white_list_from_mpd({{"eu-cdn1/", 2, 1}, {"cdn1/", 1, 1}});
  // "cdn1/" must not be taken for the "eu-cdn1/" that the request went to.
  EXPECT_EQ(fail_over_base_url(&t.table(), "http://origin.example/live/eu-cdn1/seg.m4s"), 0u);
  // Neither record has a location, yet only one moves. Two missing locations do not count as the
  // same location, otherwise a single failure would empty a list without locations.
  EXPECT_EQ(black(t.table()), (Names{"eu-cdn1/"}));
  // A URL that was not resolved against an origin matches as well when it starts with the relative
  // base. That removes the last node, hence 1.
  EXPECT_EQ(fail_over_base_url(&t.table(), "cdn1/seg.m4s"), 1u);
  EXPECT_EQ(black(t.table()), (Names{"eu-cdn1/", "cdn1/"}));
}

TEST(Failover, ServiceLocationsAreComparedWhole) {
  TestTable t;
  t.white_list_from_mpd({{"http://b.example/", 2, 1, "location-with-a-long-name-two"},
                         {"http://a.example/", 1, 1, "location-with-a-long-name-one"}});
  EXPECT_EQ(fail_over_base_url(&t.table(), "http://a.example/seg.m4s"), 0u);
  EXPECT_EQ(white(t.table()), (Names{"http://b.example/"}));
}

TEST(CarryOver, FailedPrioritiesAndLocationsStartOnTheNewBlackList) {
  TestTable old_table;
  // The three records differ in both priority and location, so the failure below blacklists
  // exactly one node, with priority 1 and location L1.
  old_table.white_list_from_mpd({{"http://keep.example/", 3, 1, "L3"},
                                 {"http://old-a.example/", 1, 1, "L1"},
                                 {"http://old-b.example/", 2, 1, "L2"}});
  ASSERT_EQ(white(old_table.table()).front(), "http://old-a.example/");
  ASSERT_EQ(fail_over_base_url(&old_table.table(), "http://old-a.example/s.m4s"), 0u);
  ASSERT_EQ(black(old_table.table()), (Names{"http://old-a.example/"}));

  TestTable updated;
  // Either property is enough to be carried over. new-a shares priority 1 with the failed node,
  // new-b shares location L1, and new-c with priority 3 and L3 shares neither, so it alone stays
  // usable.
  updated.white_list_from_mpd({{"http://new-c.example/", 3, 1, "L3"},
                               {"http://new-b.example/", 2, 1, "L1"},
                               {"http://new-a.example/", 1, 1, "L9"}});
  EXPECT_EQ(carry_over_black_list(&old_table.table(), updated.table()), 0u);
  EXPECT_EQ(black(updated.table()), (Names{"http://new-a.example/", "http://new-b.example/"}));
  EXPECT_EQ(white(updated.table()), (Names{"http://new-c.example/"}));

  // Every new URL failed before: the update is refused.
  TestTable refused;
  // Both records have priority 1, the priority that failed before, so location plays no part in
  // this outcome. The nodes still end up on the black list, even though the result is 1.
  refused.white_list_from_mpd({{"http://x.example/", 1, 1}, {"http://y.example/", 1, 1, "L1"}});
  EXPECT_EQ(carry_over_black_list(&old_table.table(), refused.table()), 1u);
  EXPECT_EQ(white(refused.table()), Names{});
  EXPECT_EQ(black(refused.table()).size(), 2u);

  // No old list, or no new one: nothing to carry.
  TestTable fresh;
  fresh.white_list_from_mpd({{"http://x.example/", 1, 1}, {"http://y.example/", 1, 1}});
  EXPECT_EQ(carry_over_black_list(nullptr, fresh.table()), 0u);
  // The old black list still holds its node of priority 1, which would match both URLs of `fresh`.
  // Without a list level it is not consulted, so both stay white.
  old_table.table().u4Position = kBaseUrlLevelNone;
  EXPECT_EQ(carry_over_black_list(&old_table.table(), fresh.table()), 0u);
  EXPECT_EQ(white(fresh.table()).size(), 2u);
}

TEST(UrlJoin, JoinsThePartsOfEachLevel) {
  struct Case {
    const char* name;
    std::vector<Url> mpd;
    std::vector<Url> period;
    const char* segment_url;
    const char* joined;
  };
  const Case cases[] = {
      {"relative parts are appended",
       {{"http://a.example/base/"}},
       {{"c/"}},
       "seg.m4s",
       "http://a.example/base/c/seg.m4s"},
      {"absolute period part replaces the MPD part",
       {{"http://a.example/base/"}},
       {{"https://b.example/p/"}},
       "seg.m4s",
       "https://b.example/p/seg.m4s"},
      {"absolute segment URL replaces the base",
       {{"http://a.example/base/"}},
       {{"c/"}},
       "http://c.example/full.m4s",
       "http://c.example/full.m4s"},
      {"a scheme inside the path does not make it absolute",
       {{"http://a.example/"}},
       {},
       "seg.m4s?from=http://x",
       "http://a.example/seg.m4s?from=http://x"},
      {"no segment URL gives the base URLs alone",
       {{"http://a.example/"}},
       {{"c/"}},
       nullptr,
       "http://a.example/c/"},
      {"blanks and line ends are dropped",
       {{" http://a.example/ba se/\r\n"}},
       {},
       "seg .m4s\n",
       "http://a.example/base/seg.m4s"},
      {"no base URL at all", {}, {}, "seg.m4s", "seg.m4s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestTable t;
    // A level without URLs in the case is left as the constructor made it, with count 0 and a null
    // array, so the join also meets levels that were not filled at all.
    if (c.mpd.size() > 0) t.mpd_urls(c.mpd);
    if (c.period.size() > 0) t.period_urls(c.period);
    std::string joined;
    EXPECT_EQ(t.join(t.video(0), t.rep(t.video(0), 0), c.segment_url, joined), 0u);
    EXPECT_EQ(joined, c.joined);
  }
}

// The join trims the record's own text rather than a copy. Base URLs therefore have to be in
// writable memory, and a later reader of the table sees the shortened text.
TEST(UrlJoin, TrimmingChangesTheStoredText) {
  TestTable t;
  t.mpd_urls({{"http://a.example/ba se/"}});
  std::string joined;
  ASSERT_EQ(t.join(nullptr, nullptr, "s.m4s", joined), 0u);
  EXPECT_STREQ(t.mpd().ptBaseUrls[0].pu1Url, "http://a.example/base/");
}

// The list belongs to video set 0, whose head is v-near/ with priority 1 and location "near".
// Other sets choose the record of their own that best follows that head: same location first, then
// same priority, then their first record.
TEST(UrlJoin, TheListLevelTakesTheHeadAndOtherElementsFollowIt) {
  TestTable t;
  t.mpd_urls({{"http://a.example/"}});
  t.set_urls_of(t.video(0), {{"v-far/", 2, 1, "far"}, {"v-near/", 1, 1, "near"}});
  ASSERT_EQ(IZavDashPb_Table_multiBaseURLInit(nullptr, &t.table()), 0u);
  ASSERT_EQ(t.table().u4Position, kBaseUrlLevelAdaptationSet);
  struct Case {
    const char* name;
    IZAV_DASH_ADAPTATIONSET_T* set;
    std::vector<Url> urls;  // empty: the set keeps what it has
    const char* joined;
  };
  // In the second case a-other/ matches the head's priority and a-near/ its location; a-near/
  // wins, so location outranks priority. In the last case neither record matches in either
  // respect, and the first is taken.
  const Case cases[] = {
      {"the set that supplied the list", t.video(0), {}, "http://a.example/v-near/s.m4s"},
      {"the same location",
       t.audio(),
       {{"a-other/", 1, 1, "other"}, {"a-near/", 3, 1, "near"}},
       "http://a.example/a-near/s.m4s"},
      {"else the same priority",
       t.video(1),
       {{"v2-first/", 5, 1, "x"}, {"v2-p1/", 1, 1, "y"}},
       "http://a.example/v2-p1/s.m4s"},
      {"else the first",
       t.audio(),
       {{"a-first/", 5, 1, "x"}, {"a-second/", 6, 1, "y"}},
       "http://a.example/a-first/s.m4s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.urls.size() > 0) {
      // The cases share one table and the audio set is used twice, so the records of the earlier
      // case must be released before the setter overwrites the pointer.
      for (uint32_t i = 0; i < c.set->u4BaseUrlSize; i++) {
        IZavDashPb_Table_free_BaseUrl(&c.set->ptBaseUrls[i]);
      }
      IZavDashPb_free(c.set->ptBaseUrls);
      t.set_urls_of(c.set, c.urls);
    }
    std::string joined;
    EXPECT_EQ(t.join(c.set, t.rep(c.set, 0), "s.m4s", joined), 0u);
    EXPECT_EQ(joined, c.joined);
  }

  // Once every URL of the list has failed, the set that supplied it has nothing to join.
  ASSERT_EQ(fail_over_base_url(&t.table(), "http://a.example/v-near/s.m4s"), 0u);
  ASSERT_EQ(fail_over_base_url(&t.table(), "http://a.example/v-far/s.m4s"), 1u);
  std::string joined;
  EXPECT_EQ(t.join(t.video(0), t.rep(t.video(0), 0), "s.m4s", joined), 1u);
}

TEST(UrlJoin, PeriodAndRepresentationListsAreJoinedAfterTheLevelsAbove) {
  {
    TestTable t;
    t.mpd_urls({{"http://a.example/"}});
    // p-one/ and p-two/ share priority 1, and p-two/ was inserted later, so it is the head that
    // the join uses.
    t.period_urls({{"p-one/", 1, 0}, {"p-two/", 1, 1}, {"p-three/", 2, 1}});
    ASSERT_EQ(IZavDashPb_Table_multiBaseURLInit(nullptr, &t.table()), 0u);
    ASSERT_EQ(t.table().u4Position, kBaseUrlLevelPeriod);
    std::string joined;
    // The audio set has no base URLs and there is no representation, so nothing is added between
    // the period part and the segment.
    EXPECT_EQ(t.join(t.audio(), nullptr, "s.m4s", joined), 0u);
    EXPECT_EQ(joined, "http://a.example/p-two/s.m4s");
  }
  {
    TestTable t;
    // The MPD and the period have no URLs in this case, so the single absolute URL of the set
    // starts the result and the list's head follows it.
    t.set_urls_of(t.video(0), {{"http://v.example/"}});
    t.rep_urls(t.rep(t.video(0), 0), {{"r-one/", 1, 1}, {"r-two/", 2, 1}});
    ASSERT_EQ(IZavDashPb_Table_multiBaseURLInit(nullptr, &t.table()), 0u);
    ASSERT_EQ(t.table().u4Position, kBaseUrlLevelRepresentation);
    std::string joined;
    EXPECT_EQ(t.join(t.video(0), t.rep(t.video(0), 0), "s.m4s", joined), 0u);
    EXPECT_EQ(joined, "http://v.example/r-one/s.m4s");
  }
}

TEST(UrlJoin, RefusesAResultThatDoesNotFit) {
  TestTable t;
  t.mpd_urls({{"http://a.example/"}});  // 17 characters
  std::string joined;
  // 17 characters plus "abc" make 20, and a size of 22 is accepted. One more character makes 21
  // and the same size is refused, so the size must exceed the text's length by at least 2.
  EXPECT_EQ(t.join(nullptr, nullptr, "abc", joined, 22), 0u);
  EXPECT_EQ(joined, "http://a.example/abc");
  EXPECT_EQ(t.join(nullptr, nullptr, "abcd", joined, 22), 1u);
  EXPECT_EQ(join_segment_url(nullptr, SegmentUrlParts{}, 22, nullptr), 1u);
}

TEST(UrlTrim, RemovesBlanksAndLineEnds) {
  // A char array and not a pointer to a literal, because the trimming writes into the text. Blanks
  // go from the middle as well as from the ends.
  char text[] = " a\r\nb c\n";
  EXPECT_EQ(DashPb_Table_trimUrl(text), 0u);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(DashPb_Table_trimUrl(nullptr), 1u);
}

// Installs a test table as handle 2's current table for the operations that take a handle.
class InstalledTable {
 public:
  // Borrows the table and does not own it. Declare it after the TestTable: locals are destroyed in
  // reverse order, so the slot is cleared before the table it points to is released.
  explicit InstalledTable(TestTable& t) { dash_url_table[kHandle] = &t.table(); }
  ~InstalledTable() { dash_url_table[kHandle] = nullptr; }
  static constexpr uint32_t kHandle = 2;
};

TEST(ServiceLocation, ReportsTheLocationInUseAndTheLastFailedOne) {
  TestTable t;
  InstalledTable installed(t);
  char location[kServiceLocationSize] = {};
  // Without a list, the first base URL of the levels with a location.
  t.period_urls({{"p/", 1, 1, nullptr}});
  t.set_urls_of(t.video(0), {{"v/", 1, 1, "video-location"}});
  EXPECT_EQ(IZavDashPb_Table_getCurrentServiceLocation(InstalledTable::kHandle, location), 0u);
  EXPECT_STREQ(location, "video-location");

  t.mpd_urls({{"http://b.example/", 2, 1, "second-location-name-that-is-long"},
              {"http://a.example/", 1, 1, "first"}});
  // Once a list exists, its head decides the location: a.example with priority 1, although
  // b.example stands first in the table.
  ASSERT_EQ(IZavDashPb_Table_multiBaseURLInit(nullptr, &t.table()), 0u);
  // Cleared before each reuse, so a call that writes nothing cannot pass on the text left by the
  // one before it.
  std::memset(location, 0, sizeof(location));
  EXPECT_EQ(IZavDashPb_Table_getCurrentServiceLocation(InstalledTable::kHandle, location), 0u);
  EXPECT_STREQ(location, "first");
  EXPECT_STREQ(IZavDashPb_Table_GetHeadBaseUrl(InstalledTable::kHandle), "http://a.example/");

  // a.example shares neither priority nor location with b.example, so only it fails. From here on
  // the current location comes from b.example and the error location from a.example.
  ASSERT_EQ(IZavDashPb_Table_handleBaseUrl(InstalledTable::kHandle, "http://a.example/x"), 0u);
  const char* head = nullptr;
  EXPECT_EQ(DashPb_Table_getBaseURL(InstalledTable::kHandle, &head), 0u);
  EXPECT_STREQ(head, "http://b.example/");
  std::memset(location, 0, sizeof(location));
  EXPECT_EQ(IZavDashPb_Table_getCurrentErrorServiceLocation(InstalledTable::kHandle, location), 0u);
  EXPECT_STREQ(location, "first");
  // Cut to 20 characters.
  std::memset(location, 0, sizeof(location));
  EXPECT_EQ(IZavDashPb_Table_getCurrentServiceLocation(InstalledTable::kHandle, location), 0u);
  EXPECT_STREQ(location, "second-location-name");

  // Handle 1 has no table installed. The getters must report that and leave the caller to cope,
  // without following an empty slot.
  EXPECT_EQ(IZavDashPb_Table_getCurrentServiceLocation(1, location), 1u);
  EXPECT_EQ(IZavDashPb_Table_getCurrentErrorServiceLocation(1, location), 1u);
  EXPECT_EQ(IZavDashPb_Table_GetHeadBaseUrl(1), nullptr);
  EXPECT_EQ(IZavDashPb_Table_handleBaseUrl(4, "http://a.example/x"), 4u);
}

TEST(ServiceLocation, NoneAnywhereGivesOne) {
  TestTable t;
  InstalledTable installed(t);
  // A single URL creates no list, and this one has no location. The location getters and the head
  // lookup all have to answer "none" with 1.
  t.mpd_urls({{"http://a.example/"}});
  char location[kServiceLocationSize] = {};
  EXPECT_EQ(IZavDashPb_Table_getCurrentServiceLocation(InstalledTable::kHandle, location), 1u);
  EXPECT_EQ(IZavDashPb_Table_getCurrentErrorServiceLocation(InstalledTable::kHandle, location), 1u);
  EXPECT_EQ(IZavDashPb_Table_getCurrentServiceLocation(InstalledTable::kHandle, nullptr), 1u);
  const char* head = nullptr;
  EXPECT_EQ(DashPb_Table_getBaseURL(InstalledTable::kHandle, &head), 1u);
}

}  // namespace
}  // namespace zavdash::test
