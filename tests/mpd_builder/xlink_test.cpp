// The on-load listing of xlink elements and the merging of downloaded remote elements into the
// MPD file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mpd_binding/mpd_document.h"
#include "mpd_builder/xlink_listing.h"
#include "mpd_builder/xlink_merge.h"
#include "mpd_parser/parsed_mpd.h"

namespace zavdash::test {
namespace {

using MPDSchema::CMPDSchema;

// The value of `actuate` in entries for xlink:actuate="onLoad". The on-request test below uses 2.
constexpr uint32_t kOnLoad = 1;
// Periods of several-Period MPDs each give their length, so that the merged MPD parses.
const std::string kTimed = "duration=\"PT100S\" ";

std::string xlink(const std::string& href, const char* actuate) {
  std::string text = "xlink:href=\"" + href + "\"";
  // A null `actuate` leaves the attribute out, which is a case of its own: such an element is not
  // listed on load, but an on-request merge accepts it.
  if (actuate != nullptr) text += std::string(" xlink:actuate=\"") + actuate + "\"";
  return text;
}

std::string set_with(uint32_t id, const std::string& attributes = "") {
  // The set is complete with template and Representation, so that an MPD still parses after the
  // set was merged in. Tests tell sets apart by `id`.
  return "<AdaptationSet id=\"" + std::to_string(id) + "\" " + attributes +
         " mimeType=\"video/mp4\"><SegmentTemplate media=\"v_$Number$.m4s\" duration=\"2\" "
         "startNumber=\"1\"/><Representation id=\"v\" bandwidth=\"1000\"/></AdaptationSet>";
}

std::string read_file(const std::string& path) {
  // Binary mode keeps line ends as they are, so that comparisons see the exact bytes. A file that
  // cannot be opened reads as an empty string.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The part of an entry that tests compare, copied out of the fixed array so that a whole listing
// can be matched in one step.
struct Listed {
  uint32_t pos;
  std::string href;
  bool operator==(const Listed& other) const { return pos == other.pos && href == other.href; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Listed.
void PrintTo(const Listed& listed, std::ostream* out) {
  *out << "{" << listed.pos << ", " << listed.href << "}";
}

class XlinkTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kCapacity = 10;

  // Lists the file into entries_ with the given capacity; gives the result.
  uint32_t list(const std::string& path, uint32_t capacity = kCapacity) {
    // Clearing first makes an entry that was not written show an empty href, which the capacity
    // test relies on.
    std::memset(entries_, 0, sizeof(entries_));
    // count_ goes in as the capacity and comes back as the number of entries written.
    count_ = capacity;
    return mpeg_dash_get_xlink_onload_href(path.c_str(), entries_, &count_);
  }
  std::vector<Listed> listed() const {
    std::vector<Listed> result;
    for (uint32_t i = 0; i < count_; ++i) {
      // Checked for each entry here, so the expected lists need only position and href.
      EXPECT_EQ(entries_[i].actuate, kOnLoad);
      result.push_back({entries_[i].pos, entries_[i].href});
    }
    return result;
  }
  // Stands in for the download of entry `index`.
  void fetch(uint32_t index, const std::string& remote_text) {
    // The index is part of the file name, so several remote documents can exist side by side.
    const std::string path = write_mpd_file(remote_text, "remote" + std::to_string(index) + ".xml");
    std::snprintf(entries_[index].local_path, sizeof(entries_[index].local_path), "%s",
                  path.c_str());
    // Without this flag the merge takes the entry as not downloaded: the element keeps its content
    // and only loses its xlink.
    entries_[index].fetched = 1;
  }
  uint32_t merge(const std::string& path) {
    // This uses entries_ and count_ of the last list() call, so list the same file first and do
    // not change it in between.
    return mpeg_dash_merge_onload_xlink(path.c_str(), entries_, count_);
  }

  static std::vector<std::string> period_ids(const std::string& path) {
    // The file is loaded anew, so the ids show what the merge wrote to disk. Each Period needs an
    // id, because value() is called on it unchecked.
    const CMPDSchema document = CMPDSchema::LoadFromFile(path);
    std::vector<std::string> ids;
    for (const auto period : document.MPD().first().Period()) ids.push_back(period.id().value());
    return ids;
  }
  static std::vector<uint32_t> set_ids(const std::string& path, size_t period_index) {
    const CMPDSchema document = CMPDSchema::LoadFromFile(path);
    std::vector<uint32_t> ids;
    for (const auto set : document.MPD().first().Period()[period_index].AdaptationSet())
      ids.push_back(set.id().value());
    return ids;
  }
  // A stricter check than loading the document: the real parser has to accept the merged MPD. The
  // result is kept before the parser is torn down.
  static bool parses(const std::string& path) {
    MPDParser parser;
    EXPECT_EQ(parser.init(), 1u);
    std::string file = path;
    const uint32_t result = parser.parser(file);
    parser.destory();
    return result == kParsed;
  }

  // One slot more than the capacity, so that entries_[capacity] can be inspected even for a
  // full-size listing.
  IZAV_DASH_XLINK_ENTRY_T entries_[kCapacity + 1];
  uint32_t count_ = 0;
};

// Every kind of xlinked element, with the ones that must not be listed in between.
std::string mixed_mpd() {
  // Set 3 is on request, so neither it nor the list inside it may appear. Set 4 spells "onload" in
  // lower case and set 5 has no actuate; both are left out, as the spelling has to match exactly.
  const std::string period_a = period_with(
      "id=\"a\"", "<AdaptationSet id=\"1\"><SegmentList " + xlink("a1-list", "onLoad") +
                      "/></AdaptationSet>"
                      "<AdaptationSet id=\"2\"><Representation id=\"r\"><SegmentList " +
                      xlink("a2-rep-list", "onLoad") +
                      "/></Representation></AdaptationSet>"
                      "<AdaptationSet id=\"3\" " +
                      xlink("a3", "onRequest") + "><SegmentList " +
                      xlink("hidden-in-set", "onLoad") +
                      "/></AdaptationSet>"
                      "<AdaptationSet id=\"4\" " +
                      xlink("a4", "onload") + "/><AdaptationSet id=\"5\" " + xlink("a5", nullptr) +
                      "/><SegmentList " + xlink("a-list", "onLoad") + "/><EventStream " +
                      xlink("a-events", "onLoad") + "/>");
  // Period b is listed itself, but not the set inside it: the content of an xlinked element is not
  // searched.
  const std::string period_b = period_with(kTimed + "id=\"b\" " + xlink("b", "onLoad"),
                                           set_with(6, xlink("hidden-b", "onLoad")));
  // The same holds for an on-request element. Period c is not listed, and neither is the on-load
  // set that it contains.
  const std::string period_c = period_with(kTimed + "id=\"c\" " + xlink("c", "onRequest"),
                                           set_with(7, xlink("hidden-c", "onLoad")));
  return static_mpd(period_a + period_b + period_c);
}

TEST_F(XlinkTest, ListsOnLoadElementsInWalkOrderWithTheirPositions) {
  const std::string path = write_mpd_file(mixed_mpd());
  ASSERT_EQ(list(path), 0u);
  // Positions are not unique: three different elements share 4 here. An entry therefore cannot be
  // traced back to its element by the position alone.
  const std::vector<Listed> expected = {
      {2, "a1-list"}, {4, "a2-rep-list"}, {4, "a-list"}, {4, "a-events"}, {1, "b"}};
  EXPECT_EQ(listed(), expected);
  EXPECT_EQ(read_file(path), mixed_mpd()) << "the listing only reads";
}

TEST_F(XlinkTest, MergesEveryKindInItsPlace) {
  const std::string path = write_mpd_file(mixed_mpd());
  ASSERT_EQ(list(path), 0u);
  ASSERT_EQ(count_, 5u);
  // The remote lists have durations 1, 2 and 3, so each number checked below shows which document
  // landed where. Entry 3 is the EventStream and needs another element.
  for (uint32_t i = 0; i < 4; ++i)
    fetch(i, i == 3 ? "<EventStream schemeIdUri=\"urn:e\"/>"
                    : "<SegmentList duration=\"" + std::to_string(i + 1) + "\"/>");
  fetch(4, "<Period duration=\"PT100S\" id=\"rb\">" + set_with(9) + "</Period>");
  ASSERT_EQ(merge(path), 0u);

  const CMPDSchema document = CMPDSchema::LoadFromFile(path);
  const auto period_a = document.MPD().first().Period()[0];
  EXPECT_EQ(period_a.AdaptationSet()[0].SegmentList()[0].duration().value(), 1u);
  EXPECT_EQ(period_a.AdaptationSet()[1].Representation()[0].SegmentList()[0].duration().value(),
            2u);
  EXPECT_EQ(period_a.SegmentList()[0].duration().value(), 3u);
  EXPECT_EQ(period_a.EventStream()[0].schemeIdUri().value(), "urn:e");
  // Period b is replaced at its place between a and c, and c stays since it is on request.
  EXPECT_EQ(period_ids(path), (std::vector<std::string>{"a", "rb", "c"}));
  // No on-load xlink is left after the merge, so listing again finds nothing.
  ASSERT_EQ(list(path), 0u);
  EXPECT_EQ(count_, 0u);
}

TEST_F(XlinkTest, ListsNoMoreThanTheCapacity) {
  const std::string path = write_mpd_file(mixed_mpd());
  // The MPD has five elements to list, so both capacities cut the listing short. That is still a
  // success, with a count equal to the capacity.
  for (const uint32_t capacity : {0u, 2u}) {
    ASSERT_EQ(list(path, capacity), 0u);
    EXPECT_EQ(count_, capacity);
    EXPECT_EQ(entries_[capacity].href[0], '\0') << "written past the capacity";
  }
}

// An href of 1024 characters does not fit an entry, so the element is skipped and the listing
// succeeds. The count starts at 77 to show who wrote it: success sets it to 0, failure leaves it
// alone.
TEST_F(XlinkTest, ListingFailsOnlyForAFileWithoutMpd) {
  const struct {
    const char* name;
    std::string text;
    uint32_t result;
    uint32_t count;
  } cases[] = {
      {"no xlink", static_mpd(period_with(kTimed + "id=\"p\"", kVideoSet)), 0, 0},
      {"href too long for an entry",
       static_mpd(period_with(kTimed + "id=\"p\" " + xlink(std::string(1024, 'h'), "onLoad"), "")),
       0, 0},
      {"not XML", "<MPD", 1, 77},
      {"no MPD element", "<Other/>", 1, 77},
  };
  for (const auto& c : cases) {
    std::memset(entries_, 0, sizeof(entries_));
    count_ = 77;
    EXPECT_EQ(mpeg_dash_get_xlink_onload_href(write_mpd_file(c.text).c_str(), entries_, &count_),
              c.result)
        << c.name;
    EXPECT_EQ(count_, c.count) << c.name;
  }
  count_ = 5;
  // A missing file is treated like one without an MPD, with the count untouched as well.
  EXPECT_EQ(mpeg_dash_get_xlink_onload_href("/nonexistent/x.mpd", entries_, &count_), 1u);
  EXPECT_EQ(count_, 5u);
}

TEST_F(XlinkTest, MergesAnOnLoadPeriodFromANamespaceLessDocument) {
  const std::string path = write_mpd_file(
      static_mpd(period_with(kTimed + "id=\"p1\"", kVideoSet) +
                 period_with(kTimed + "id=\"p2\" " + xlink("remote.xml", "onLoad"), kVideoSet) +
                 period_with(kTimed + "id=\"p3\"", kVideoSet)));
  ASSERT_EQ(list(path), 0u);
  ASSERT_EQ(count_, 1u);
  // Two Periods with text and a comment between them; the first brings an xlink of its own.
  fetch(0, "<Period duration=\"PT100S\" id=\"r1\">" + set_with(8, xlink("inner.xml", "onLoad")) +
               "</Period>\n<!-- next -->text<Period duration=\"PT100S\" id=\"r2\">" + set_with(9) +
               "</Period>\n");
  ASSERT_EQ(merge(path), 0u);

  // One xlinked Period may become several: r1 and r2 both take the place of p2, in their order,
  // and the text and comment between them do no harm.
  EXPECT_EQ(period_ids(path), (std::vector<std::string>{"p1", "r1", "r2", "p3"}));
  EXPECT_EQ(set_ids(path, 2), std::vector<uint32_t>{9});
  ASSERT_EQ(list(path), 0u) << "the merged file loads again";
  // A merge resolves one level only. The xlink that came with r1 is not followed at once but turns
  // up as a new entry.
  EXPECT_EQ(listed(), (std::vector<Listed>{{2, "inner.xml"}})) << "left to the next listing";
  // The second round works on the merged file and replaces set 8 inside r1, now the Period at
  // index 1.
  fetch(0, set_with(10));
  ASSERT_EQ(merge(path), 0u);
  EXPECT_EQ(set_ids(path, 1), std::vector<uint32_t>{10});
  EXPECT_TRUE(parses(path));
}

TEST_F(XlinkTest, MergesFetchedAdaptationSetsAndDropsTheXlinkOfOthers) {
  const std::string path = write_mpd_file(static_mpd(period_with(
      kTimed + "id=\"p\"",
      set_with(1, xlink("x0", "onLoad")) + set_with(2, xlink("x1", "onLoad")) + set_with(3))));
  ASSERT_EQ(list(path), 0u);
  ASSERT_EQ(count_, 2u);
  // Only the second entry is fetched, so that one merge shows both outcomes: set 2 becomes 20, and
  // set 1 stays.
  fetch(1, set_with(20));
  ASSERT_EQ(merge(path), 0u);

  EXPECT_EQ(period_ids(path), std::vector<std::string>{"p"});
  EXPECT_EQ(set_ids(path, 0), (std::vector<uint32_t>{1, 20, 3}));
  ASSERT_EQ(list(path), 0u);
  EXPECT_EQ(count_, 0u) << "the unfetched set keeps its content and loses its xlink";
  EXPECT_TRUE(parses(path));
}

TEST_F(XlinkTest, LeavesElementsPastTheListedCountToTheNextListing) {
  const std::string path = write_mpd_file(static_mpd(period_with(
      "id=\"p\"", set_with(1, xlink("x0", "onLoad")) + set_with(2, xlink("x1", "onLoad")))));
  // With room for one entry, x1 is never listed. It keeps its xlink, unlike a listed entry that
  // was not fetched, and can be picked up in a later round.
  ASSERT_EQ(list(path, 1), 0u);
  fetch(0, set_with(10));
  ASSERT_EQ(merge(path), 0u);
  EXPECT_EQ(set_ids(path, 0), (std::vector<uint32_t>{10, 2}));
  ASSERT_EQ(list(path), 0u);
  EXPECT_EQ(listed(), (std::vector<Listed>{{2, "x1"}}));
}

// A document that cannot be used leaves p2 with its content but without its xlink. One with a
// document type is refused even though its Period is well-formed, while a declaration or a
// byte-order mark is accepted. An empty document does load, and replaces p2 with nothing.
TEST_F(XlinkTest, TreatsARemoteDocumentThatDoesNotLoadAsNotFetched) {
  const std::string remote_period =
      "<Period duration=\"PT100S\" id=\"r\">" + set_with(5) + "</Period>";
  const struct {
    const char* name;
    std::string remote;
    std::vector<std::string> periods;
  } cases[] = {
      {"cut off", "<Period duration=\"PT100S\" id=\"r\"><AdaptationSet", {"p1", "p2"}},
      {"document type", "<!DOCTYPE Period [<!ENTITY e \"x\">]>" + remote_period, {"p1", "p2"}},
      {"XML declaration",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + remote_period,
       {"p1", "r"}},
      {"byte-order mark and declaration",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + remote_period,
       {"p1", "r"}},
      {"no element", "", {"p1"}},
  };
  for (const auto& c : cases) {
    const std::string path = write_mpd_file(
        static_mpd(period_with(kTimed + "id=\"p1\"", kVideoSet) +
                   period_with(kTimed + "id=\"p2\" " + xlink("remote.xml", "onLoad"), kVideoSet)));
    ASSERT_EQ(list(path), 0u) << c.name;
    // fetch() sets the flag in every case, so the differences come from the text alone.
    fetch(0, c.remote);
    ASSERT_EQ(merge(path), 0u) << c.name;
    EXPECT_EQ(period_ids(path), c.periods) << c.name;
    ASSERT_EQ(list(path), 0u) << c.name;
    // Whatever became of the remote document, p2's xlink is gone, so the same element is not
    // listed again.
    EXPECT_EQ(count_, 0u) << c.name;
    EXPECT_TRUE(parses(path)) << c.name;
  }
}

TEST_F(XlinkTest, MergeFailsForAnMpdFileThatDoesNotLoad) {
  // With a count of 0 no entry is involved, so the failure can only come from the file.
  EXPECT_EQ(mpeg_dash_merge_onload_xlink("/nonexistent/x.mpd", entries_, 0), 1u);
  const std::string path = write_mpd_file("<Other/>");
  EXPECT_EQ(mpeg_dash_merge_onload_xlink(path.c_str(), entries_, 0), 1u);
  // The failed merge must not have rewritten the file.
  EXPECT_EQ(read_file(path), "<Other/>");
}

// All three Periods carry the same href. p1 is passed over as on-load, p2 matches without any
// actuate, and p3 would match too but comes after the first hit.
TEST_F(XlinkTest, MergesOnRequestTheFirstMatchWhoseActuateIsNotOnLoad) {
  const std::string text =
      static_mpd(period_with(kTimed + "id=\"p1\" " + xlink("same.xml", "onLoad"), kVideoSet) +
                 period_with(kTimed + "id=\"p2\" " + xlink("same.xml", nullptr), kVideoSet) +
                 period_with(kTimed + "id=\"p3\" " + xlink("same.xml", "onRequest"), kVideoSet));
  const std::string path = write_mpd_file(text);
  // `fetched` stays 0 and the merge still goes ahead, so this call does not depend on the flag as
  // the on-load merge does.
  IZAV_DASH_XLINK_ENTRY_T entry{};
  entry.pos = 1;
  entry.actuate = 2;
  std::snprintf(entry.href, sizeof(entry.href), "%s", "other.xml");
  const std::string remote = write_mpd_file(
      "<Period duration=\"PT100S\" id=\"r\">" + set_with(5) + "</Period>", "request.xml");
  std::snprintf(entry.local_path, sizeof(entry.local_path), "%s", remote.c_str());

  EXPECT_EQ(mpeg_dash_merge_onrequest_xlink(path.c_str(), &entry), 0u);
  // Finding no match counts as success, so the result of 0 does not tell whether anything was
  // merged.
  EXPECT_EQ(read_file(path), text) << "no match leaves the file as it was";

  std::snprintf(entry.href, sizeof(entry.href), "%s", "same.xml");
  EXPECT_EQ(mpeg_dash_merge_onrequest_xlink(path.c_str(), &entry), 0u);
  EXPECT_EQ(period_ids(path), (std::vector<std::string>{"p1", "r", "p3"}));
  EXPECT_TRUE(parses(path));

  // A null entry has a result of its own, 4, apart from the 1 for a file that does not load.
  EXPECT_EQ(mpeg_dash_merge_onrequest_xlink(path.c_str(), nullptr), 4u);
  EXPECT_EQ(mpeg_dash_merge_onrequest_xlink("/nonexistent/x.mpd", &entry), 1u);
}

}  // namespace
}  // namespace zavdash::test
