// Every track and stream operation before initialisation, with a handle that names no playback,
// with a free handle and with its required output missing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "dash_ctrl/controller_state.h"
#include "support/operation_outputs.h"
#include "zavdash/dash_module.h"

namespace zavdash::test {
namespace {

// Checks which code an operation answers when it cannot do its work. An entry of kCases wraps one
// operation in a lambda of a common shape, which draws output pointers from a shared Outputs and
// fills in the other arguments, and states the codes expected. One parameterised test takes an
// entry through fixed steps: status 0, then status 1 with a bad handle, with a free handle and, if
// the entry asks for it, without outputs. The fixture zeroes the global controller state before
// and after, so the steps start from an uninitialised controller.
constexpr uint32_t kBadHandle = 7;
// SetUp zeroes the slots, so this one exists but is unused, and the default refusal is STATE
// instead of the INVALID that kBadHandle gets.
constexpr uint32_t kFreeHandle = 0;
// Negative in 64 bits, so it cannot equal a uint32_t result code, 0 included.
constexpr int64_t kNoOutput = -1;  // the operation has no output to leave out

using Outputs = OperationOutputs;

// `call` gets the outputs, or null for the one that the case leaves out.
struct Case {
  const char* name;
  // A null out stands for the missing output; the lambda turns it into null pointers for the
  // operation.
  std::function<uint32_t(uint32_t handle, Outputs* out)> call;
  int64_t output_missing = kNoOutput;
  // Entries are filled by position, so these defaults serve an entry that stops after its
  // missing-output code. GetProgramStartDate replaces them with 0, in the order before_init,
  // bad_handle, free_handle.
  uint32_t before_init = IZAV_DASH_PB_ERROR_CODE_NOT_INIT;
  uint32_t bad_handle = IZAV_DASH_PB_ERROR_CODE_INVALID;
  uint32_t free_handle = IZAV_DASH_PB_ERROR_CODE_STATE;
};

// The same code has two uses: as before_init it is the answer with status 0, as a missing-output
// code it is expected with status 1.
constexpr uint32_t kN2 = IZAV_DASH_PB_ERROR_CODE_NOT_INIT;
constexpr uint32_t kN4 = IZAV_DASH_PB_ERROR_CODE_INVALID;

// The helpers pass null through, because forming the address of a member of a null Outputs would
// be undefined.
uint64_t* out_u64(Outputs* o) { return o != nullptr ? &o->u64 : nullptr; }
uint32_t* first_word(Outputs* o) { return o != nullptr ? &o->a : nullptr; }
uint32_t* second_word(Outputs* o) { return o != nullptr ? &o->b : nullptr; }
int32_t* signed_out(Outputs* o) { return o != nullptr ? &o->signed_word : nullptr; }
char* text_of(Outputs* o) { return o != nullptr ? o->text : nullptr; }

// An entry without a third value keeps kNoOutput and skips the last step, either because the
// operation takes no output or because the table lays down no refusal for it, as with GetPeriodCI.
const Case kCases[] = {
    {"GetTotalDuration",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetTotalDuration(h, out_u64(o)); }, kN4},
    {"GetAudioTrackNumber",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetAudioTrackNumber(h, first_word(o)); },
     kN4},
    {"SetAudioTrack",
     [](uint32_t h, Outputs* o) {
       // selection_test.cpp passes null for this byte and expects success, so no missing-output
       // code is given.
       return IZavDashPb_Ctrl_SetAudioTrack(h, 1, o ? &o->byte : nullptr);
     }},
    {"GetSubtitleTrackNumber",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetSubtitleTrackNumber(h, first_word(o));
     },
     kN4},
    {"SetSubtitleTrack",
     [](uint32_t h, Outputs*) { return IZavDashPb_Ctrl_SetSubtitleTrack(h, 0); }},
    {"GetCurTime",
     [](uint32_t h, Outputs* o) {
       // One u64 serves as both time outputs, which is enough while the values are not compared.
       // With null the three pointers go missing together; queries_test.cpp leaves out the last
       // two and expects success, so the refusal is about the first.
       return IZavDashPb_Ctrl_GetCurTime(h, out_u64(o), out_u64(o), o ? &o->a : nullptr);
     },
     kN2},
    {"GetSubtitleStreamNum",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetSubtitleStreamNum(h, first_word(o)); },
     kN2},
    {"GetAudioStreamNum",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetAudioStreamNum(h, first_word(o)); },
     kN2},
    {"GetVideoStreamNum",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetVideoStreamNum(h, first_word(o)); },
     kN2},
    {"GetCurrentAudioStream",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetCurrentAudioStream(h, first_word(o)); },
     kN2},
    {"GetCurrentVideoStream",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetCurrentVideoStream(h, first_word(o)); },
     kN2},
    {"GetStreamQuality",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetStreamQuality(h, 0, out_u64(o)); },
     kN2},
    {"GetVideoStreamResolution",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetVideoStreamResolution(h, 0, first_word(o), second_word(o));
     },
     kN2},
    {"GetVideoFormat",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetVideoFormat(h, text_of(o), first_word(o));
     },
     kN2},
    {"GetAudioFormat",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetAudioFormat(h, text_of(o), first_word(o));
     },
     kN2},
    {"GetCurrentLineRate",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetCurrentLineRate(h, o ? &o->byte : nullptr);
     },
     kN2},
    {"SetInitialAudioStream",
     [](uint32_t h, Outputs*) { return IZavDashPb_Ctrl_SetInitialAudioStream(h, 1); }},
    {"SetInitialVideoStream",
     [](uint32_t h, Outputs*) { return IZavDashPb_Ctrl_SetInitialVideoStream(h, 1); }},
    {"SetFixedAudioMediaQuality",
     [](uint32_t h, Outputs*) { return IZavDashPb_Ctrl_SetFixedAudioMediaQuality(h, 1); }},
    {"SetFixedVideoMediaQuality",
     [](uint32_t h, Outputs*) { return IZavDashPb_Ctrl_SetFixedVideoMediaQuality(h, 1); }},
    {"SetVideoTrack",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_SetVideoTrack(h, 1, o ? &o->byte : nullptr);
     }},
    {"GetMediaInfo",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetMediaInfo(h, o ? o->media : nullptr); },
     kN4},
    {"GetBufferStatus",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetBufferStatus(h, o ? &o->buffer : nullptr);
     },
     kN2},
    {"GetVideoInfo",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetVideoInfo(h, 0, o ? &o->video : nullptr);
     },
     kN2},
    {"GetAudioInfo",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetAudioInfo(h, 0, o ? &o->audio : nullptr);
     },
     kN2},
    {"GetCurrentAudioIndex",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetCurrentAudioIndex(h, first_word(o)); },
     kN2},
    {"GetMediaStreamType",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetMediaStreamType(h, first_word(o)); },
     kN2},
    {"GetVideoTrackNumber",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetVideoTrackNumber(h, first_word(o)); },
     kN4},
    {"GetPreSelectTrackNumber",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetPreSelectTrackNumber(h, first_word(o));
     },
     kN4},
    {"GetAudioCurIndex",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetAudioCurIndex(h, signed_out(o)); },
     kN4},
    {"GetPreselectCurIndex",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetPreselectCurIndex(h, signed_out(o)); },
     kN4},
    {"GetSubtitleCurIndex",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetSubtitleCurIndex(h, signed_out(o)); },
     kN4},
    {"GetVideoCurIndex",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetVideoCurIndex(h, signed_out(o)); },
     kN4},
    {"GetAudioInfoIdx",
     [](uint32_t h, Outputs* o) {
       // No manifest is built here, so index 0 names no track. For a track index past the end
       // queries_test.cpp expects 1, whereas the codes here are those of the handle checks, which
       // therefore have to come first.
       return IZavDashPb_Ctrl_GetAudioInfoIdx(h, 0, o ? &o->language : nullptr);
     },
     kN2},
    {"GetSubtitleInfoIdx",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetSubtitleInfoIdx(h, 0, o ? &o->language : nullptr);
     },
     kN2},
    {"GetVideoCodecs",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetVideoCodecs(h, text_of(o), first_word(o));
     },
     kN2},
    {"GetCurAudioCodec",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetCurAudioCodec(h, text_of(o), first_word(o));
     },
     kN2},
    {"GetAudioCodec",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetAudioCodec(h, text_of(o), 128); }, kN2},
    {"GetPreselection",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetPreselection(h, 0, o ? &o->preselection : nullptr);
     },
     kN2},
    {"SetPreSelectTrack",
     [](uint32_t h, Outputs*) { return IZavDashPb_Ctrl_SetPreSelectTrack(h, 0); }},
    {"GetAudioSampleRate",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetAudioSampleRate(h, text_of(o), first_word(o));
     },
     kN2},
    {"GetVideoFrameRate",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetVideoFrameRate(h, text_of(o), first_word(o));
     },
     kN2},
    {"ShowHideSubtitle",
     [](uint32_t h, Outputs*) { return IZavDashPb_Ctrl_ShowHideSubtitle(h, 1); }},
    {"GetAudioLabelSizeByIdx",
     [](uint32_t h, Outputs* o) {
       return IZavDashPb_Ctrl_GetAudioLabelSizeByIdx(h, 0, first_word(o));
     },
     kN2},
    {"GetAudioLabelByIdx",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetAudioLabelByIdx(h, 0, text_of(o)); },
     kN2},
    {"GetDownloadSpeed",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetDownloadSpeed(h, first_word(o)); },
     kN2},
    // Answers without a frame; its missing output answers 4.
    {"GetProgramStartDate",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetProgramStartDate(h, first_word(o)); },
     kN4, 0, 0, 0},
    {"GetEncryptInfo",
     [](uint32_t h, Outputs* o) {
       // Both words go missing together, so the case does not tell whether one alone is refused.
       return IZavDashPb_Ctrl_GetEncryptInfo(h, first_word(o), second_word(o));
     },
     kN4},
    {"GetPeriodCI",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetPeriodCI(h, text_of(o)); }},
    {"GetPeriodID",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetPeriodID(h, text_of(o)); }},
    {"GetMPDmrsUrl",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetMPDmrsUrl(h, text_of(o)); }},
    {"GetMPDCIUrl",
     [](uint32_t h, Outputs* o) { return IZavDashPb_Ctrl_GetMPDCIUrl(h, text_of(o)); }},
};

class FrameRefusalsTest : public ::testing::TestWithParam<Case> {
 protected:
  // Zeroed memory gives status 0, the state before Init, and makes the slots free.
  void SetUp() override { std::memset(&g_dash_ctrl, 0, sizeof(g_dash_ctrl)); }
  // The test raises dash_ctrl_status itself; left at 1 it would reach the next test in the
  // process.
  void TearDown() override { std::memset(&g_dash_ctrl, 0, sizeof(g_dash_ctrl)); }
};

TEST_P(FrameRefusalsTest, RefusesInTheFrameOrder) {
  const Case& c = GetParam();
  Outputs outputs;
  // This step has to run while the status is 0. With the default codes the same handle answers
  // STATE further down, so NOT_INIT here shows that the status is tested before the slot.
  EXPECT_EQ(c.call(kFreeHandle, &outputs), c.before_init) << "before Init";
  // Setting the field stands for Init and leaves the slots zeroed, so handle 0 stays free.
  g_dash_ctrl.dash_ctrl_status = 1;
  EXPECT_EQ(c.call(kBadHandle, &outputs), c.bad_handle) << "handle that names no playback";
  EXPECT_EQ(c.call(kFreeHandle, &outputs), c.free_handle) << "free handle";
  // A missing output is tested before the handle and its slot.
  if (c.output_missing != kNoOutput) {
    // A free handle makes the order visible: GetCurTime answered STATE for it one step earlier and
    // must now answer NOT_INIT, which it could not if the slot were tested first.
    EXPECT_EQ(c.call(kFreeHandle, nullptr), static_cast<uint32_t>(c.output_missing))
        << "missing output";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FrameRefusalsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // The name becomes part of the test's name, so GoogleTest needs it
                           // unique in the table and made of letters, digits or underscores.
                           return info.param.name;
                         });

}  // namespace
}  // namespace zavdash::test
