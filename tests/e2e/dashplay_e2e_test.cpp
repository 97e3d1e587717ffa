// Playback end to end through dashplay, which loads the module as the framework does: what it
// fetches (its trace and the origin's request log), what it saves (counted by ffprobe), and the
// events that reach the application.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/e2e_media.h"
#include "support/origin_server.h"
#include "support/scratch_root.h"
#include "zavdash/app_events.h"

namespace zavdash::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::OriginServer;
using test::ScriptedAnswer;

constexpr uint32_t kEventEos = IZAV_DASH_PB_CTRL_EVENT_EOS;
constexpr uint32_t kEventCurrentTime = IZAV_DASH_PB_CTRL_EVENT_CUR_TIME;
constexpr uint32_t kEventSeekDone = IZAV_DASH_PB_CTRL_EVENT_SEEK_DONE;
constexpr uint32_t kEventPlayDone = IZAV_DASH_PB_CTRL_EVENT_PLAY_DONE;
// Saved files carry the stream number between dashes in their names, so saved_frames looks for
// "-2-".
constexpr int kVideoStream = 2;
// Longer than the largest --for value used here, 80, so dashplay can end by itself before this
// limit applies.
constexpr std::chrono::seconds kDashplayLimit{90};

// ffmpeg's outputs, each into a folder of its own.
std::vector<std::string> dash_output(std::vector<std::string> layout) {
  // ffmpeg applies options to the output named after them, so the options go in front and the
  // manifest name comes last. With one-second segments, a clip of 4 seconds gives 4 media
  // segments.
  layout.insert(layout.begin(), {"-f", "dash", "-seg_duration", "1"});
  layout.push_back("manifest.mpd");
  return layout;
}
const std::vector<std::string> kTemplateByNumber =
    dash_output({"-use_template", "1", "-use_timeline", "0"});
const std::vector<std::string> kTimeline =
    dash_output({"-use_template", "1", "-use_timeline", "1"});
// All segments go into a single file, and without a template the MPD has to list them by byte
// range. Segments then share one path and differ in their Range header.
const std::vector<std::string> kListWithRanges =
    dash_output({"-single_file", "1", "-use_template", "0", "-use_timeline", "0"});
// This layout makes a plain MP4 and no manifest, so it bypasses dash_output, and
// serve_segment_base writes the MPD itself. global_sidx puts the index in a box of its own, which
// that function looks up.
const std::vector<std::string> kFragmentedWithIndex = {
    "-f", "mp4", "-movflags", "+frag_keyframe+empty_moov+default_base_moof+global_sidx",
    "video.mp4"};

// Describes ffmpeg's template-by-number output for use inside a handwritten MPD. 1000000 units at
// a timescale of 1000000 make one second per segment, and number 1 of representation 0 expands to
// chunk-stream0-00001.m4s. The names are relative, so the enclosing BaseURL decides which folder
// or server they come from.
const char kTemplateRepresentation[] =
    R"(<AdaptationSet contentType="video" mimeType="video/mp4" startWithSAP="1"
      segmentAlignment="true">
      <Representation id="0" codecs="avc1.42c00c" bandwidth="700000" width="320" height="180">
        <SegmentTemplate timescale="1000000" duration="1000000" startNumber="1"
          initialization="init-stream$RepresentationID$.m4s"
          media="chunk-stream$RepresentationID$-$Number%05d$.m4s"/>
      </Representation>
    </AdaptationSet>)";

// The content goes in unescaped and must already be well-formed XML. The dvb namespace is declared
// here because the failover MPD puts dvb:priority on its base URLs.
std::string static_mpd(int seconds, const std::string& inside) {
  return R"(<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" xmlns:dvb="urn:dvb:dash:dash-extensions:2014-1"
  type="static" minBufferTime="PT2S"
  profiles="urn:mpeg:dash:profile:isoff-live:2011" mediaPresentationDuration="PT)" +
         std::to_string(seconds) + "S\">\n" + inside + "\n</MPD>\n";
}

// The top-level boxes of an MP4 file: {type, offset, size}.
std::vector<std::tuple<std::string, size_t, size_t>> top_boxes(const std::string& bytes) {
  std::vector<std::tuple<std::string, size_t, size_t>> boxes;
  // A box header takes 8 bytes, 4 of size and 4 of type, so fewer bytes than that at the end are
  // ignored.
  for (size_t offset = 0; offset + 8 <= bytes.size();) {
    size_t size = 0;
    // The size is big-endian: bytes 00 00 02 1c give 540. Without the cast, a byte of 0x80 or more
    // could be sign-extended and set the upper bits of the result.
    for (int i = 0; i < 4; i++) size = size << 8 | static_cast<unsigned char>(bytes[offset + i]);
    // Sizes 0 and 1 have special meanings in MP4, which this walk does not handle. Stopping below
    // 8 also keeps a size of 0 from looping for ever on one offset.
    if (size < 8) break;
    boxes.emplace_back(bytes.substr(offset + 4, 4), offset, size);
    offset += size;
  }
  return boxes;
}

// One playback of dashplay and what it left behind.
struct Played {
  Run run;
  std::vector<json> trace;
  std::string save_folder;

  // Trace lines with a "kind" are downloads and lines with an "event" are events. An empty kind
  // selects downloads of every kind. The result keeps the order of the trace, which the order
  // checks rely on.
  std::vector<json> downloads(const std::string& kind = "") const {
    std::vector<json> found;
    for (const json& line : trace) {
      if (line.contains("kind") && (kind.empty() || line["kind"] == kind)) found.push_back(line);
    }
    return found;
  }
  std::vector<json> events(uint32_t event) const {
    std::vector<json> found;
    for (const json& line : trace) {
      if (line.contains("event") && line["event"] == event) found.push_back(line);
    }
    return found;
  }
  // Checked apart from the exit status, which does not by itself show that the end-of-stream event
  // arrived.
  bool reached_end() const { return !events(kEventEos).empty(); }
  // Frames in the saved video files, all initialisation segments together.
  int saved_frames() const {
    int frames = 0;
    // The iterator gives files in no fixed order, which does not matter for a sum.
    for (const fs::directory_entry& entry : fs::directory_iterator(save_folder)) {
      const std::string name = entry.path().filename().string();
      if (name.find("-" + std::to_string(kVideoStream) + "-") == std::string::npos) continue;
      const int counted = count_frames(entry.path().string());
      // One file that cannot be counted spoils the total. -1 matches no real frame count, while
      // adding it to the sum would only make the result slightly wrong.
      if (counted < 0) return -1;
      frames += counted;
    }
    return frames;
  }
  // Appended to failed checks, so that a failure shows the program's output and the whole trace.
  std::string describe() const {
    std::string text = "exit " + std::to_string(run.status) + "\n" + run.output;
    for (const json& line : trace) text += line.dump() + "\n";
    return text;
  }
};

// Runs dashplay to its end and only then reads the trace. The name forms the paths of the trace
// and the save folder, so two playbacks must not share one.
Played play(const std::string& name, const std::vector<std::string>& options,
            const std::vector<std::string>& urls) {
  Played played;
  const std::string base = test::scratch_root() + "/played-" + name;
  played.save_folder = base + "-media";
  // Files left by an earlier run would otherwise be counted by saved_frames.
  fs::remove_all(played.save_folder);
  std::vector<std::string> arguments = {"--trace", base + ".trace", "--save", played.save_folder};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), urls.begin(), urls.end());
  played.run = run_dashplay(arguments, kDashplayLimit);
  std::istringstream lines(read_file(base + ".trace"));
  // The trace holds one JSON value per line. A line that does not parse throws, which fails the
  // test.
  for (std::string line; std::getline(lines, line);) played.trace.push_back(json::parse(line));
  return played;
}

// "bytes=807-77684" -> 807; no range: 0.
size_t range_start(const test::LoggedRequest& request) {
  const std::string range = request.header("Range");
  // stoull stops at the dash, so only the first number of the range is read.
  return range.empty() ? 0 : std::stoull(range.substr(range.find('=') + 1));
}

bool is_mpd(const test::LoggedRequest& request) {
  // The length test comes first because size() - 4 is unsigned and would wrap round for a shorter
  // path.
  return request.path.size() > 4 && request.path.compare(request.path.size() - 4, 4, ".mpd") == 0;
}

class DashplayTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the request log holds the requests of one
  // test only.
  OriginServer origin_;

  std::string serve_made(const std::string& name, int seconds,
                         const std::vector<std::string>& output) {
    // Tests share media by name. The name "number" stands for 4 seconds of kTemplateByNumber
    // wherever it is used, and a different clip needs a different name.
    const Media& media = make_media(name, seconds, output);
    serve_folder(origin_, "/" + name, media.folder);
    return origin_.url("/" + name + "/manifest.mpd");
  }
};

// ---- Presentations play to the end --------------------------------------------------------------

struct Presentation {
  const char* name;
  // Makes the media, serves it and its MPD; answers the MPD URL and the frames written.
  std::function<std::pair<std::string, int>(OriginServer&)> serve;
  // Media requests expected: two periods of two one-second segments make 4, while the SegmentBase
  // case makes 1.
  int segments;
};

std::pair<std::string, int> serve_ffmpeg_mpd(OriginServer& origin, const std::string& name,
                                             const std::vector<std::string>& output) {
  const Media& media = make_media(name, 4, output);
  serve_folder(origin, "/" + name, media.folder);
  return {origin.url("/" + name + "/manifest.mpd"), media.frames};
}

// One fragmented file with a global index, described by an MPD of its byte ranges.
std::pair<std::string, int> serve_segment_base(OriginServer& origin) {
  const Media& media = make_media("base", 4, kFragmentedWithIndex);
  size_t init_end = 0, index_start = 0, index_end = 0;
  for (const auto& [type, offset, size] : top_boxes(read_file(media.folder + "/video.mp4"))) {
    // Byte ranges in an MPD include their last byte, hence the - 1: a moov box at offset 28 with
    // size 700 ends at 727. The initialisation range starts at 0 and so takes in what precedes
    // moov.
    if (type == "moov") init_end = offset + size - 1;
    if (type == "sidx") {
      index_start = offset;
      index_end = offset + size - 1;
    }
  }
  // A real sidx box cannot end at byte 0, so 0 still means that none was found.
  if (index_end == 0) throw std::runtime_error("ffmpeg wrote no sidx box");
  const std::string representation =
      R"(<Period id="0" start="PT0S">
    <AdaptationSet contentType="video" mimeType="video/mp4" startWithSAP="1">
      <Representation id="v" codecs="avc1.42c00c" bandwidth="700000" width="320" height="180">
        <BaseURL>video.mp4</BaseURL>
        <SegmentBase indexRange=")" +
      std::to_string(index_start) + "-" + std::to_string(index_end) +
      R"("><Initialization range="0-)" + std::to_string(init_end) +
      R"("/></SegmentBase>
      </Representation></AdaptationSet></Period>)";
  // Written into the media folder before that folder is served, so that the MPD goes out with the
  // video it describes.
  write_file(media.folder + "/manifest.mpd", static_mpd(4, representation));
  serve_folder(origin, "/base", media.folder);
  return {origin.url("/base/manifest.mpd"), media.frames};
}

// Two periods, each one of ffmpeg's template-by-number outputs of two seconds.
std::pair<std::string, int> serve_two_periods(OriginServer& origin) {
  std::string periods;
  int frames = 0;
  // The name serves as media name, folder, period id and BaseURL. "first" also sorts before
  // "second", which the check on fetch order needs, since it compares request paths.
  for (const std::string period : {"first", "second"}) {
    const Media& media = make_media("period-" + period, 2, kTemplateByNumber);
    serve_folder(origin, "/periods/" + period, media.folder);
    // The second period starts where the two seconds of the first end, and together they fill the
    // 4 seconds given to static_mpd.
    const char* const start = period == "first" ? "PT0S" : "PT2S";
    periods.append("<Period id=\"").append(period).append("\" start=\"").append(start);
    // The relative URL resolves against /periods/manifest.mpd, so first/ leads to /periods/first/.
    // Both periods number their segments from 1, and only this folder tells them apart.
    periods.append("\" duration=\"PT2S\"><BaseURL>").append(period).append("/</BaseURL>");
    periods += kTemplateRepresentation;
    periods += "</Period>\n";
    frames += media.frames;
  }
  origin.serve("/periods/manifest.mpd", answer_of(static_mpd(4, periods)));
  return {origin.url("/periods/manifest.mpd"), frames};
}

// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const Presentation& presentation, std::ostream* out) { *out << presentation.name; }

class PresentationTest : public DashplayTest, public testing::WithParamInterface<Presentation> {};

TEST_P(PresentationTest, PlaysToTheEndFetchingEachSegmentOnceInOrder) {
  const auto [url, frames] = GetParam().serve(origin_);
  const Played played = play(GetParam().name, {"--fast", "--for", "60"}, {url});
  ASSERT_EQ(played.run.status, 0) << played.describe();
  ASSERT_TRUE(played.reached_end()) << played.describe();

  // The player fetches one thing at a time, so its downloads and the origin's log pair up.
  std::vector<test::LoggedRequest> requests = origin_.requests();
  // The trace has no download line for the MPD, so its requests must go before the two lists can
  // be paired. remove_if keeps the order of the rest.
  requests.erase(std::remove_if(requests.begin(), requests.end(), is_mpd), requests.end());
  const std::vector<json> downloads = played.downloads();
  // An assertion, not an expectation, because the loop below uses one index for both lists.
  ASSERT_EQ(requests.size(), downloads.size()) << played.describe();
  std::vector<std::pair<std::string, size_t>> media;
  for (size_t i = 0; i < downloads.size(); i++) {
    EXPECT_EQ(downloads[i]["url"], origin_.url(requests[i].path));
    // A request with a Range header must be answered with 206 Partial Content, any other with 200.
    EXPECT_EQ(downloads[i]["status"], requests[i].header("Range").empty() ? 200 : 206)
        << downloads[i];
    if (downloads[i]["kind"] == "media")
      media.emplace_back(requests[i].path, range_start(requests[i]));
  }
  EXPECT_EQ(media.size(), static_cast<size_t>(GetParam().segments)) << played.describe();
  // Pairs compare by path and then by range start. Zero-padded numbers put chunk 00002 after
  // 00001, and segments of a single file are ordered by offset. Equal pairs are neighbours in a
  // sorted list, so adjacent_find is enough to find a repeated fetch.
  EXPECT_TRUE(std::is_sorted(media.begin(), media.end()) &&
              std::adjacent_find(media.begin(), media.end()) == media.end())
      << "media fetched out of order or twice\n"
      << played.describe();
  // Catches media that was fetched but not saved whole, which the request checks cannot see.
  EXPECT_EQ(played.saved_frames(), frames);
}

// The name becomes part of the test name, where GoogleTest accepts no spaces or dashes, and also
// names the playback's trace and save folder.
INSTANTIATE_TEST_SUITE_P(
    MadeByFfmpeg, PresentationTest,
    testing::Values(
        Presentation{
            "TemplateByNumber",
            [](OriginServer& o) { return serve_ffmpeg_mpd(o, "number", kTemplateByNumber); }, 4},
        Presentation{"Timeline",
                     [](OriginServer& o) { return serve_ffmpeg_mpd(o, "timeline", kTimeline); }, 4},
        Presentation{"ListWithByteRanges",
                     [](OriginServer& o) { return serve_ffmpeg_mpd(o, "list", kListWithRanges); },
                     4},
        // The module hands the whole resource over as one segment, its index within the
        // initialisation range.
        Presentation{"SegmentBase", serve_segment_base, 1},
        Presentation{"TwoPeriods", serve_two_periods, 4}),
    [](const testing::TestParamInfo<Presentation>& info) { return info.param.name; });

// ---- Quality follows the server -----------------------------------------------------------------

TEST_F(DashplayTest, QualityRisesOnAFastServerAndFallsOnAThrottledOne) {
  // Three qualities of the one picture, the lowest first, in one adaptation set.
  std::vector<std::string> ladder;
  const char* const kRates[] = {"150k", "400k", "1000k"};
  for (size_t level = 0; level < std::size(kRates); level++) {
    // Maps the one picture again for each level and sets the bitrate of that output stream, so
    // representation numbers 0, 1 and 2 rise with quality. The checks below compare these numbers
    // as qualities.
    ladder.insert(ladder.end(), {"-map", "0:v", "-b:v:" + std::to_string(level), kRates[level]});
  }
  const std::vector<std::string> layout = dash_output(
      {"-use_template", "1", "-use_timeline", "0", "-adaptation_sets", "id=0,streams=v"});
  // The layout ends with the manifest name, so the stream options have to stand before it.
  ladder.insert(ladder.end(), layout.begin(), layout.end());
  const Media& media = make_media("ladder", 8, ladder);
  // Must come before the loop, whose slow answers replace those for segments 5 to 8.
  serve_folder(origin_, "/ladder", media.folder);
  // From the fifth second on, every quality comes at about 650 kbit/s.
  constexpr int kThrottledFrom = 5;
  for (int representation = 0; representation < 3; representation++) {
    for (int number = kThrottledFrom; number <= 8; number++) {
      char name[64];
      // Representation 0 and number 5 give /chunk-stream0-00005.m4s, used both as the file to read
      // and as the path to serve.
      std::snprintf(name, sizeof(name), "/chunk-stream%d-%05d.m4s", representation, number);
      ScriptedAnswer slow = answer_of(read_file(media.folder + name), "video/mp4");
      // 4096 bytes every 50 ms are 81920 bytes or about 655 kbit a second, which lies between the
      // 400k and 1000k qualities.
      slow.chunk_bytes = 4096;
      slow.chunk_interval = std::chrono::milliseconds(50);
      origin_.serve(std::string("/ladder") + name, slow);
    }
  }
  const Played played =
      play("ladder", {"--fast", "--for", "80"}, {origin_.url("/ladder/manifest.mpd")});
  ASSERT_EQ(played.run.status, 0) << played.describe();
  ASSERT_TRUE(played.reached_end()) << played.describe();

  // The quality of each media segment, by its number.
  const std::regex segment(R"(chunk-stream(\d)-(\d+)\.m4s)");
  std::vector<std::pair<int, int>> fetched;  // {number, representation}
  for (const json& download : played.downloads("media")) {
    std::smatch match;
    // The match keeps iterators into this string, so it needs a named variable that outlives the
    // search.
    const std::string url = download["url"];
    ASSERT_TRUE(std::regex_search(url, match, segment)) << url;
    // The URL gives the representation first and the number second, while the pair holds them the
    // other way round.
    fetched.emplace_back(std::stoi(match[2]), std::stoi(match[1]));
  }
  // Eight seconds in one-second segments, each fetched once whatever its quality. It also makes
  // front() and back() below valid.
  ASSERT_EQ(fetched.size(), 8u) << played.describe();
  int best_fast = 0;
  for (const auto& [number, representation] : fetched) {
    // Takes the highest quality reached in segments 1 to 4, before the throttling starts.
    if (number < kThrottledFrom) best_fast = std::max(best_fast, representation);
  }
  EXPECT_EQ(fetched.front().second, 0) << "starts at the lowest quality\n" << played.describe();
  EXPECT_GT(best_fast, 0) << "rises on the fast server\n" << played.describe();
  // Compared with the best quality reached, not with 2, because the test does not fix how far the
  // player climbs.
  EXPECT_LT(fetched.back().second, best_fast) << "falls on the throttled one\n"
                                              << played.describe();
}

// ---- Seek, pause, stop and play again -----------------------------------------------------------

// The play clock of these runs is the real one, so that the actions fall inside the playback.
class ControlTest : public DashplayTest {
 protected:
  Played play_with(const std::string& name, const std::vector<std::string>& actions) {
    const std::string url = serve_made("number", 4, kTemplateByNumber);
    std::vector<std::string> options = {"--for", "30"};
    // Each action gets its own --at option: "1:pause" and "3:play" become two pairs of arguments.
    // There is no --fast here, unlike in the other tests.
    for (const std::string& action : actions) options.insert(options.end(), {"--at", action});
    return play(name, options, {url});
  }
};

// Keeps the order of the downloads, so the result shows the order in which the segments were
// fetched.
std::vector<uint64_t> media_starts(const std::vector<json>& downloads) {
  std::vector<uint64_t> starts;
  starts.reserve(downloads.size());
  for (const json& download : downloads) starts.push_back(download["start_ms"]);
  return starts;
}

TEST_F(ControlTest, SeekGoesOnFromTheTarget) {
  const Played played = play_with("seek", {"1:seek=3000"});
  ASSERT_EQ(played.run.status, 0) << played.describe();
  ASSERT_TRUE(played.reached_end()) << played.describe();
  const std::vector<json> seeks = played.events(kEventSeekDone);
  ASSERT_EQ(seeks.size(), 1u) << played.describe();
  EXPECT_EQ(seeks[0]["datum"], 3000);
  // The segment starting at 3000 is the last of the 4-second clip, so playback after the seek has
  // nothing later to fetch.
  EXPECT_EQ(media_starts(played.downloads("media")).back(), 3000u) << played.describe();
  bool after_seek = false;
  for (const json& line : played.trace) {
    // Turns true at the seek-done line and stays true. Positions reported before that line may lie
    // below 3000 and are not checked.
    after_seek |= line == seeks[0];
    if (after_seek && line.contains("event") && line["event"] == kEventCurrentTime) {
      EXPECT_GE(line["datum"].get<uint64_t>(), 3000u) << played.describe();
    }
  }
}

TEST_F(ControlTest, PauseHoldsThePositionAndPlayGoesOnFromIt) {
  const Played played = play_with("pause", {"1:pause", "3:play"});
  ASSERT_EQ(played.run.status, 0) << played.describe();
  ASSERT_TRUE(played.reached_end()) << played.describe();
  // Between two position reports, the wall clock ran on while the position stood still.
  const std::vector<json> positions = played.events(kEventCurrentTime);
  int64_t longest_hold = 0;
  for (size_t i = 1; i < positions.size(); i++) {
    const int64_t position =
        positions[i]["datum"].get<int64_t>() - positions[i - 1]["datum"].get<int64_t>();
    const int64_t wall = positions[i]["ms"].get<int64_t>() - positions[i - 1]["ms"].get<int64_t>();
    EXPECT_GE(position, 0) << "the position went back\n" << played.describe();
    // The hold is the wall time that the position did not follow. Reports 2100 ms apart whose
    // positions differ by 100 ms give a hold of 2000.
    longest_hold = std::max(longest_hold, wall - position);
  }
  // The pause lasts from 1 to 3, about 2000 ms, and 1500 leaves room for late actions and the
  // spacing of the reports.
  EXPECT_GE(longest_hold, 1500) << played.describe();
  EXPECT_EQ(positions.back()["datum"], 4000) << played.describe();
}

TEST_F(ControlTest, StopThenPlayStartsAgainFromTheBeginning) {
  const Played played = play_with("restart", {"2:stop", "3:play"});
  ASSERT_EQ(played.run.status, 0) << played.describe();
  ASSERT_TRUE(played.reached_end()) << played.describe();
  // One event for each of the two plays.
  EXPECT_EQ(played.events(kEventPlayDone).size(), 2u) << played.describe();
  // The second play fetches the whole presentation again, in order.
  const std::vector<uint64_t> starts = media_starts(played.downloads("media"));
  // The first play's own segment at 0 opens the list, so the search begins behind it and finds the
  // 0 where the second play starts. How many segments the first play fetched before the stop
  // depends on timing and is not checked.
  const auto again = std::find(starts.begin() + 1, starts.end(), 0u);
  ASSERT_NE(again, starts.end()) << played.describe();
  // Runs to the end of the list, so a missing, repeated or extra segment in the second play fails
  // the comparison.
  EXPECT_EQ(std::vector<uint64_t>(again, starts.end()),
            (std::vector<uint64_t>{0, 1000, 2000, 3000}))
      << played.describe();
}

// ---- A dead base URL fails over -----------------------------------------------------------------

struct DeadBase {
  const char* name;
  bool refuses;  // refuses connections; otherwise answers 404
};

void PrintTo(const DeadBase& base, std::ostream* out) { *out << base.name; }

class FailoverTest : public DashplayTest, public testing::WithParamInterface<DeadBase> {};

TEST_P(FailoverTest, PlaysFromTheSecondBaseUrl) {
  const Media& media = make_media("number", 4, kTemplateByNumber);
  serve_folder(origin_, "/good", media.folder);
  // Nothing is served under /dead/, so the origin answers 404 there. This stays the dead base
  // unless the case asks for refused connections.
  std::string dead = origin_.url("/dead/");
  if (GetParam().refuses) {
    // A second server is started only to obtain a port, then closed before the playback. It lives
    // on the heap so that it can go before the test ends.
    auto closed = std::make_unique<OriginServer>();
    dead = closed->url("/dead/");
    closed.reset();  // nothing listens on its port any more
  }
  // Base URLs of one priority are drawn at random; the dead one is preferred.
  origin_.serve(
      "/failover.mpd",
      answer_of(static_mpd(4, "<BaseURL dvb:priority=\"1\">" + dead +
                                  "</BaseURL><BaseURL dvb:priority=\"2\">" + origin_.url("/good/") +
                                  "</BaseURL><Period id=\"0\" start=\"PT0S\">" +
                                  kTemplateRepresentation + "</Period>")));
  const Played played =
      play(GetParam().name, {"--fast", "--for", "60"}, {origin_.url("/failover.mpd")});
  ASSERT_EQ(played.run.status, 0) << played.describe();
  ASSERT_TRUE(played.reached_end()) << played.describe();
  bool tried_dead = false;
  std::vector<uint64_t> good;
  for (const json& download : played.downloads()) {
    const std::string url = download["url"];
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (url.rfind(dead, 0) == 0) {
      tried_dead = true;
      // Holds for a 404 as well as for a refused connection, whatever status the trace gives the
      // latter.
      EXPECT_NE(download["status"], 200);
    } else if (download["kind"] == "media") {
      good.push_back(download["start_ms"]);
    }
  }
  // Without this check, a player that began with the good base would pass and no failover would
  // have been tested.
  EXPECT_TRUE(tried_dead) << played.describe();
  // Each segment must come from the good base once and in order, including one that first failed
  // on the dead base.
  EXPECT_EQ(good, (std::vector<uint64_t>{0, 1000, 2000, 3000})) << played.describe();
  EXPECT_EQ(played.saved_frames(), media.frames);
}

INSTANTIATE_TEST_SUITE_P(DeadBases, FailoverTest,
                         testing::Values(DeadBase{"Answers404", false},
                                         DeadBase{"RefusesConnections", true}),
                         [](const testing::TestParamInfo<DeadBase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace zavdash::e2e
