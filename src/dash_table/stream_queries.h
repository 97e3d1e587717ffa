// The control side's questions about the streams of a playback: stream counts per kind, the
// stream number of the representation being played, bandwidth and resolution of a video stream,
// the largest video resolution, the bit-rate list of the first video set, adaptation-set counts
// and the audio set in use. A stream is a representation of the kind's adaptation sets, numbered
// from 0 in set order and, within a set, in representation order.
//
// Results: 0 answered; 1 the period, set or representation does not exist; 4 a handle of 4 or
// more, a missing output, or no table or presentation. Period indices follow
// DashPb_Table_getCurPeriod; the queries marked so move on over periods without video, audio and
// subtitle sets. Nothing here changes the table.
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>

#include "runtime/export.h"

extern "C" {

// Stream counts of a kind; skip empty periods. A kind without sets counts 0 with result 0.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getVideoStreamNum(uint32_t handle, int32_t period,
                                                           uint32_t* count);
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getAudioStreamNum(uint32_t handle, int32_t period,
                                                           uint32_t* count);
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getSubtitleStreamNum(uint32_t handle, int32_t period,
                                                              uint32_t* count);

// The stream number of (set, rep); the video query skips empty periods, the audio one does not.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getCurrentVideoStream(uint32_t handle, int32_t period,
                                                               uint32_t set, uint32_t rep,
                                                               uint32_t* number);
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getCurrentAudioStream(uint32_t handle, int32_t period,
                                                               uint32_t set, uint32_t rep,
                                                               uint32_t* number);

// @bandwidth of a video stream (skips empty periods). 4 also for a number past the last stream.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getStreamQuality(uint32_t handle, int32_t period,
                                                          uint32_t stream, uint64_t* bandwidth);
// Width and height of a video stream. 4 also for a number past the last stream.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getVideoStreamResolution(uint32_t handle, int32_t period,
                                                                  uint32_t stream, uint32_t* width,
                                                                  uint32_t* height);
// The largest video resolution over every period. A representation replaces the maxima only when
// it is both wider and taller. 1 when a non-empty period without video sets stops the walk; the
// maxima found before it stay.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getMaxVideoStreamResolution(uint32_t handle,
                                                                     uint32_t* width,
                                                                     uint32_t* height);

// The bandwidths of the first video set of the first period, at most `capacity` of them.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_GetBitrateList(uint32_t handle, uint64_t* list,
                                                        uint32_t* count, uint32_t capacity);
// The number of sets of type 0 video, 1 audio or 2 subtitle over all periods; 0 on any failure.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_GetAdaptationSetNumber(uint32_t handle, uint32_t type);
// The audio set index in use, 0 when none. The handle must be 0 to 3.
ZAVDASH_EXPORT uint32_t IZavDashPb_Ctrl_GetAudioSetIndex(uint32_t handle);
// Kept for the interface: answers 0 and touches nothing.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getCurrentLineRate(uint32_t handle, uint8_t* value);
}
