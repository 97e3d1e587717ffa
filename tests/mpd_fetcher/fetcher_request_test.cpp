// Single downloads: what counts as a document, where it lands, redirects, cookies, refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "mpd_fetcher/fetch_fixture.h"
#include "mpd_fetcher/fetcher_state.h"
#include "runtime/allocator.h"

namespace zavdash::test {
namespace {

constexpr char kDocument[] = "<MPD type=\"static\"/>\n";

std::string mpd_file_of(uint32_t slot) {
  return download_directory() + "download.mpd" + std::to_string(getpid()) + "_" +
         std::to_string(slot);
}

// The slot's MPD file and any temporary file beside it, by name.
std::vector<std::string> mpd_entries_of(uint32_t slot) {
  const std::string file_name = std::filesystem::path(mpd_file_of(slot)).filename().string();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(download_directory())) {
    const std::string name = entry.path().filename().string();
    if (name == file_name || name.rfind(file_name + ".", 0) == 0) names.push_back(name);
  }
  return names;
}

TEST_F(FetcherTest, OnlyStatus200And206DeliverADocument) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    int result;
  };
  const Case cases[] = {
      {"200", 200, kDocument, kFetchDone},
      {"206", 206, kDocument, kFetchDone},
      {"404 with a body", 404, "gone", kFetchFailed},
      {"404 empty", 404, "", kFetchFailed},
      {"403 with a body", 403, "no", kFetchFailed},
      {"403 empty", 403, "", kFetchFailed},
      {"500 empty", 500, "", kFetchFailed},
      {"304 empty", 304, "", kFetchFailed},
  };
  OriginServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "/status" + std::to_string(c.status) + (*c.body ? "b" : "e");
    server.serve(path, answer(c.status, c.body));
    std::filesystem::remove(mpd_file_of(0));
    const Fetch done = fetch(0, server.url(path));
    EXPECT_EQ(done.result, c.result);
    EXPECT_EQ(done.path, mpd_file_of(0));
    if (c.result == kFetchDone) {
      EXPECT_EQ(read_file(done.path), c.body);
    } else {
      EXPECT_FALSE(std::filesystem::exists(done.path));
    }
  }
}

// The download directory is writable by everyone, and a failed refresh must not cost the last
// good MPD.
TEST_F(FetcherTest, FailedRefreshKeepsTheGoodFileAndFollowsNoPlantedLink) {
  const std::string victim = scratch_root() + "/victim";
  { std::ofstream(victim) << "untouched"; }
  std::filesystem::remove(mpd_file_of(2));
  std::filesystem::create_symlink(victim, mpd_file_of(2));

  ScriptedAnswer endless = answer(200, std::string(64 * 1024, 'x'));
  endless.endless = true;
  ScriptedAnswer endless_error = endless;
  endless_error.status = 500;
  OriginServer server;
  server.serve_in_turn("/live.mpd",
                       {answer(200, kDocument), answer(500, "broken"), endless, endless_error});

  ASSERT_EQ(fetch(2, server.url("/live.mpd")).result, kFetchDone);
  EXPECT_EQ(read_file(victim), "untouched");
  EXPECT_FALSE(std::filesystem::is_symlink(mpd_file_of(2)));
  for (const char* failure : {"500 with a body", "an endless body past the byte limit",
                              "an endless error page past the byte limit"}) {
    SCOPED_TRACE(failure);
    EXPECT_EQ(fetch(2, server.url("/live.mpd")).result, kFetchFailed);
    EXPECT_EQ(read_file(mpd_file_of(2)), kDocument);
    EXPECT_THAT(mpd_entries_of(2),
                testing::ElementsAre(std::filesystem::path(mpd_file_of(2)).filename()));
  }
}

TEST_F(FetcherTest, XlinkElementsGetFilesOfTheirOwn) {
  struct Case {
    int32_t xlink_index;
    const char* suffix;
  };
  const Case cases[] = {{kMpdXlinkIndex, ""},
                        {0, "_xlink0"},
                        {0x1f, "_xlink1f"},
                        {0x10, "_xlink10"},
                        {0x100, "_xlink10"}};
  OriginServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xlink_index);
    const std::string body = "<Period id=\"" + std::to_string(c.xlink_index) + "\"/>";
    server.serve("/element", answer(200, body));
    const Fetch done = fetch(1, server.url("/element"), {c.xlink_index});
    ASSERT_EQ(done.result, kFetchDone);
    EXPECT_EQ(done.path, mpd_file_of(1) + c.suffix);
    EXPECT_EQ(read_file(done.path), body);
  }
}

TEST_F(FetcherTest, MpdRequestsGetTheFinalUrlAndXlinkRequestsKeepTheirs) {
  OriginServer server;
  server.serve("/first", redirect(server.url("/second")));
  server.serve("/second", redirect("/final"));  // a relative hop too
  server.serve("/final", answer(200, kDocument));
  server.serve("/plain", answer(200, kDocument));

  const Fetch mpd = fetch(0, server.url("/first"));
  ASSERT_EQ(mpd.result, kFetchDone);
  EXPECT_STREQ(mpd.url, server.url("/final").c_str());

  const Fetch xlink = fetch(0, server.url("/first"), {0});
  ASSERT_EQ(xlink.result, kFetchDone);
  EXPECT_STREQ(xlink.url, server.url("/first").c_str());
  const Fetch next = fetch(0, server.url("/plain"));
  ASSERT_EQ(next.result, kFetchDone);
  EXPECT_STREQ(next.url, server.url("/plain").c_str());

  // A final URL that the caller's buffer cannot hold fails the request.
  server.serve("/long", redirect(server.url("/final?") + std::string(kFetchUrlBytes, 'q')));
  const Fetch too_long = fetch(0, server.url("/long"));
  EXPECT_EQ(too_long.result, kFetchFailed);
  EXPECT_STREQ(too_long.url, server.url("/long").c_str());

  // Content-Location names the document that came, not a place to go.
  ScriptedAnswer described = answer(200, kDocument);
  described.headers = {{"Content-Location", server.url("/elsewhere")}};
  server.serve("/described", described);
  const Fetch same = fetch(0, server.url("/described"));
  ASSERT_EQ(same.result, kFetchDone);
  EXPECT_STREQ(same.url, server.url("/described").c_str());
}

TEST_F(FetcherTest, RedirectsToOtherProtocolsFail) {
  OriginServer server;
  for (const char* target :
       {"ftp://127.0.0.1/x.mpd", "file:///etc/hostname", "gopher://127.0.0.1/"}) {
    SCOPED_TRACE(target);
    server.serve("/away", redirect(target));
    const Fetch done = fetch(0, server.url("/away"));
    EXPECT_EQ(done.result, kFetchFailed);
    EXPECT_STREQ(done.url, server.url("/away").c_str());
  }
}

// libcurl would read a local file itself; the transfer must be refused for its protocol before
// that, not merely fail afterwards for the status that a file has not got.
TEST_F(LoudFetcherTest, ALocalFileIsNeverRead) {
  const std::string local = scratch_root() + "/local.mpd";
  { std::ofstream(local) << kDocument; }
  std::filesystem::remove(mpd_file_of(0));
  testing::internal::CaptureStdout();
  const Fetch done = fetch(0, "file://" + local);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(done.result, kFetchFailed);
  EXPECT_THAT(mpd_entries_of(0), testing::IsEmpty());
  EXPECT_EQ(writer_of(output, "notify MPD_FECTHER_ERROR_FAIL, error type is " +
                                  std::to_string(CURLE_UNSUPPORTED_PROTOCOL)),
            "mpd_fecther_main");
}

// The Date value and the address of the last transfers, and an error page read to its end.
TEST_F(LoudFetcherTest, ReadOutsHoldWhatTheTransfersGave) {
  char address[kIpAddressBytes] = {};
  EXPECT_EQ(mpd_fecther_getDatestring_from_header(), 1);
  EXPECT_EQ(mpd_fetcher_get_ipAddreass(address), 1);
  EXPECT_EQ(mpd_fetcher_get_ipAddreass(nullptr), 1);

  ScriptedAnswer forbidden = answer(403, "no");
  forbidden.headers = {{"Date", "Fri, 01 Mar 2024 12:00:00 GMT"}};
  ScriptedAnswer gone = answer(404, "gone");
  gone.headers = {{"Date", "yesterday GMT"}};
  OriginServer server;
  server.serve("/forbidden", forbidden);
  server.serve("/gone", gone);
  std::filesystem::remove(mpd_file_of(0));
  EXPECT_EQ(fetch(0, server.url("/forbidden")).result, kFetchFailed);
  EXPECT_EQ(mpd_fecther_getDatestring_from_header(), 0);
  EXPECT_EQ(mpd_fetcher_get_ipAddreass(address), 1);  // a 403 leaves no address

  testing::internal::CaptureStdout();
  const Fetch done = fetch(0, server.url("/gone"));
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(done.result, kFetchFailed);
  EXPECT_FALSE(std::filesystem::exists(done.path));
  EXPECT_EQ(writer_of(output, "notify MPD_FECTHER_ERROR_END, 404"), "mpd_fecther_main");
  EXPECT_EQ(writer_of(output, "notify CURLE ERROR, 404"), "mpd_fecther_main");
  EXPECT_EQ(writer_of(output, "date: -1"), "mpd_fecther_http_header_write");  // a refused date
  ASSERT_EQ(mpd_fetcher_get_ipAddreass(address), 0);
  EXPECT_STREQ(address, "127.0.0.1");
}

// Loud logging, so that a cookie in any line would show.
class CookieTest : public LoudFetcherTest {
 protected:
  // The slot's cookie as the getter hands it out, "(null)" for a null one.
  static std::string cookie_of(uint32_t slot) {
    char* cookie = nullptr;
    EXPECT_EQ(mpd_fetcher_get_cookie(slot, &cookie), 0);
    const std::string text = cookie != nullptr ? cookie : "(null)";
    IZavDashPb_free(cookie);
    return text;
  }
};

TEST_F(CookieTest, CookiesAreKeptPerSlotAndNeverLogged) {
  ScriptedAnswer with_cookie = answer(200, kDocument);
  with_cookie.headers = {{"Set-Cookie", "token=zq81x7; Path=/"}};
  OriginServer server;
  server.serve("/login", with_cookie);

  testing::internal::CaptureStdout();
  const Fetch done = fetch(1, server.url("/login"), {kMpdXlinkIndex, "Cookie:sent=yes7"});
  const std::string output = testing::internal::GetCapturedStdout();
  ASSERT_EQ(done.result, kFetchDone);
  EXPECT_THAT(output, testing::HasSubstr("get cookie"));
  EXPECT_THAT(output, testing::Not(testing::HasSubstr("zq81x7")));
  EXPECT_THAT(output, testing::Not(testing::HasSubstr("sent=yes7")));
  EXPECT_EQ(server.requests().at(0).header("Cookie"), "sent=yes7");

  EXPECT_EQ(cookie_of(1), "Cookie: token=zq81x7; Path=/");
  char* other = nullptr;
  EXPECT_EQ(mpd_fetcher_get_cookie(2, &other), 1);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(mpd_fecther_stop_download(1), 0);
  EXPECT_EQ(cookie_of(1), "(null)");
}

TEST_F(FetcherTest, BadSlotsAndBuffersAreRefused) {
  char url[kFetchUrlBytes] = "http://127.0.0.1:1/x";
  char path[kFetchPathBytes] = {};
  struct Case {
    const char* name;
    uint32_t slot;
    char* url;
    char* path;
  };
  const Case cases[] = {{"slot 4", 4, url, path},
                        {"slot -1", UINT32_MAX, url, path},
                        {"null url", 0, nullptr, path},
                        {"null path", 0, url, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mpd_fecther_add_source(c.slot, c.url, nullptr, nullptr, nullptr, c.path, -1),
              kFetchRefused);
  }
}

TEST(FetcherLifecycle, RequestsNeedALaunchedFetcher) {
  OriginServer server;
  server.serve("/doc", answer(200, kDocument));
  EXPECT_EQ(mpd_fecther_terminate(), 0);  // never launched
  EXPECT_EQ(fetch(0, server.url("/doc")).result, kFetcherNotLaunched);

  ASSERT_EQ(mpd_fecther_lancher(), 0);
  {
    const std::lock_guard<std::mutex> lock(g_fecther_mutex);
    EXPECT_EQ(g_fecther_ctx.is_idle, 1);  // launch answers once its thread waits
  }
  EXPECT_EQ(mpd_fecther_lancher(), 0);  // already running: nothing restarts
  EXPECT_EQ(fetch(0, server.url("/doc")).result, kFetchDone);
  EXPECT_EQ(mpd_fecther_terminate(), 0);
  EXPECT_EQ(fetch(0, server.url("/doc")).result, kFetcherNotLaunched);

  ASSERT_EQ(mpd_fecther_lancher(), 0);
  EXPECT_EQ(fetch(0, server.url("/doc")).result, kFetchDone);
  EXPECT_EQ(mpd_fecther_terminate(), 0);
}

}  // namespace
}  // namespace zavdash::test
