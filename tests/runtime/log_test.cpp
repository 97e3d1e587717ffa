#include "runtime/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"

namespace zavdash::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

constexpr char kTimePrefix[] = R"(\[[0-9]+s, [0-9]+us\])";

enum KindBits : unsigned { kError = 1, kMain = 2, kInfo = 4, kDebug = 8, kAll = 15 };

// Writes one line of each kind; returns the bare lines (without time prefix) of the kinds in
// `kinds`, in order.
std::string write_each_kind(unsigned kinds) {
  const int first_line = __LINE__ + 1;
  DASH_LOG_ERROR("an error %d\n", 1);
  DASH_LOG_MAIN("a main line\n");
  DASH_LOG_INFO("an info line\n");
  DASH_LOG_DEBUG("a debug line %s\n", "here");
  const char* const texts[] = {"rror:[write_each_kind][%d] an error 1\n",
                               "Main:[write_each_kind][%d] a main line\n",
                               "Info:[write_each_kind][%d] an info line\n",
                               "Debug:[write_each_kind][%d] a debug line here\n"};
  std::string expected;
  for (int kind = 0; kind < 4; kind++) {
    if ((kinds & (1u << kind)) == 0) continue;
    char line[128];
    std::snprintf(line, sizeof line, texts[kind], first_line + kind);
    expected += std::string(kCtrlTag) + line;
  }
  return expected;
}

// The file's lines, each checked for and stripped of its time prefix.
std::string strip_time_prefixes(const std::string& file_text) {
  const std::regex prefix(std::string("^") + kTimePrefix);
  std::string bare;
  std::istringstream lines(file_text);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(std::regex_search(line, prefix)) << line;
    bare += std::regex_replace(line, prefix, "") + "\n";
  }
  return bare;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove_all(log_file_path()); }
  void TearDown() override { IZavDashPb_close_log_file(); }
};

struct LevelCase {
  const char* level_file;
  int level;
  unsigned console_kinds;
  unsigned file_kinds;
};

// The level file decides the level; the level decides each kind's sink.
TEST_F(LogTest, LevelFileSelectsLevelAndEachKindsSink) {
  const LevelCase cases[] = {{"7\n", 7, kAll, 0},
                             {"5\n", 5, kError | kMain, 0},
                             {"4\n", 4, kError, 0},
                             {"3\n", 3, 0, kAll},
                             {"2\n", 2, 0, kError | kMain | kInfo},
                             {"0\n", 0, 0, kError},
                             {"5", 1, 0, kError | kMain},
                             {"9\n", 5, kError | kMain, 0},
                             {"", 1, 0, kError | kMain},
                             {"12\n", 1, 0, kError | kMain}};
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(std::string("level file \"") + c.level_file + "\"");
    std::filesystem::remove_all(log_file_path());
    read_log_level_from(c.level_file);
    ASSERT_EQ(debug_level_dash(), c.level);
    std::string expected_console;
    std::string expected_file;
    const std::string console_text = console_output_of([&] {
      expected_console = write_each_kind(c.console_kinds);
      expected_file = write_each_kind(c.file_kinds);
    });
    // write_each_kind ran twice: each expected text appears once per run.
    EXPECT_EQ(console_text, expected_console + expected_console);
    EXPECT_EQ(strip_time_prefixes(read_whole_file(log_file_path())), expected_file + expected_file);
    IZavDashPb_close_log_file();
  }
}

TEST_F(LogTest, MissingLevelFileKeepsTheLevel) {
  read_log_level_from("6\n");
  std::filesystem::remove(rooted_path(kWritableDirectory) + "/dash/log_level");
  console_output_of(IZavDashPb_read_loglevel);
  EXPECT_EQ(debug_level_dash(), 6);
}

TEST_F(LogTest, DisabledLineDoesNotEvaluateItsArguments) {
  read_log_level_from("4\n");
  int evaluated = 0;
  console_output_of([&evaluated] {
    DASH_LOG_DEBUG("%d\n", ++evaluated);
    MPD_LOG_INFO("%d\n", ++evaluated);
  });
  EXPECT_EQ(evaluated, 0);
  console_output_of([&evaluated] { DASH_LOG_ERROR("%d\n", ++evaluated); });
  EXPECT_EQ(evaluated, 1);
}

const int kParserLine = __LINE__ + 2;
void write_parser_and_named_lines() {
  MPD_LOG_MAIN("parser %s\n", "says");
  DASH_LOG_MAIN_AS("IZavDashPb_Elsewhere", "named");
}

TEST_F(LogTest, LineCarriesItsTagAndTheNamedFunction) {
  read_log_level_from("7\n");
  const int line = kParserLine;
  const std::string text = console_output_of(write_parser_and_named_lines);
  EXPECT_EQ(text, "[MPD_PARSER]Main:[write_parser_and_named_lines][" + std::to_string(line) +
                      "] parser says\n[DASH_CTRL]Main:[IZavDashPb_Elsewhere][" +
                      std::to_string(line + 1) + "] named");
}

TEST_F(LogTest, OpeningReportsWhereTheLogGoes) {
  const std::string directory = rooted_path(kWritableDirectory);
  EXPECT_EQ(read_log_level_from("3\n"), "rw_path(" + directory +
                                            ") \nnow dash module log store in (" + log_file_path() +
                                            ") \nfopen success (" + log_file_path() + ") \n");
  EXPECT_TRUE(std::filesystem::exists(log_file_path()));
}

TEST_F(LogTest, UnopenableLogFileDropsFileLines) {
  std::filesystem::create_directories(log_file_path());  // a directory cannot be opened as a file
  EXPECT_THAT(read_log_level_from("2\n"),
              HasSubstr("fopen failed (" + log_file_path() + ") \nOpen DashLog failure!\n"));
  EXPECT_EQ(debug_level_dash(), 2);
  EXPECT_THAT(console_output_of([] { write_each_kind(kAll); }), IsEmpty());
}

TEST_F(LogTest, LinesAfterCloseAreDropped) {
  read_log_level_from("3\n");
  IZavDashPb_close_log_file();
  EXPECT_EQ(g_dash_log_p, nullptr);
  EXPECT_THAT(console_output_of([] { write_each_kind(kAll); }), IsEmpty());
  EXPECT_THAT(read_whole_file(log_file_path()), IsEmpty());
}

// The cap is tested before each file line: a file that reached it is emptied first.
TEST_F(LogTest, FileAtItsCapIsEmptiedBeforeTheNextLine) {
  constexpr off_t kCapBytes = 30 * 1024 * 1024;
  const struct {
    off_t size;
    bool emptied;
  } cases[] = {{kCapBytes, true}, {kCapBytes - 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::filesystem::remove_all(log_file_path());
    read_log_level_from("0\n");
    ASSERT_EQ(truncate(log_file_path().c_str(), c.size), 0);
    const std::string line = write_each_kind(kError);
    const auto size = std::filesystem::file_size(log_file_path());
    if (c.emptied) {
      EXPECT_EQ(strip_time_prefixes(read_whole_file(log_file_path())), line);
    } else {
      EXPECT_GT(size, static_cast<uintmax_t>(c.size) + line.size());
    }
    IZavDashPb_close_log_file();
  }
}

// Writers keep logging while the file is reopened: no line is lost or torn.
TEST_F(LogTest, ConcurrentWritersSurviveReopening) {
  read_log_level_from("3\n");
  constexpr int kWriters = 4;
  constexpr int kLinesEach = 200;
  std::vector<std::thread> writers;
  for (int writer = 0; writer < kWriters; writer++) {
    writers.emplace_back([writer] {
      for (int line = 0; line < kLinesEach; line++)
        DASH_LOG_INFO("writer %d line %d\n", writer, line);
    });
  }
  console_output_of([] {
    for (int reopen = 0; reopen < 50; reopen++) IZavDashPb_open_log_file();
  });
  for (std::thread& writer : writers) writer.join();
  const std::string bare = strip_time_prefixes(read_whole_file(log_file_path()));
  const std::regex whole(
      R"(\[DASH_CTRL\]Info:\[operator\(\)\]\[[0-9]+\] writer [0-9] line [0-9]+)");
  int lines = 0;
  std::istringstream stream(bare);
  for (std::string line; std::getline(stream, line); lines++)
    EXPECT_TRUE(std::regex_match(line, whole)) << line;
  EXPECT_EQ(lines, kWriters * kLinesEach);
}

TEST_F(LogTest, TimingMarkIsPrintedWhateverTheLevel) {
  read_log_level_from("0\n");
  EXPECT_THAT(console_output_of([] { IZavDashPb_printCuttentTime("dash open start"); }),
              MatchesRegex("critical function Current time is [0-9]+ s [0-9]+ us "
                           "dash open start\n"));
}

}  // namespace
}  // namespace zavdash::test
