// What the fetcher tests share: a launched fetcher, one request's buffers, and the scripted
// answers that the tests use.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <utility>

#include "mpd_fetcher/fetcher.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "support/origin_server.h"
#include "support/scratch_root.h"
#include "support/wait.h"

namespace zavdash::test {

// Launched before each test and terminated after it.
class FetcherTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mpd_fecther_lancher(), 0); }
  void TearDown() override { EXPECT_EQ(mpd_fecther_terminate(), 0); }
};

// Every line reaches standard output, for the tests that read the log.
class LoudFetcherTest : public FetcherTest {
 protected:
  void SetUp() override {
    set_log_level("7\n");
    FetcherTest::SetUp();
  }
  void TearDown() override {
    FetcherTest::TearDown();
    set_log_level("4\n");
  }

 private:
  static void set_log_level(const char* level) {
    write_level_file(level);
    IZavDashPb_read_loglevel();
  }
};

// The function that the first line of `output` holding `text` names as its writer, or "" when no
// line holds it.
inline std::string writer_of(const std::string& output, const std::string& text) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // "[DASH_CTRL]Info:[function][line] text"
    const size_t start = line.find(":[");
    if (line.find(text) == std::string::npos || start == std::string::npos) continue;
    return line.substr(start + 2, line.find(']', start) - start - 2);
  }
  return "";
}

// One request's buffers, as a caller holds them, and its result.
struct Fetch {
  char url[kFetchUrlBytes] = {};
  char path[kFetchPathBytes] = {};
  int result = -1;
};

struct FetchOptions {
  int32_t xlink_index = kMpdXlinkIndex;
  const char* cookie = nullptr;  // a "Cookie:" header line
  const char* proxy = nullptr;
};

inline Fetch fetch(uint32_t slot, const std::string& url, const FetchOptions& options = {}) {
  Fetch done;
  std::strncpy(done.url, url.c_str(), sizeof done.url - 1);
  done.result = mpd_fecther_add_source(slot, done.url, "User-Agent:zavdash-test", options.proxy,
                                       options.cookie, done.path, options.xlink_index);
  return done;
}

inline std::future<Fetch> fetch_async(uint32_t slot, const std::string& url,
                                      const FetchOptions& options = {}) {
  return std::async(std::launch::async, [=] { return fetch(slot, url, options); });
}

inline std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::string download_directory() { return rooted_path(kDownloadDirectory); }

inline ScriptedAnswer answer(int status, std::string body) {
  ScriptedAnswer scripted;
  scripted.status = status;
  scripted.body = std::move(body);
  return scripted;
}

inline ScriptedAnswer redirect(std::string location) {
  ScriptedAnswer scripted;
  scripted.status = 302;
  scripted.redirect_to = std::move(location);
  return scripted;
}

// No answer at all until the server stops.
inline ScriptedAnswer silence() {
  ScriptedAnswer scripted = answer(200, "<MPD/>");
  scripted.delay = std::chrono::minutes(5);
  return scripted;
}

// A body that keeps coming slowly until the server stops.
inline ScriptedAnswer dripping() {
  ScriptedAnswer scripted;
  scripted.body = "<!-- drip -->";
  scripted.endless = true;
  scripted.chunk_interval = std::chrono::milliseconds(20);
  return scripted;
}

}  // namespace zavdash::test
