// On-load xlinks of a downloaded MPD file resolved against a loopback origin: relative hrefs,
// elements that bring further on-load xlinks, a failed download, and a chain without end.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "dash_ctrl/controller_lock.h"
#include "dash_ctrl/controller_state.h"
#include "dash_ctrl/live/live_refresh.h"
#include "mpd_builder/parser_glue.h"
#include "mpd_fetcher/fetcher.h"
#include "mpd_parser/parsed_mpd.h"
#include "runtime/console_capture.h"
#include "support/origin_server.h"

namespace zavdash::test {
namespace {

constexpr uint32_t kHandle = 2;
// The trailing space lets further attributes be appended directly, as on_load does too.
const std::string kTimed = "duration=\"PT100S\" ";

ScriptedAnswer answer(int status, const std::string& body) {
  ScriptedAnswer scripted;
  scripted.status = status;
  scripted.body = body;
  return scripted;
}

// Yields the two attributes that mark an element for resolution at load time. A relative href is
// resolved against the URL of the MPD.
std::string on_load(const std::string& href) {
  return "xlink:href=\"" + href + "\" xlink:actuate=\"onLoad\" ";
}

// A remote element is parsed as a document of its own, so it declares the default and the xlink
// namespace itself. Without the latter, an xlink attribute inside it would have an unbound prefix.
std::string remote_period(const std::string& attributes, const std::string& content = kVideoSet) {
  return "<Period xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" " +
         kTimed + attributes + ">" + content + "</Period>";
}

std::string read_file(const std::string& path) {
  // Binary mode keeps the bytes as they are on disk, which the comparison with the untouched MPD
  // relies on.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The search resumes one character after each hit, so overlapping matches count as well: "aa"
// occurs twice in "aaa".
size_t occurrences(const std::string& text, const std::string& wanted) {
  size_t count = 0;
  for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1))
    ++count;
  return count;
}

// Runs the on-load check with a live fetcher and parser resources for one handle, against an
// origin on this machine. resolve() must come first in a test, as it sets the path that later
// reads of the file use.
class XlinkOnLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&g_dash_ctrl.handles[kHandle], 0, sizeof(dash_ctrl_handle));
    ASSERT_EQ(mpd_fecther_lancher(), 0);
    ASSERT_EQ(IZavDashPb_ParserGlue_CreateResource(kHandle), 0u);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the parser's resources go before the fetcher ends.
    IZavDashPb_ParserGlue_DeleteResource(kHandle);
    mpd_fecther_terminate();
  }

  // The MPD as the open flow leaves it after its download: the file and the URL it came from.
  uint32_t resolve(const std::string& periods) {
    path_ = write_mpd_file(static_mpd(periods), "live.mpd");
    {
      // The inner block releases the lock before the check starts, so the check is entered without
      // it.
      const ControllerLock lock("test");
      dash_ctrl_handle& playback = g_dash_ctrl.handles[kHandle];
      playback.hanle_used = 1;
      // Copying one byte less than the field holds leaves the last byte alone. It is 0 because
      // SetUp cleared the record, so the path ends properly even when cut short.
      std::strncpy(playback.mpd_file, path_.c_str(), sizeof(playback.mpd_file) - 1);
      // This URL is the base of the hrefs: "p2.xml" beside "/live/manifest.mpd" is requested as
      // "/live/p2.xml".
      std::strncpy(playback.mpd_url, origin_.url("/live/manifest.mpd").c_str(),
                   sizeof(playback.mpd_url) - 1);
    }
    return DashPb_Xlink_OnLoad_check(kHandle);
  }

  // The resolution as above, with what it logged at the most verbose level.
  uint32_t resolve_logged(const std::string& periods, std::string* log) {
    // A new level takes effect only once the file is read again, so each write is followed by a
    // read. The second pair puts the level at 4 again for whatever runs next in this process.
    test::write_level_file("7\n");
    IZavDashPb_read_loglevel();
    // Starts as a failure, so success can only come from the resolution itself.
    uint32_t result = 1;
    *log = test::console_output_of([&] { result = resolve(periods); });
    test::write_level_file("4\n");
    IZavDashPb_read_loglevel();
    return result;
  }

  // What a listing of the file finds still to be loaded.
  uint32_t on_load_links_left() {
    IZAV_DASH_XLINK_ENTRY_T entries[10] = {};
    // Goes in as the capacity of the array and comes back as the number of links found.
    uint32_t count = 10;
    EXPECT_EQ(IZavDashPb_ParserGlue_Xlink_OnLoad_Build(kHandle, path_.data(), entries, &count), 0u);
    return count;
  }

  OriginServer origin_;
  std::string path_;
};

TEST_F(XlinkOnLoadTest, RelativeHrefsAreFetchedBesideTheMpdAndMergedCycleByCycle) {
  // The remote second period brings an on-load adaptation set of its own.
  origin_.serve(
      "/live/p2.xml",
      answer(200, remote_period("id=\"p2\"", "<AdaptationSet " + on_load("set.xml") + "/>")));
  // The set is known only after p2.xml has been merged, so it takes a second cycle to find and
  // fetch it.
  origin_.serve("/live/set.xml",
                answer(200,
                       "<AdaptationSet xmlns=\"urn:mpeg:dash:schema:mpd:2011\" id=\"7\" "
                       "mimeType=\"audio/mp4\"><SegmentTemplate media=\"a_$Number$.m4s\" "
                       "duration=\"2\" startNumber=\"1\"/><Representation id=\"a\" "
                       "bandwidth=\"1000\"/></AdaptationSet>"));
  std::string log;
  ASSERT_EQ(resolve_logged(period_with(kTimed + "id=\"p1\"", kVideoSet) +
                               period_with(kTimed + "id=\"x\" " + on_load("p2.xml"), kVideoSet),
                           &log),
            0u);
  // One pair of lines per listing: two that found a link, one that found none.
  EXPECT_EQ(occurrences(log, "xlink onload ParserGlue begin"), 3u);
  EXPECT_EQ(occurrences(log, "xlink onload ParserGlue end"), 3u);
  // One request each: a merged element has lost its link and is not fetched in a later cycle.
  EXPECT_EQ(origin_.request_count("/live/p2.xml"), 1u);
  EXPECT_EQ(origin_.request_count("/live/set.xml"), 1u);
  const std::string merged = read_file(path_);
  // The quotes on both sides matter: they match the remote period's id but not the href "p2.xml".
  EXPECT_NE(merged.find("\"p2\""), std::string::npos);
  EXPECT_NE(merged.find("a_$Number$.m4s"), std::string::npos);
  EXPECT_EQ(on_load_links_left(), 0u);
}

TEST_F(XlinkOnLoadTest, AnElementThatCannotBeFetchedKeepsItsContentAndLosesItsLink) {
  origin_.serve("/live/p1.xml", answer(200, remote_period("id=\"remote1\"")));
  // One link works and the other has no answer scripted at the origin. The result is still 0, as a
  // single failed download does not fail the whole resolution.
  ASSERT_EQ(resolve(period_with(kTimed + "id=\"a\" " + on_load("p1.xml"), kVideoSet) +
                    period_with(kTimed + "id=\"b\" " + on_load("missing.xml"), kVideoSet)),
            0u);
  const std::string merged = read_file(path_);
  EXPECT_NE(merged.find("remote1"), std::string::npos);
  // The local period is still there under its own id, and the check below shows that its link is
  // gone, or every listing would find it again.
  EXPECT_NE(merged.find("\"b\""), std::string::npos);
  EXPECT_EQ(on_load_links_left(), 0u);
}

TEST_F(XlinkOnLoadTest, AnElementThatLinksToItselfFailsInsteadOfCyclingForEver) {
  // Each answer brings the same link back, so no listing ever comes up empty and only a limit on
  // the cycles can end the loop.
  origin_.serve("/live/loop.xml", answer(200, remote_period("id=\"loop\" " + on_load("loop.xml"))));
  EXPECT_EQ(resolve(period_with(kTimed + "id=\"a\" " + on_load("loop.xml"), kVideoSet)), 1u);
  // More than one request shows that the link was followed again before the resolution gave up.
  // The exact limit is left open.
  EXPECT_GT(origin_.request_count("/live/loop.xml"), 1u);
}

TEST_F(XlinkOnLoadTest, AMpdWithoutOnLoadLinksIsLeftAsItIs) {
  const std::string periods = period_with(kTimed + "id=\"a\"", kVideoSet);
  std::string log;
  ASSERT_EQ(resolve_logged(periods, &log), 0u);
  // Its one listing is logged as every listing is.
  EXPECT_EQ(occurrences(log, "[DashPb_Xlink_OnLoad_check]"), 2u);
  EXPECT_EQ(occurrences(log, "xlink onload ParserGlue begin"), 1u);
  EXPECT_EQ(occurrences(log, "xlink onload ParserGlue end"), 1u);
  // The file must match byte for byte, which rules out even a rewrite with the same meaning.
  EXPECT_EQ(read_file(path_), static_mpd(periods));
  EXPECT_TRUE(origin_.requests().empty());
}

}  // namespace
}  // namespace zavdash::test
