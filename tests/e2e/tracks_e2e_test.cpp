// The track and stream operations through the loaded module's operation table: every slot's
// refusals before Init, for a handle that names no playback and for a free one; and on a
// presentation of two video sets, two audio languages, subtitles and two preselections, what the
// queries tell, what a track change fetches, what a preselection hands the back-end and a fixed
// quality that the server's pace does not move.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/e2e_media.h"
#include "support/heard_events.h"
#include "support/operation_outputs.h"
#include "support/origin_server.h"
#include "support/scratch_root.h"
#include "support/wait.h"
#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"
#include "zavpb_ctrl.h"
#include "zavpb_test.h"

namespace zavdash::e2e {
namespace {

namespace fs = std::filesystem;
using test::OriginServer;
using test::ScriptedAnswer;

// These four aliases, with kOk, are the answers that the slot table below expects. Most rows read
// kNotInit, kInvalid, kState: refused before Init, refused for a handle that names no playback,
// refused for a record that nothing has opened.
constexpr uint32_t kOk = IZAV_DASH_PB_ERROR_CODE_OK;
constexpr uint32_t kFail = IZAV_DASH_PB_ERROR_CODE_FAIL;
constexpr uint32_t kNotInit = IZAV_DASH_PB_ERROR_CODE_NOT_INIT;
constexpr uint32_t kState = IZAV_DASH_PB_ERROR_CODE_STATE;
constexpr uint32_t kInvalid = IZAV_DASH_PB_ERROR_CODE_INVALID;
// Both handles are used with nothing open. The rows expect kInvalid for 7 where the operation
// checks its handle, while 0 names a record that exists but is free, so the usual answer there is
// kState.
constexpr uint32_t kBadHandle = 7;
constexpr uint32_t kFreeHandle = 0;
// Items under which the player stand-in keeps what the preselection calls hand it.
constexpr uint32_t kAc4AttributeItem = 0x10006;
// The two preselections are read back in different shapes: the AC-4 item into an
// IZAV_PB_CTRL_AC4_ATTR_T, this one as text in a character buffer.
constexpr uint32_t kMpeghActionItem = 0x10007;

// The operation of a slot with the function type of the operation named.
#define SLOT(number, operation) \
  reinterpret_cast<decltype(&operation)>(loaded_module_table()[number])

// SLOT takes only the function type from the named declaration, since decltype never evaluates its
// operand; the call itself goes to the address that the table holds at that number. The number and
// the name must therefore be kept in step by hand: a wrong pair with compatible arguments still
// compiles and calls another operation.
uint32_t init() { return SLOT(0, IZavDashPb_Ctrl_Init)(); }
// Answers kOk when it brings a running module down and kState when there is none. The fixture uses
// the refusal as the sign that nothing is left running.
uint32_t terminate() { return SLOT(1, IZavDashPb_Ctrl_Terminate)(); }

// The subtitle and EME callbacks that the registrations take; nothing is asked of them.
int32_t on_subtitle(uint32_t, uint32_t, uintptr_t, uintptr_t) { return 0; }
int32_t on_eme(uint32_t, uint32_t, uint32_t, uintptr_t, uintptr_t) { return 0; }

// Opens with empty options and an empty anchor. Events are delivered to test::record_event, and
// `tag` is what the tests later pass to wait_for_event to pick out this playback's events. The
// answer only tells that the opening was accepted; callers that need the presentation wait for
// OPEN_DONE.
uint32_t open(const std::string& url, uint32_t tag, uint32_t* handle) {
  IZAV_DASH_PB_OPEN_PARAM_T options{};
  return SLOT(2, IZavDashPb_Ctrl_Open)(handle, test::record_event, url.c_str(), tag, &options,
                                       IZAV_DASH_PB_MPD_ANCHOR_T{});
}

// ---- Every slot through the table -------------------------------------------------------------

struct SlotCase {
  // The index into the module's operation table, not the position in kSlots: the two differ from
  // slot 60 on, because slot 59 has no row.
  uint32_t slot;
  const char* name;
  std::function<uint32_t(uint32_t handle)> call;  // the arguments other than the handle valid
  // Expected from a call with kFreeHandle while the module is terminated.
  uint32_t before_init;
  // Expected from a call with kBadHandle on an initialised module.
  uint32_t bad_handle;
  // Expected from a call with kFreeHandle on an initialised module with nothing open.
  uint32_t free_handle;
};

// GoogleTest finds this overload through the namespace of SlotCase, so it has to stay beside the
// struct. It makes the trace of a failing row read like "24 IZavDashPb_Ctrl_GetStreamQuality"
// instead of a dump of the struct's bytes.
void PrintTo(const SlotCase& c, std::ostream* out) { *out << c.slot << " " << c.name; }

// The rows' lambdas capture nothing, so the places they write to have to live at namespace scope.
// The rows share them and overwrite each other's values; only the returned codes are compared.
test::OperationOutputs g_out;

// Assigned by the test before the first row runs. kSlots is built earlier, but its functions read
// this string and the next one at the time of the call, so the late assignment reaches them.
std::string g_open_url;  // a presentation that is never there: the opening fails later
std::string g_mpd_file;  // an MPD on disk for the parser check
char g_period_id[] = "p0";

// Open's handle is its output: the bad case leaves it out, the free case opens and closes.
uint32_t open_case(uint32_t handle) {
  // A null output pointer stands in for a bad handle here, and the row expects kInvalid for it.
  // The call before Init comes with kFreeHandle, so it takes the ordinary path below and is
  // expected to answer kNotInit.
  if (handle == kBadHandle) {
    IZAV_DASH_PB_OPEN_PARAM_T options{};
    return SLOT(2, IZavDashPb_Ctrl_Open)(nullptr, test::record_event, g_open_url.c_str(), 1,
                                         &options, IZAV_DASH_PB_MPD_ANCHOR_T{});
  }
  uint32_t opened = 99;
  const uint32_t result = open(g_open_url, 1, &opened);
  // Only an accepted opening has something to close; closing it at once leaves no playback behind
  // for the calls that follow. The result returned is that of Open, not of Close.
  if (result == kOk) SLOT(3, IZavDashPb_Ctrl_Close)(opened);
  return result;
}

// Expands to the first three members of a SlotCase: the number, the operation's name as text and
// the call. The braces and the three expected answers stay outside the macro, as in {ROW(7,
// IZAVDashPb_Ctrl_Pause, h), kNotInit, kInvalid, kState}. The arguments are written in terms of h,
// which is the lambda's own parameter.
#define ROW(number, operation, ...) \
  number, #operation, [](uint32_t h) { return SLOT(number, operation)(__VA_ARGS__); }

// After each row's call the expected answers stand in the order before Init, bad handle, free
// handle. Rows that leave the pattern kNotInit, kInvalid, kState do so on purpose and mostly carry
// a note; a new slot needs a row here and a new count in the test below. Rows do not depend on
// their order, because the test brings the module down before each of them.
const SlotCase kSlots[] = {
    {0, "IZavDashPb_Ctrl_Init", [](uint32_t) { return init(); }, kOk, kOk, kOk},
    // Terminate before Init is refused; once initialised it brings the module down.
    {1, "IZavDashPb_Ctrl_Terminate", [](uint32_t) { return terminate(); }, kState, kOk, kOk},
    {2, "IZavDashPb_Ctrl_Open", open_case, kNotInit, kInvalid, kOk},
    {ROW(3, IZavDashPb_Ctrl_Close, h), kNotInit, kInvalid, kOk},  // free: nothing to close
    {ROW(4, IZavDashPb_Ctrl_SetDisplayRectangle, h, &g_out.rectangle, &g_out.rectangle), kNotInit,
     kInvalid, kState},
    {ROW(5, IZavDashPb_Ctrl_SetSpeed, h, 100000), kNotInit, kInvalid, kState},
    {ROW(6, IZAVDashPb_Ctrl_Play, h, 0, 0), kNotInit, kInvalid, kState},
    {ROW(7, IZAVDashPb_Ctrl_Pause, h), kNotInit, kInvalid, kState},
    {ROW(8, IZavDashPb_Ctrl_Seek, h, 1000, 0), kNotInit, kInvalid, kState},
    {ROW(9, IZavDashPb_Ctrl_Stop, h), kNotInit, kInvalid, kState},
    {ROW(10, IZavDashPb_Ctrl_Stop_Async, h), kNotInit, kInvalid, kState},
    {ROW(11, IZavDashPb_Ctrl_GetTotalDuration, h, &g_out.u64), kNotInit, kInvalid, kState},
    {ROW(12, IZavDashPb_Ctrl_GetAudioTrackNumber, h, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(13, IZavDashPb_Ctrl_SetAudioTrack, h, 1, &g_out.byte), kNotInit, kInvalid, kState},
    {ROW(14, IZavDashPb_Ctrl_GetSubtitleTrackNumber, h, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(15, IZavDashPb_Ctrl_SetSubtitleTrack, h, 0), kNotInit, kInvalid, kState},
    {ROW(16, IZavDashPb_Ctrl_GetState, h, &g_out.a), kNotInit, kInvalid, kState},
    // No initialisation test: before Init every record is free.
    {ROW(17, IZavDashPb_Ctrl_GetPlaybackState, h, &g_out.a), kState, kInvalid, kState},
    {ROW(18, IZavDashPb_Ctrl_GetCurTime, h, &g_out.u64, &g_out.second, g_out.jiffies), kNotInit,
     kInvalid, kState},
    {ROW(19, IZavDashPb_Ctrl_GetSubtitleStreamNum, h, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(20, IZavDashPb_Ctrl_GetAudioStreamNum, h, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(21, IZavDashPb_Ctrl_GetVideoStreamNum, h, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(22, IZavDashPb_Ctrl_GetCurrentAudioStream, h, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(23, IZavDashPb_Ctrl_GetCurrentVideoStream, h, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(24, IZavDashPb_Ctrl_GetStreamQuality, h, 0, &g_out.u64), kNotInit, kInvalid, kState},
    {ROW(25, IZavDashPb_Ctrl_GetVideoStreamResolution, h, 0, &g_out.a, &g_out.b), kNotInit,
     kInvalid, kState},
    {ROW(26, IZavDashPb_Ctrl_GetVideoFormat, h, g_out.text, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(27, IZavDashPb_Ctrl_GetAudioFormat, h, g_out.text, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(28, IZavDashPb_Ctrl_GetCurrentLineRate, h, &g_out.byte), kNotInit, kInvalid, kState},
    {ROW(29, IZavDashPb_Ctrl_SetInitialAudioStream, h, 1), kNotInit, kInvalid, kState},
    {ROW(30, IZavDashPb_Ctrl_SetInitialVideoStream, h, 1), kNotInit, kInvalid, kState},
    {ROW(31, IZavDashPb_Ctrl_SetFixedAudioMediaQuality, h, 1), kNotInit, kInvalid, kState},
    {ROW(32, IZavDashPb_Ctrl_SetFixedVideoMediaQuality, h, 1), kNotInit, kInvalid, kState},
    {ROW(33, IZavDashPb_Ctrl_SetVideoTrack, h, 1, &g_out.byte), kNotInit, kInvalid, kState},
    {ROW(34, IZavDashPb_Ctrl_GetMediaInfo, h, g_out.media), kNotInit, kInvalid, kState},
    {ROW(35, IZavDashPb_Ctrl_GetBufferStatus, h, &g_out.buffer), kNotInit, kInvalid, kState},
    {ROW(36, IZavDashPb_Ctrl_GetVideoInfo, h, 0, &g_out.video), kNotInit, kInvalid, kState},
    {ROW(37, IZavDashPb_Ctrl_GetAudioInfo, h, 0, &g_out.audio), kNotInit, kInvalid, kState},
    {ROW(38, IZavDashPb_Ctrl_GetCurrentAudioIndex, h, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(39, IZavDashPb_Ctrl_GetpbHandle, h, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(40, IZavDashPb_Ctrl_GetMediaStreamType, h, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(41, IZavDashPb_Ctrl_GetVideoTrackNumber, h, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(42, IZavDashPb_Ctrl_GetPreSelectTrackNumber, h, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(43, IZavDashPb_Ctrl_GetAudioCurIndex, h, &g_out.signed_word), kNotInit, kInvalid, kState},
    {ROW(44, IZavDashPb_Ctrl_GetPreselectCurIndex, h, &g_out.signed_word), kNotInit, kInvalid,
     kState},
    {ROW(45, IZavDashPb_Ctrl_GetSubtitleCurIndex, h, &g_out.signed_word), kNotInit, kInvalid,
     kState},
    {ROW(46, IZavDashPb_Ctrl_GetVideoCurIndex, h, &g_out.signed_word), kNotInit, kInvalid, kState},
    {ROW(47, IZavDashPb_Ctrl_GetAudioInfoIdx, h, 0, &g_out.language), kNotInit, kInvalid, kState},
    {ROW(48, IZavDashPb_Ctrl_GetSubtitleInfoIdx, h, 0, &g_out.language), kNotInit, kInvalid,
     kState},
    {ROW(49, IZavDashPb_Ctrl_GetVideoCodecs, h, g_out.text, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(50, IZavDashPb_Ctrl_GetCurAudioCodec, h, g_out.text, &g_out.a), kNotInit, kInvalid,
     kState},
    {ROW(51, IZavDashPb_Ctrl_GetAudioCodec, h, g_out.text, 128), kNotInit, kInvalid, kState},
    {ROW(52, IZavDashPb_Ctrl_GetPreselection, h, 0, &g_out.preselection), kNotInit, kInvalid,
     kState},
    {ROW(53, IZavDashPb_Ctrl_SetPreSelectTrack, h, 0), kNotInit, kInvalid, kState},
    {ROW(54, IZavDashPb_Ctrl_GetAudioSampleRate, h, g_out.text, &g_out.a), kNotInit, kInvalid,
     kState},
    {ROW(55, IZavDashPb_Ctrl_GetVideoFrameRate, h, g_out.text, &g_out.a), kNotInit, kInvalid,
     kState},
    // A diagnostic outside the frame: without a parser instance of handle 0 the build fails.
    {56, "IZavDashPb_Ctrl_DebugMpdParser",
     [](uint32_t) { return SLOT(56, IZavDashPb_Ctrl_DebugMpdParser)(g_mpd_file.data()); }, kFail,
     kFail, kFail},
    // The handle is passed by pointer; the record need not be in use.
    {57, "IZavDashPb_Ctrl_SetDashParams",
     [](uint32_t h) {
       // The operation wants an address, so the handle is copied into a local that lives for the
       // length of the call.
       uint32_t handle = h;
       return SLOT(57, IZavDashPb_Ctrl_SetDashParams)(&handle, IZAV_DASH_PB_PARAM_T{1});
     },
     kNotInit, kInvalid, kOk},
    // The multi-play flags need no record in use.
    {ROW(58, IZavDashPb_Ctrl_SetPlayFlag, h, 2), kNotInit, kInvalid, kOk},
    {ROW(60, IZavDashPb_Ctrl_ShowHideSubtitle, h, 1), kNotInit, kInvalid, kState},
    {ROW(61, IZavDashPb_Ctrl_GetAudioLabelSizeByIdx, h, 0, &g_out.a), kNotInit, kInvalid, kState},
    {ROW(62, IZavDashPb_Ctrl_GetAudioLabelByIdx, h, 0, g_out.text), kNotInit, kInvalid, kState},
    {ROW(63, IZavDashPb_Ctrl_GetDownloadSpeed, h, &g_out.a), kNotInit, kInvalid, kState},
    // Answers without a frame.
    {ROW(64, IZavDashPb_Ctrl_GetProgramStartDate, h, &g_out.a), kOk, kOk, kOk},
    {ROW(65, IZavDashPb_Ctrl_GetEncryptInfo, h, &g_out.a, &g_out.b), kNotInit, kInvalid, kState},
    {ROW(66, IZavDashPb_Ctrl_SetEncryptInfo, h, &g_out.encrypt), kNotInit, kInvalid, kState},
    {ROW(67, IZavDashPb_Ctrl_RegisterEMEDrm, h, 0, on_eme), kNotInit, kInvalid, kState},
    {ROW(68, IZavDashPb_Ctrl_RegisterSubtitleCB, h, 0, on_subtitle), kNotInit, kInvalid, kState},
    {ROW(69, IZavDashPb_Ctrl_SubtitleDateRelease, h, 1, 0), kNotInit, kInvalid, kState},
    {ROW(70, IZavDashPb_Ctrl_GetBBPeriodTIme, h, g_period_id, &g_out.u64), kNotInit, kInvalid,
     kState},
    {ROW(71, IZavDashPb_Ctrl_SetPeriodOffset, h, g_period_id, 1000), kNotInit, kInvalid, kState},
    {ROW(72, IZavDashPb_Ctrl_SetMSflag, h, 1), kNotInit, kInvalid, kState},
    {ROW(73, IZavDashPb_Ctrl_SetMSInfo, h, IZAV_DASH_PB_MS_INFO_T{}), kNotInit, kInvalid, kState},
    {ROW(74, IZavDashPb_Ctrl_SetMSOffset, h, IZAV_DASH_PB_MS_OFFSET_T{}), kNotInit, kInvalid,
     kState},
    {ROW(75, IZavDashPb_Ctrl_SetFPTime, h, IZAV_DASH_PB_FP_TIME_T{}), kNotInit, kInvalid, kState},
    {ROW(76, IZavDashPb_Ctrl_GetPeriodCI, h, g_out.text), kNotInit, kInvalid, kState},
    {ROW(77, IZavDashPb_Ctrl_GetPeriodID, h, g_out.text), kNotInit, kInvalid, kState},
    {ROW(78, IZavDashPb_Ctrl_GetMPDmrsUrl, h, g_out.text), kNotInit, kInvalid, kState},
    {ROW(79, IZavDashPb_Ctrl_GetMPDCIUrl, h, g_out.text), kNotInit, kInvalid, kState},
};

// Takes each row through three calls on one module: terminated with the free handle, initialised
// with the bad handle, initialised with the free handle. The rows of Init and Terminate change the
// module's state themselves, which is why the state is set up anew around the calls rather than
// once for the whole table.
TEST(EverySlot, AnswersBeforeInitForABadHandleAndForAFreeOne) {
  zavpb::test::reset();
  const OriginServer origin;
  wait_until_serving(origin);
  // The server is up but has nothing at this path, so Open can be accepted and the failure comes
  // only when the MPD is asked for.
  g_open_url = origin.url("/never-there.mpd");
  g_mpd_file = test::scratch_root() + "/slots.mpd";
  write_file(g_mpd_file, "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\"/>");
  // Slots 0 to 79 are 80 numbers, and 59 is left out, which gives 79 rows. The set collected in
  // the loop then shows that no number is listed twice.
  ASSERT_EQ(std::size(kSlots), 79u);
  std::set<uint32_t> slots;
  for (const SlotCase& c : kSlots) {
    slots.insert(c.slot);
    SCOPED_TRACE(testing::PrintToString(c));
    // Fatal rather than an expectation, because the next step would call through the null pointer.
    ASSERT_NE(loaded_module_table()[c.slot], nullptr);
    // The answer is ignored: for the first row, or after a row that ended terminated, there is
    // nothing to bring down and kState is in order. Without this call the next check would meet a
    // module that is still initialised.
    terminate();  // whatever the row before left running
    EXPECT_EQ(c.call(kFreeHandle), c.before_init) << "before Init";
    // For the row of Init the module is already running at this point, started by the call just
    // checked; a second Init answers kOk as well, so the step holds for that row too.
    ASSERT_EQ(init(), kOk);
    EXPECT_EQ(c.call(kBadHandle), c.bad_handle) << "a handle that names no playback";
    ASSERT_EQ(init(), kOk);  // again after the row of Terminate; starts nothing when running
    EXPECT_EQ(c.call(kFreeHandle), c.free_handle) << "a free handle";
  }
  EXPECT_EQ(slots.size(), 79u);
  EXPECT_EQ(slots.count(59), 0u);
  EXPECT_EQ(loaded_module_table()[59], nullptr);
  // The last row leaves the module initialised. Terminate is asked until it answers kOk, so that
  // the module is down before `origin` goes out of scope.
  EXPECT_TRUE(test::wait_until([] { return terminate() == kOk; }));
}

// ---- A presentation of many tracks ------------------------------------------------------------

// ffmpeg's encodes: streams 0 (320x180, 600 kbit/s) and 1 (160x90) of the first video set, 2
// (320x180, 300 kbit/s) of the second, 3 and 4 two audio encodes. One-second segments, four of
// each. The stand-in decodes nothing, so the subtitle set and the AC-4 and MPEG-H sets carry
// copies of the audio encode under their own names and codecs.
const std::string& media_folder() {
  // The encode runs once per process, at the first call, and the later tests reuse the folder. If
  // the lambda throws, the static stays uninitialised and the next call tries the encode again.
  static const std::string folder = [] {
    const std::string made = test::scratch_root() + "/media/tracks";
    fs::create_directories(made);
    // The order of the -map options fixes the stream numbers 0 to 4 that the file names carry. A
    // key frame every 25 frames at 25 frames a second falls on each one-second segment boundary,
    // and a scene-change threshold of 0 keeps further key frames out, so 4 seconds give segments 1
    // to 4. The names init-streamN.m4s and chunk-streamN-0000M.m4s are the muxer's defaults, and
    // the templates and the request pattern below depend on them.
    const Run run = run_bounded(ZAVDASH_FFMPEG,
                                {"-hide_banner",
                                 "-loglevel",
                                 "error",
                                 "-y",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "testsrc2=size=320x180:rate=25",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "sine=frequency=440:sample_rate=48000",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "sine=frequency=880:sample_rate=48000",
                                 "-t",
                                 "4",
                                 "-map",
                                 "0:v",
                                 "-map",
                                 "0:v",
                                 "-map",
                                 "0:v",
                                 "-map",
                                 "1:a",
                                 "-map",
                                 "2:a",
                                 "-c:v",
                                 "libx264",
                                 "-preset",
                                 "ultrafast",
                                 "-pix_fmt",
                                 "yuv420p",
                                 "-g",
                                 "25",
                                 "-keyint_min",
                                 "25",
                                 "-sc_threshold",
                                 "0",
                                 "-b:v:0",
                                 "600k",
                                 "-b:v:1",
                                 "150k",
                                 "-s:v:1",
                                 "160x90",
                                 "-b:v:2",
                                 "300k",
                                 "-c:a",
                                 "aac",
                                 "-b:a",
                                 "64k",
                                 "-f",
                                 "dash",
                                 "-seg_duration",
                                 "1",
                                 "-use_template",
                                 "1",
                                 "-use_timeline",
                                 "0",
                                 "-adaptation_sets",
                                 "id=0,streams=0,1 id=1,streams=2 id=2,streams=3 id=3,streams=4",
                                 made + "/manifest.mpd"},
                                std::chrono::seconds(60));
    if (run.status != 0) throw std::runtime_error("ffmpeg failed: " + run.output);
    const fs::path folder(made);
    for (const std::string copy : {"sub", "ac4", "mpegh"}) {
      // Overwriting lets the copy succeed when the folder already holds files from an earlier
      // encode.
      fs::copy_file(folder / "init-stream3.m4s", folder / ("init-" + copy + ".m4s"),
                    fs::copy_options::overwrite_existing);
      // The prefix of four zeros gives the five digits of $Number%05d$ only for one-digit numbers:
      // 2 becomes chunk-sub-00002.m4s. A longer encode would need real padding here.
      for (int number = 1; number <= 4; number++) {
        const std::string segment = "-0000" + std::to_string(number) + ".m4s";
        std::string target = "chunk-";
        target += copy;
        target += segment;
        fs::copy_file(folder / ("chunk-stream3" + segment), folder / target,
                      fs::copy_options::overwrite_existing);
      }
    }
    return folder.string();
  }();
  return folder;
}

// The duration of 1000 at a timescale of 1000 is one second, so a period of PT4S asks for numbers
// 1 to 4. For "stream3" the third segment is chunk-stream3-00003.m4s. The URLs are relative, so
// the same template serves both periods and the period's BaseURL decides the folder.
std::string segments(const std::string& name) {
  return "<SegmentTemplate timescale=\"1000\" duration=\"1000\" startNumber=\"1\" "
         "initialization=\"init-" +
         name + ".m4s\" media=\"chunk-" + name + "-$Number%05d$.m4s\"/>";
}

// `id` is both the Representation's id and the number of ffmpeg's stream, so id 1 leads to the
// files of stream1. The bandwidth is the declared one, and it is this figure, not the size of the
// files, that the quality queries are compared with.
std::string video_rep(int id, const char* codecs, int bandwidth, int width, int height) {
  const std::string stream = "stream" + std::to_string(id);
  return "<Representation id=\"" + std::to_string(id) + "\" codecs=\"" + codecs +
         "\" bandwidth=\"" + std::to_string(bandwidth) + "\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\">" + segments(stream) + "</Representation>";
}

// The label that the queries give is the channel configuration: of the set, else of its
// representation.
std::string audio_set(int id, const char* lang, const char* codecs, const char* set_channels,
                      const char* rep_channels, const std::string& files) {
  // A null value writes no element at all. Set 3 has the configuration on the set (2), set 4 on
  // its representation (F801), and sets 5 and 6 have none, which dashplay lists as label=-.
  const auto channels = [](const char* value) {
    return value == nullptr ? std::string()
                            : std::string(
                                  "<AudioChannelConfiguration schemeIdUri=\"urn:mpeg:dash:"
                                  "23003:3:audio_channel_configuration:2011\" value=\"") +
                                  value + "\"/>";
  };
  // `files` serves twice: as the Representation's id and as the name in its segment template.
  return "<AdaptationSet id=\"" + std::to_string(id) +
         "\" contentType=\"audio\" mimeType=\"audio/mp4\" lang=\"" + lang + "\" codecs=\"" +
         codecs + "\" audioSamplingRate=\"48000\" segmentAlignment=\"true\" startWithSAP=\"1\">" +
         channels(set_channels) +
         "<Role schemeIdUri=\"urn:mpeg:dash:role:2011\" value=\"main\"/>"
         "<Representation id=\"" +
         files + "\" bandwidth=\"64000\">" + channels(rep_channels) + segments(files) +
         "</Representation></AdaptationSet>";
}

// One period of the presentation. Both periods have the same sets and the same media and differ in
// id and base, so the queries must tell the same in each. The set ids carry meaning: audio track n
// is set n + 3, and the preselections name sets 5 and 6 as their components. The video streams are
// counted across the sets, so 0 and 1 belong to set 1 and 2 to set 2.
std::string period(const std::string& id, const std::string& base) {
  return "<Period id=\"" + id + "\" duration=\"PT4S\">" +
         (base.empty() ? "" : "<BaseURL>" + base + "</BaseURL>") +
         "<AdaptationSet id=\"1\" contentType=\"video\" mimeType=\"video/mp4\" "
         "codecs=\"avc1.42c014\" segmentAlignment=\"true\" startWithSAP=\"1\">" +
         video_rep(0, "avc1.42c014", 600000, 320, 180) +
         video_rep(1, "avc1.42c00c", 150000, 160, 90) +
         "</AdaptationSet>"
         "<AdaptationSet id=\"2\" contentType=\"video\" mimeType=\"video/mp4\" "
         "codecs=\"avc1.42c00d\" segmentAlignment=\"true\" startWithSAP=\"1\">" +
         video_rep(2, "avc1.42c00d", 300000, 320, 180) + "</AdaptationSet>" +
         audio_set(3, "en", "mp4a.40.2", "2", nullptr, "stream3") +
         audio_set(4, "de", "mp4a.40.2", nullptr, "F801", "stream4") +
         audio_set(5, "fr", "ac-4.02.01.00", nullptr, nullptr, "ac4") +
         audio_set(6, "it", "mhm1.0x0D", nullptr, nullptr, "mpegh") +
         "<AdaptationSet id=\"7\" contentType=\"text\" mimeType=\"application/mp4\" "
         "codecs=\"stpp\" lang=\"en\"><Role schemeIdUri=\"urn:mpeg:dash:role:2011\" "
         "value=\"subtitle\"/><Representation id=\"sub\" bandwidth=\"1000\">" +
         segments("sub") +
         "</Representation></AdaptationSet>"
         "<Preselection id=\"10\" tag=\"10\" preselectionComponents=\"5\" "
         "codecs=\"ac-4.02.01.00\" lang=\"fr\"/>"
         "<Preselection id=\"20\" tag=\"20\" preselectionComponents=\"6\" codecs=\"mhm1.0x0D\" "
         "lang=\"it\"/>"
         "</Period>";
}

std::string tracks_mpd() {
  // Two periods of 4 seconds make the PT8S. Neither has a start attribute, so p1 begins where p0
  // ends, at 4000 ms. Its base "second/" resolves against the MPD's URL to /tracks/second/, which
  // is how a request in the server's log shows the period it was made for.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" minBufferTime=\"PT2S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\" mediaPresentationDuration=\"PT8S\">" +
         period("p0", "") + period("p1", "second/") + "</MPD>";
}

// Media requests of the origin: {file name without the segment number, number}, in order.
struct Fetched {
  // Kept whole so that a failed check can print the request itself.
  std::string path;
  std::string stream;  // e.g. "stream3", "ac4"
  int number = 0;
  bool second_period = false;
};

std::vector<Fetched> media_requests(const OriginServer& origin) {
  // Matches media segments only; the MPD and the init segments are passed over. For
  // /tracks/second/chunk-stream2-00003.m4s the groups give the second period, "stream2" and, after
  // stoi drops the zeros, 3.
  static const std::regex kMedia(R"(/tracks/(second/)?chunk-([a-z0-9]+)-(\d+)\.m4s)");
  std::vector<Fetched> fetched;
  for (const test::LoggedRequest& request : origin.requests()) {
    std::smatch match;
    if (!std::regex_match(request.path, match, kMedia)) continue;
    fetched.push_back(
        Fetched{request.path, match[2].str(), std::stoi(match[3].str()), match[1].matched});
  }
  return fetched;
}

// Reads the server's log afresh at each call, so it can be polled inside wait_until.
bool fetched_from(const OriginServer& origin, const std::string& stream, bool second_period) {
  const std::vector<Fetched> fetched = media_requests(origin);
  return std::any_of(fetched.begin(), fetched.end(), [&](const Fetched& f) {
    return f.stream == stream && f.second_period == second_period;
  });
}

// The segment numbers of the first period fetched from `streams`, in order.
std::vector<int> first_period_numbers(const OriginServer& origin,
                                      const std::set<std::string>& streams) {
  // The numbers of all the given streams are merged in the order of the requests, so a segment
  // fetched again from another stream after a change appears twice, for example 1, 2, 2, 3, 4.
  std::vector<int> numbers;
  for (const Fetched& f : media_requests(origin))
    if (!f.second_period && streams.count(f.stream) != 0) numbers.push_back(f.number);
  return numbers;
}

// The presentation under /tracks. Each media segment is held back a while, so that the back-end
// fetches at the pace of play rather than all of a period at once, and a change between two
// requests is seen.
void serve_tracks(OriginServer& origin) {
  // The same files go under both folders, since the second period's base points to
  // /tracks/second/.
  for (const std::string& prefix : {std::string("/tracks"), std::string("/tracks/second")}) {
    // The whole folder is served first, and the held segments and the written MPD are then put at
    // paths already served. This order matters: the later answers have to take the place of the
    // plain ones, among them ffmpeg's own manifest.
    serve_folder(origin, prefix, media_folder());
    for (const fs::directory_entry& entry : fs::directory_iterator(media_folder())) {
      const std::string name = entry.path().filename().string();
      // Init segments keep their undelayed answer.
      if (name.rfind("chunk-", 0) != 0) continue;
      ScriptedAnswer held = answer_of(read_file(entry.path().string()), "video/mp4");
      // Four segments of one stream wait 1.2 seconds in all if fetched one after another, well
      // inside the 4 seconds they play. Play is therefore not starved, yet a test has time to act
      // before the period's last request.
      held.delay = std::chrono::milliseconds(300);
      std::string path = prefix;
      path += '/';
      path += name;
      origin.serve(path, held);
    }
  }
  origin.serve("/tracks/manifest.mpd", answer_of(tracks_mpd()));
}

// Gives each test one playback that is open but not yet playing, so a test can query or fix a
// quality before it calls play(). The module is shared by the whole process, so SetUp clears what
// earlier tests left and TearDown has to bring it down again.
class TrackOperationsTest : public testing::Test {
 protected:
  static constexpr uint32_t kTag = 5;

  void SetUp() override {
    zavpb::test::reset();
    // The tests share one tag, so an OPEN_DONE or EOS left from an earlier test would otherwise
    // satisfy this one's waits at once.
    test::clear_events();
    loaded_module_table();
    wait_until_serving(origin_);
    serve_tracks(origin_);
    // Repeats until Terminate is refused, which shows that no initialisation is left and the Init
    // that follows starts from nothing.
    while (terminate() == kOk) {
    }
    ASSERT_EQ(init(), kOk);
    ASSERT_EQ(open(origin_.url("/tracks/manifest.mpd"), kTag, &handle_), kOk);
    // Open answers before the MPD has been read. The track queries have something to tell only
    // after this event.
    ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_OPEN_DONE, kTag));
  }
  void TearDown() override {
    // The answer of Stop is not checked, while Close and Terminate must succeed. The server is a
    // member of the fixture and is destroyed after TearDown, so it is still there while the module
    // shuts down.
    SLOT(9, IZavDashPb_Ctrl_Stop)(handle_);
    EXPECT_EQ(SLOT(3, IZavDashPb_Ctrl_Close)(handle_), kOk);
    EXPECT_EQ(terminate(), kOk);
  }

  // Returns once PLAY_DONE has been heard, not merely when Play has been accepted.
  void play() {
    ASSERT_EQ(SLOT(6, IZAVDashPb_Ctrl_Play)(handle_, 0, 0), kOk);
    ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_PLAY_DONE, kTag));
  }

  // Runs one of the table's queries that write an unsigned number. The start value 99 is none of
  // the expected counts, so a query that answers kOk without writing its output still fails the
  // caller's comparison.
  uint32_t count(uint32_t (*query)(uint32_t, uint32_t*)) const {
    uint32_t number = 99;
    EXPECT_EQ(query(handle_, &number), kOk);
    return number;
  }
  // Signed, because a query of the current index can tell -1 for none, as the preselection query
  // does before any choice.
  int32_t current(uint32_t (*query)(uint32_t, int32_t*)) const {
    int32_t index = 99;
    EXPECT_EQ(query(handle_, &index), kOk);
    return index;
  }
  IZAV_DASH_PB_LANG_INFO_T audio_info(uint32_t track) const {
    IZAV_DASH_PB_LANG_INFO_T info{};
    EXPECT_EQ(SLOT(47, IZavDashPb_Ctrl_GetAudioInfoIdx)(handle_, track, &info), kOk);
    return info;
  }
  std::string period_id() const {
    char id[1024] = {};
    EXPECT_EQ(SLOT(77, IZavDashPb_Ctrl_GetPeriodID)(handle_, id), kOk);
    return id;
  }
  uint32_t player() const {
    uint32_t pb = 0;
    EXPECT_EQ(SLOT(39, IZavDashPb_Ctrl_GetpbHandle)(handle_, &pb), kOk);
    return pb;
  }

  // Counts and descriptions that do not change with the choices or the period.
  void expect_the_tracks() const {
    // Video tracks are sets and video streams are representations, hence 2 of the former and 3 of
    // the latter. The AC-4 and MPEG-H sets count as audio tracks as well as being the components
    // of the preselections.
    EXPECT_EQ(count(SLOT(41, IZavDashPb_Ctrl_GetVideoTrackNumber)), 2u);
    EXPECT_EQ(count(SLOT(12, IZavDashPb_Ctrl_GetAudioTrackNumber)), 4u);
    EXPECT_EQ(count(SLOT(14, IZavDashPb_Ctrl_GetSubtitleTrackNumber)), 1u);
    EXPECT_EQ(count(SLOT(21, IZavDashPb_Ctrl_GetVideoStreamNum)), 3u);
    EXPECT_EQ(count(SLOT(42, IZavDashPb_Ctrl_GetPreSelectTrackNumber)), 2u);
    const char* const languages[] = {"en", "de", "fr", "it"};
    for (uint32_t track = 0; track < 4; track++) {
      EXPECT_STREQ(audio_info(track).au1Language, languages[track]) << "audio " << track;
      EXPECT_EQ(audio_info(track).u4AdaptationSetId, track + 3) << "audio " << track;
    }
    // Only the first two audio tracks carry a channel configuration; one has it on the set and the
    // other on the representation, so both sources of the label are covered.
    const char* const labels[] = {"2", "F801"};
    for (uint32_t track = 0; track < 2; track++) {
      uint32_t size = 0;
      ASSERT_EQ(SLOT(61, IZavDashPb_Ctrl_GetAudioLabelSizeByIdx)(handle_, track, &size), kOk);
      EXPECT_EQ(size, std::strlen(labels[track]));
      // The size told leaves out the terminating zero: "F801" gives 4 and needs 5 bytes. Filling
      // the buffer with x makes the comparison pass only when the module writes the terminator
      // itself.
      std::vector<char> label(size + 1, 'x');
      ASSERT_EQ(SLOT(62, IZavDashPb_Ctrl_GetAudioLabelByIdx)(handle_, track, label.data()), kOk);
      EXPECT_STREQ(label.data(), labels[track]);
    }
    IZAV_DASH_PB_LANG_INFO_T subtitle{};
    ASSERT_EQ(SLOT(48, IZavDashPb_Ctrl_GetSubtitleInfoIdx)(handle_, 0, &subtitle), kOk);
    EXPECT_STREQ(subtitle.au1Language, "en");
    EXPECT_EQ(subtitle.u4AdaptationSetId, 7u);
    // The codecs query walks the audio tracks one per call and starts again after the last.
    const char* const codecs[] = {"mp4a.40.2", "mp4a.40.2", "ac-4.02.01.00", "mhm1.0x0D"};
    std::vector<std::string> walked;
    for (int call = 0; call < 4; call++) {
      char text[128] = {};
      EXPECT_EQ(SLOT(51, IZavDashPb_Ctrl_GetAudioCodec)(handle_, text, sizeof(text)), kOk);
      walked.push_back(text);
    }
    // The walk's position is kept between calls, so its start here is not assumed. The MPEG-H
    // codec occurs once and belongs to the last track, so rotating to just after it restores the
    // track order: ac-4, mhm1, mp4a, mp4a becomes mp4a, mp4a, ac-4, mhm1.
    std::rotate(walked.begin(),
                std::find(walked.begin(), walked.end(), std::string("mhm1.0x0D")) + 1,
                walked.end());
    EXPECT_EQ(walked, std::vector<std::string>(std::begin(codecs), std::end(codecs)));
    const struct {
      uint32_t tag;
      const char* codecs;
      const char* lang;
    } preselections[] = {{10, "ac-4.02.01.00", "fr"}, {20, "mhm1.0x0D", "it"}};
    for (int32_t index = 0; index < 2; index++) {
      IZAV_DASH_PRESELECTION_INFO_T description{};
      ASSERT_EQ(SLOT(52, IZavDashPb_Ctrl_GetPreselection)(handle_, index, &description), kOk);
      EXPECT_EQ(description.u4Tag, preselections[index].tag);
      EXPECT_STREQ(description.au1Codec, preselections[index].codecs);
      EXPECT_STREQ(description.au1Language, preselections[index].lang);
    }
    const struct {
      uint64_t bandwidth;
      uint32_t width, height;
    } streams[] = {{600000, 320, 180}, {150000, 160, 90}, {300000, 320, 180}};
    // The stream index runs on across the video sets, so index 2 is the single representation of
    // the second set.
    for (uint32_t stream = 0; stream < 3; stream++) {
      uint64_t bandwidth = 0;
      uint32_t width = 0, height = 0;
      EXPECT_EQ(SLOT(24, IZavDashPb_Ctrl_GetStreamQuality)(handle_, stream, &bandwidth), kOk);
      EXPECT_EQ(
          SLOT(25, IZavDashPb_Ctrl_GetVideoStreamResolution)(handle_, stream, &width, &height),
          kOk);
      EXPECT_EQ(bandwidth, streams[stream].bandwidth) << "stream " << stream;
      EXPECT_EQ(width, streams[stream].width) << "stream " << stream;
      EXPECT_EQ(height, streams[stream].height) << "stream " << stream;
    }
  }

  // The length told by the query does not count the terminating zero.
  std::string video_codecs() const {
    char text[128] = {};
    uint32_t length = 0;
    EXPECT_EQ(SLOT(49, IZavDashPb_Ctrl_GetVideoCodecs)(handle_, text, &length), kOk);
    EXPECT_EQ(length, std::strlen(text));
    return text;
  }

  OriginServer origin_;
  uint32_t handle_ = 99;
};

// Runs the same track checks in both periods, the first time before anything plays. With no choice
// made, the current video and audio index stay 0 after the period change, and no preselection
// counts as active at the start.
TEST_F(TrackOperationsTest, QueriesBeforePlayAndInTheSecondPeriod) {
  expect_the_tracks();
  EXPECT_EQ(current(SLOT(46, IZavDashPb_Ctrl_GetVideoCurIndex)), 0);
  EXPECT_EQ(current(SLOT(43, IZavDashPb_Ctrl_GetAudioCurIndex)), 0);
  EXPECT_EQ(current(SLOT(44, IZavDashPb_Ctrl_GetPreselectCurIndex)), -1);
  EXPECT_EQ(video_codecs(), "avc1.42c014");
  EXPECT_EQ(period_id(), "p0");
  play();
  ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_PERIOD_CHANGED, kTag));
  // Polled, because the event does not by itself prove that the period query has already moved on.
  EXPECT_TRUE(test::wait_until([&] { return period_id() == "p1"; }));
  expect_the_tracks();
  EXPECT_EQ(current(SLOT(46, IZavDashPb_Ctrl_GetVideoCurIndex)), 0);
  EXPECT_EQ(current(SLOT(43, IZavDashPb_Ctrl_GetAudioCurIndex)), 0);
}

// The segments of the first period fetched from `streams` cover it, and none is skipped at a
// change of stream: a number is at most one above the highest fetched before it.
void expect_no_hole(const OriginServer& origin, const std::set<std::string>& streams) {
  const std::vector<int> numbers = first_period_numbers(origin, streams);
  // Comparing as sets ignores repeats and order; it asks that each of the four segments came from
  // at least one of the streams.
  EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()), (std::set<int>{1, 2, 3, 4}))
      << *streams.begin();
  int highest = 0;
  for (size_t i = 0; i < numbers.size(); i++) {
    // Going back is allowed, going ahead is not: 1, 2, 2, 3, 4 passes, while 1, 3 fails since 3 is
    // more than 1 + 1. Starting from 0 makes the first request have to be number 1.
    EXPECT_LE(numbers[i], highest + 1) << "a segment skipped at request " << i;
    highest = std::max(highest, numbers[i]);
  }
}

TEST_F(TrackOperationsTest, AVideoTrackChangeFetchesTheOtherSetWithoutAHole) {
  play();
  // Either stream of the first set will do, since the module chooses the quality by itself.
  // Waiting for a request makes the change fall into running play rather than before the first
  // fetch.
  ASSERT_TRUE(test::wait_until([&] {
    return fetched_from(origin_, "stream0", false) || fetched_from(origin_, "stream1", false);
  }));
  uint8_t direct = 0;
  ASSERT_EQ(SLOT(33, IZavDashPb_Ctrl_SetVideoTrack)(handle_, 1, &direct), kOk);
  // The two answers of `direct` are told apart in this test: 0 when the new set has to be fetched,
  // 1 further down when the choice goes to the back-end's switch.
  EXPECT_EQ(direct, 0) << "a change of set is not the back-end's own switch";
  EXPECT_TRUE(test::wait_until([&] { return fetched_from(origin_, "stream2", false); }));
  EXPECT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_VIDEO_CHANGE_DONE, kTag));
  // The index is polled separately from the event and the fetch, as it need not change at the same
  // moment as either.
  EXPECT_TRUE(
      test::wait_until([&] { return current(SLOT(46, IZavDashPb_Ctrl_GetVideoCurIndex)) == 1; }));
  EXPECT_EQ(video_codecs(), "avc1.42c00d");
  EXPECT_EQ(count(SLOT(41, IZavDashPb_Ctrl_GetVideoTrackNumber)), 2u);
  // The track playing chosen again goes to the back-end's switch, which tells it done.
  ASSERT_EQ(SLOT(33, IZavDashPb_Ctrl_SetVideoTrack)(handle_, 1, &direct), kOk);
  EXPECT_EQ(direct, 1);
  // The first VIDEO_CHANGE_DONE is still among the events heard, so the wait asks for two; a wait
  // for one would pass without the second change.
  EXPECT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_VIDEO_CHANGE_DONE, kTag, 2));
  // The checks on the requests come after the end of the stream, when the log holds both periods.
  ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_EOS, kTag));
  expect_no_hole(origin_, {"stream0", "stream1", "stream2"});
  // The choice holds in the next period.
  std::set<std::string> second_video;
  // Keeps the video streams 0 to 2: the prefix drops ac4, mpegh and sub, and the two audio encodes
  // are left out by name.
  for (const Fetched& f : media_requests(origin_))
    if (f.second_period && f.stream.rfind("stream", 0) == 0 && f.stream != "stream3" &&
        f.stream != "stream4")
      second_video.insert(f.stream);
  // Equality, not mere presence: one segment of the first set fetched in the second period would
  // fail it.
  EXPECT_EQ(second_video, std::set<std::string>{"stream2"});
}

// The presentation has preselections, so the change reaches the back-end as preselection
// information; the table takes it at the back-end's switch point, and the current index follows.
TEST_F(TrackOperationsTest, AnAudioTrackChangeFetchesTheOtherLanguageWithoutAHole) {
  play();
  // stream3 is the English track that plays by default, so the change is made after its fetching
  // has begun.
  ASSERT_TRUE(test::wait_until([&] { return fetched_from(origin_, "stream3", false); }));
  uint8_t direct = 0;
  ASSERT_EQ(SLOT(13, IZavDashPb_Ctrl_SetAudioTrack)(handle_, 1, &direct), kOk);
  EXPECT_EQ(direct, 0);
  // Track 1 is set 4, the German one, whose segments are those of stream4.
  EXPECT_TRUE(test::wait_until([&] { return fetched_from(origin_, "stream4", false); }));
  EXPECT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_AUDIO_CHANGE_DONE, kTag));
  EXPECT_TRUE(
      test::wait_until([&] { return current(SLOT(43, IZavDashPb_Ctrl_GetAudioCurIndex)) == 1; }));
  // Audio off goes to the back-end's switch, which tells it done.
  ASSERT_EQ(SLOT(13, IZavDashPb_Ctrl_SetAudioTrack)(handle_, 255, &direct), kOk);
  EXPECT_EQ(direct, 1);
  EXPECT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_AUDIO_CHANGE_DONE, kTag, 2));
  ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_EOS, kTag));
  // The numbers of both languages are taken together, and all four segments of the first period
  // are still asked for although audio was turned off on the way.
  expect_no_hole(origin_, {"stream3", "stream4"});
}

TEST_F(TrackOperationsTest, APreselectionReachesTheBackEnd) {
  play();
  const uint32_t pb = player();
  ASSERT_EQ(count(SLOT(42, IZavDashPb_Ctrl_GetPreSelectTrackNumber)), 2u);
  // With two preselections the valid indices are 0 and 1. The refused call comes first, so the
  // index 0 checked further down is the work of the valid choice.
  EXPECT_EQ(SLOT(53, IZavDashPb_Ctrl_SetPreSelectTrack)(handle_, 2), kInvalid) << "beyond the two";

  ASSERT_EQ(SLOT(53, IZavDashPb_Ctrl_SetPreSelectTrack)(handle_, 0), kOk);
  IZAV_PB_CTRL_AC4_ATTR_T attribute{};
  ASSERT_EQ(IZavPb_Ctrl_Get(pb, kAc4AttributeItem, &attribute, sizeof(attribute)), 0);
  EXPECT_EQ(attribute.u4Kind, 1u);
  EXPECT_EQ(attribute.u4PreselectionTag, 10u);
  EXPECT_EQ(current(SLOT(44, IZavDashPb_Ctrl_GetPreselectCurIndex)), 0);

  ASSERT_EQ(SLOT(53, IZavDashPb_Ctrl_SetPreSelectTrack)(handle_, 1), kOk);
  char action[1024] = {};
  ASSERT_EQ(IZavPb_Ctrl_Get(pb, kMpeghActionItem, action, sizeof(action)), 0);
  // The MPEG-H choice arrives as text, so only the parameter with the tag 20 is looked for and the
  // rest of the wording is left open.
  EXPECT_NE(std::string(action).find("paramInt=\"20\""), std::string::npos) << action;
  EXPECT_EQ(current(SLOT(44, IZavDashPb_Ctrl_GetPreselectCurIndex)), 1);

  // Turning audio off leaves no preselection active.
  uint8_t direct = 0;
  EXPECT_EQ(SLOT(13, IZavDashPb_Ctrl_SetAudioTrack)(handle_, 255, &direct), kOk);
  // Read straight after the call, without polling: the index must already be reset when
  // SetAudioTrack returns. The same holds for the two choices above.
  EXPECT_EQ(current(SLOT(44, IZavDashPb_Ctrl_GetPreselectCurIndex)), -1);
}

TEST_F(TrackOperationsTest, AFixedQualityStaysWhileTheServerSlowsDown) {
  // The higher stream of the first set, fixed before play: left to itself the module starts
  // with the lower one and steps down to it when the server slows.
  ASSERT_EQ(SLOT(32, IZavDashPb_Ctrl_SetFixedVideoMediaQuality)(handle_, 0), kOk);
  play();
  // Slowing starts only once the fixed stream is being fetched, so the server's pace changes in
  // the middle of play.
  ASSERT_TRUE(test::wait_until([&] { return fetched_from(origin_, "stream0", false); }));
  // From now on every video segment arrives slowly, at less than the higher stream's rate.
  for (const std::string& prefix : {std::string("/tracks"), std::string("/tracks/second")}) {
    // All three video streams are slowed in both periods, so no quality is faster to fetch than
    // another by the server's doing.
    for (int stream = 0; stream <= 2; stream++) {
      for (int number = 1; number <= 4; number++) {
        const std::string name =
            "/chunk-stream" + std::to_string(stream) + "-0000" + std::to_string(number) + ".m4s";
        ScriptedAnswer slow = answer_of(read_file(media_folder() + name), "video/mp4");
        // 4096 bytes every 60 ms come to about 546 kbit/s. That is below the 600 kbit/s declared
        // for stream 0 but above the 150 and 300 kbit/s of the others, so a player free to choose
        // would have a reason to step down. The new answer takes the place of the held one.
        slow.chunk_bytes = 4096;
        slow.chunk_interval = std::chrono::milliseconds(60);
        origin_.serve(prefix + name, slow);
      }
    }
  }
  ASSERT_TRUE(test::wait_for_event(IZAV_DASH_PB_CTRL_EVENT_EOS, kTag));
  std::vector<std::string> video;
  for (const Fetched& f : media_requests(origin_))
    if (f.stream.rfind("stream", 0) == 0 && f.stream != "stream3" && f.stream != "stream4")
      video.push_back(f.path);
  // Without this the loop below would pass when no video was fetched at all.
  ASSERT_FALSE(video.empty());
  for (const std::string& path : video)
    EXPECT_NE(path.find("chunk-stream0-"), std::string::npos) << path;
  // The loop allows only stream 0 but does not ask for both periods; this shows that the fixed
  // quality was carried into the second.
  EXPECT_TRUE(fetched_from(origin_, "stream0", true)) << "the second period too";
}

// ---- dashplay --------------------------------------------------------------------------------

class DashplayTracksTest : public testing::Test {
 protected:
  // Only the server is prepared here. The tests run dashplay, which does its own work with the
  // module, so they judge by its output, its status and the requests that reach the server.
  void SetUp() override {
    wait_until_serving(origin_);
    serve_tracks(origin_);
  }
  OriginServer origin_;
};

TEST_F(DashplayTracksTest, ListsTheTracksAndEnds) {
  const e2e::Run run =
      run_dashplay({"--tracks", origin_.url("/tracks/manifest.mpd")}, std::chrono::seconds(60));
  EXPECT_EQ(run.status, 0) << run.output;
  // The lines are looked for as fragments, in no fixed order. Some stop early, and their closing
  // space ends the value, so "set=2 " cannot be met by a longer number. The asterisk stands on
  // entry 0 of video and audio, the tracks current when nothing has been chosen, and the start of
  // p1 at 4000 ms follows from the length of p0.
  for (const char* line : {
           "period 1 id=p1 start=4000 ms duration=4000 ms",
           "tracks of period id=p0",
           "video 0* set=1 lang=- codecs=avc1.42c014 label=- role=0",
           "video 1 set=2 ",
           "audio 0* set=3 lang=en codecs=mp4a.40.2 label=2 ",
           "audio 1 set=4 lang=de codecs=mp4a.40.2 label=F801 ",
           "audio 2 set=5 lang=fr codecs=ac-4.02.01.00 label=- ",
           "audio 3 set=6 lang=it codecs=mhm1.0x0D label=- ",
           "subtitle 0 set=7 lang=en ",
           "preselection 0 tag=10 id=10 components=5 lang=fr codecs=ac-4.02.01.00",
           "preselection 1 tag=20 id=20 components=6 lang=it codecs=mhm1.0x0D",
           "video stream 0 bandwidth=600000 resolution=320x180",
           "video stream 1 bandwidth=150000 resolution=160x90",
           "video stream 2 bandwidth=300000 resolution=320x180",
       }) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  EXPECT_EQ(origin_.request_count("/tracks/init-stream0.m4s"), 0u) << "nothing is played";
}

// The track actions reach the module: the other video set is fetched, the preselection is taken
// (it is counted first) and audio off is told done.
TEST_F(DashplayTracksTest, TimedTrackActionsTakeEffect) {
  const std::string trace = test::scratch_root() + "/tracks-trace.jsonl";
  const e2e::Run run =
      run_dashplay({"--at", "0:video=1", "--at", "0.5:preselection=1", "--at", "1:audio=255",
                    "--trace", trace, origin_.url("/tracks/manifest.mpd")},
                   std::chrono::seconds(60));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("answered"), std::string::npos) << run.output;
  // The server's log proves the video change independently of what dashplay reports; the trace is
  // then checked for the same stream.
  EXPECT_TRUE(fetched_from(origin_, "stream2", false));
  const std::string lines = read_file(trace);
  EXPECT_NE(lines.find("\"event\":120"), std::string::npos) << lines;
  EXPECT_NE(lines.find("chunk-stream2-"), std::string::npos);
}

}  // namespace
}  // namespace zavdash::e2e
