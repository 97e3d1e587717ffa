// A download directory that cannot take the MPD, because it is not writable or because the file
// may grow no further (the file-size limit stands in for a full file system, which the tests
// cannot make without root): the open fails, or the refresh fails; a half-written MPD is never
// read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

#include "e2e/e2e_media.h"
#include "runtime/paths.h"
#include "stress/playback_fixture.h"
#include "support/heard_events.h"

namespace zavdash::stress {
namespace {

// Well beyond the file-size limit below, so that no buffer can hide the failed write.
constexpr size_t kMpdPaddingBytes = 256 * 1024;
constexpr rlim_t kFileSizeLimitBytes = 4096;

struct Condition {
  const char* name;
  bool needs_non_root;
  std::function<void()> apply;
  std::function<void()> undo;
};

void PrintTo(const Condition& condition, std::ostream* out) { *out << condition.name; }

std::string download_directory() { return rooted_path(kDownloadDirectory); }

rlimit g_file_size_before{};

const Condition kConditions[] = {
    {"Unwritable", true, [] { ASSERT_EQ(chmod(download_directory().c_str(), 0555), 0); },
     [] { ASSERT_EQ(chmod(download_directory().c_str(), 0777), 0); }},
    // A write past the limit fails with EFBIG instead of raising SIGXFSZ, as on a full disk.
    {"Full", false,
     [] {
       std::signal(SIGXFSZ, SIG_IGN);
       ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &g_file_size_before), 0);
       rlimit limited = g_file_size_before;
       limited.rlim_cur = kFileSizeLimitBytes;
       ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
     },
     [] { ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &g_file_size_before), 0); }},
};

class DownloadDirectoryTest : public PlaybackTest, public testing::WithParamInterface<Condition> {
 protected:
  void SetUp() override {
    if (GetParam().needs_non_root && geteuid() == 0)
      GTEST_SKIP() << "root writes to any directory; run as another user to see this failure";
    PlaybackTest::SetUp();
    origin_.serve("/padded.mpd", e2e::answer_of(live_mpd(kMpdPaddingBytes)));
  }
  void TearDown() override {
    if (applied_) GetParam().undo();
    if (!IsSkipped()) PlaybackTest::TearDown();
  }
  void apply() {
    GetParam().apply();
    applied_ = true;
  }
  void undo() {
    GetParam().undo();
    applied_ = false;
  }
  std::string padded_url() const { return origin_.url("/padded.mpd"); }

 private:
  bool applied_ = false;
};

TEST_P(DownloadDirectoryTest, OpenFails) {
  apply();
  const Outcome outcome = open_of(padded_url());
  undo();
  EXPECT_EQ(outcome.result, kOk);
  EXPECT_EQ(outcome.event, static_cast<uint32_t>(IZAV_DASH_PB_CTRL_EVENT_OPEN_FAILED))
      << test::event_text();
  release_playback();
  expect_a_playback_works();
}

// The refresh fails as a download error; the playback goes on with the MPD it had.
TEST_P(DownloadDirectoryTest, RefreshFails) {
  open_playback(padded_url());
  apply();
  const Outcome outcome = refresh_of(handle_);
  undo();
  EXPECT_EQ(outcome.event, static_cast<uint32_t>(IZAV_DASH_PB_CTRL_EVENT_MPD_DOWNLOAD_ERROR))
      << test::event_text();
  uint32_t status = 0;
  EXPECT_EQ(IZavDashPb_Ctrl_GetPlaybackState(handle_, &status), kOk);
  release_playback();
  expect_a_playback_works();
}

INSTANTIATE_TEST_SUITE_P(Directories, DownloadDirectoryTest, testing::ValuesIn(kConditions),
                         [](const testing::TestParamInfo<Condition>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace zavdash::stress
