// The module descriptor and the operation table, the two records through which the framework
// finds and drives the module. Slot n holds the operation of slot n; the framework calls it with
// that operation's own signature.
#include "zavdash/dash_module.h"

namespace {

template <typename Operation>
IZAV_DASH_MODULE_METHOD_T method(Operation* operation) {
  return reinterpret_cast<IZAV_DASH_MODULE_METHOD_T>(operation);
}

constexpr char kModuleName[] = "zavdash.so";

}  // namespace

// The two records are data, which the framework reads by name.
#pragma GCC visibility push(default)
extern "C" {

const IZAV_DASH_MODULE_METHOD_T Dash_Module_Methods[IZAV_DASH_MODULE_METHOD_COUNT] = {
    method(&IZavDashPb_Ctrl_Init),                       // 0
    method(&IZavDashPb_Ctrl_Terminate),                  // 1
    method(&IZavDashPb_Ctrl_Open),                       // 2
    method(&IZavDashPb_Ctrl_Close),                      // 3
    method(&IZavDashPb_Ctrl_SetDisplayRectangle),        // 4
    method(&IZavDashPb_Ctrl_SetSpeed),                   // 5
    method(&IZAVDashPb_Ctrl_Play),                       // 6
    method(&IZAVDashPb_Ctrl_Pause),                      // 7
    method(&IZavDashPb_Ctrl_Seek),                       // 8
    method(&IZavDashPb_Ctrl_Stop),                       // 9
    method(&IZavDashPb_Ctrl_Stop_Async),                 // 10
    method(&IZavDashPb_Ctrl_GetTotalDuration),           // 11
    method(&IZavDashPb_Ctrl_GetAudioTrackNumber),        // 12
    method(&IZavDashPb_Ctrl_SetAudioTrack),              // 13
    method(&IZavDashPb_Ctrl_GetSubtitleTrackNumber),     // 14
    method(&IZavDashPb_Ctrl_SetSubtitleTrack),           // 15
    method(&IZavDashPb_Ctrl_GetState),                   // 16
    method(&IZavDashPb_Ctrl_GetPlaybackState),           // 17
    method(&IZavDashPb_Ctrl_GetCurTime),                 // 18
    method(&IZavDashPb_Ctrl_GetSubtitleStreamNum),       // 19
    method(&IZavDashPb_Ctrl_GetAudioStreamNum),          // 20
    method(&IZavDashPb_Ctrl_GetVideoStreamNum),          // 21
    method(&IZavDashPb_Ctrl_GetCurrentAudioStream),      // 22
    method(&IZavDashPb_Ctrl_GetCurrentVideoStream),      // 23
    method(&IZavDashPb_Ctrl_GetStreamQuality),           // 24
    method(&IZavDashPb_Ctrl_GetVideoStreamResolution),   // 25
    method(&IZavDashPb_Ctrl_GetVideoFormat),             // 26
    method(&IZavDashPb_Ctrl_GetAudioFormat),             // 27
    method(&IZavDashPb_Ctrl_GetCurrentLineRate),         // 28
    method(&IZavDashPb_Ctrl_SetInitialAudioStream),      // 29
    method(&IZavDashPb_Ctrl_SetInitialVideoStream),      // 30
    method(&IZavDashPb_Ctrl_SetFixedAudioMediaQuality),  // 31
    method(&IZavDashPb_Ctrl_SetFixedVideoMediaQuality),  // 32
    method(&IZavDashPb_Ctrl_SetVideoTrack),              // 33
    method(&IZavDashPb_Ctrl_GetMediaInfo),               // 34
    method(&IZavDashPb_Ctrl_GetBufferStatus),            // 35
    method(&IZavDashPb_Ctrl_GetVideoInfo),               // 36
    method(&IZavDashPb_Ctrl_GetAudioInfo),               // 37
    method(&IZavDashPb_Ctrl_GetCurrentAudioIndex),       // 38
    method(&IZavDashPb_Ctrl_GetpbHandle),                // 39
    method(&IZavDashPb_Ctrl_GetMediaStreamType),         // 40
    method(&IZavDashPb_Ctrl_GetVideoTrackNumber),        // 41
    method(&IZavDashPb_Ctrl_GetPreSelectTrackNumber),    // 42
    method(&IZavDashPb_Ctrl_GetAudioCurIndex),           // 43
    method(&IZavDashPb_Ctrl_GetPreselectCurIndex),       // 44
    method(&IZavDashPb_Ctrl_GetSubtitleCurIndex),        // 45
    method(&IZavDashPb_Ctrl_GetVideoCurIndex),           // 46
    method(&IZavDashPb_Ctrl_GetAudioInfoIdx),            // 47
    method(&IZavDashPb_Ctrl_GetSubtitleInfoIdx),         // 48
    method(&IZavDashPb_Ctrl_GetVideoCodecs),             // 49
    method(&IZavDashPb_Ctrl_GetCurAudioCodec),           // 50
    method(&IZavDashPb_Ctrl_GetAudioCodec),              // 51
    method(&IZavDashPb_Ctrl_GetPreselection),            // 52
    method(&IZavDashPb_Ctrl_SetPreSelectTrack),          // 53
    method(&IZavDashPb_Ctrl_GetAudioSampleRate),         // 54
    method(&IZavDashPb_Ctrl_GetVideoFrameRate),          // 55
    method(&IZavDashPb_Ctrl_DebugMpdParser),             // 56
    method(&IZavDashPb_Ctrl_SetDashParams),              // 57
    method(&IZavDashPb_Ctrl_SetPlayFlag),                // 58
    nullptr,                                             // 59: empty
    method(&IZavDashPb_Ctrl_ShowHideSubtitle),           // 60
    method(&IZavDashPb_Ctrl_GetAudioLabelSizeByIdx),     // 61
    method(&IZavDashPb_Ctrl_GetAudioLabelByIdx),         // 62
    method(&IZavDashPb_Ctrl_GetDownloadSpeed),           // 63
    method(&IZavDashPb_Ctrl_GetProgramStartDate),        // 64
    method(&IZavDashPb_Ctrl_GetEncryptInfo),             // 65
    method(&IZavDashPb_Ctrl_SetEncryptInfo),             // 66
    method(&IZavDashPb_Ctrl_RegisterEMEDrm),             // 67
    method(&IZavDashPb_Ctrl_RegisterSubtitleCB),         // 68
    method(&IZavDashPb_Ctrl_SubtitleDateRelease),        // 69
    method(&IZavDashPb_Ctrl_GetBBPeriodTIme),            // 70
    method(&IZavDashPb_Ctrl_SetPeriodOffset),            // 71
    method(&IZavDashPb_Ctrl_SetMSflag),                  // 72
    method(&IZavDashPb_Ctrl_SetMSInfo),                  // 73
    method(&IZavDashPb_Ctrl_SetMSOffset),                // 74
    method(&IZavDashPb_Ctrl_SetFPTime),                  // 75
    method(&IZavDashPb_Ctrl_GetPeriodCI),                // 76
    method(&IZavDashPb_Ctrl_GetPeriodID),                // 77
    method(&IZavDashPb_Ctrl_GetMPDmrsUrl),               // 78
    method(&IZavDashPb_Ctrl_GetMPDCIUrl),                // 79
};

const IZAV_DASH_MODULE_INFO_T DASH_MODULE_INFO = {
    IZAV_DASH_MODULE_INFO_VERSION, kModuleName, Dash_Module_Methods, {}};
}
#pragma GCC visibility pop
