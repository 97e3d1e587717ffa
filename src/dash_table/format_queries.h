// The format texts of the adaptation set being played (MIME type, codecs, sampling rate, frame
// rate) and the enumeration of the audio sets' codecs texts.
//
// A format text is handed out only when it has fewer than IZAV_DASH_TABLE_FORMAT_INFO_LEN
// characters; the caller's buffer holds that many bytes. Results: 0 copied; 1 the period, set,
// representation or text does not exist, or the text is too long; 4 a handle of 4 or more,
// missing outputs, or no table or presentation. Empty periods are not skipped.
//
// No lock: the callers hold the controller mutex.
#pragma once

#include <cstdint>

#include "runtime/export.h"

#define IZAV_DASH_TABLE_FORMAT_INFO_LEN 128

extern "C" {

// `text` (128 bytes) and `length` (characters, without the terminator) may each be absent, not
// both. The representation index is checked although the text belongs to the set.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getVideoFormat(uint32_t handle, int32_t period,
                                                        uint32_t set, uint32_t rep, char* text,
                                                        uint32_t* length);
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getAudioFormat(uint32_t handle, int32_t period,
                                                        uint32_t set, uint32_t rep, char* text,
                                                        uint32_t* length);
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getVideoCodecs(uint32_t handle, int32_t period,
                                                        uint32_t set, uint32_t rep, char* text,
                                                        uint32_t* length);
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getAudioSampleRate(uint32_t handle, int32_t period,
                                                            uint32_t set, uint32_t rep, char* text,
                                                            uint32_t* length);
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getVideoFrameRate(uint32_t handle, int32_t period,
                                                           uint32_t set, uint32_t rep, char* text,
                                                           uint32_t* length);
// As above, with both outputs required.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getCurAudioCodec(uint32_t handle, int32_t period,
                                                          uint32_t set, uint32_t rep, char* text,
                                                          uint32_t* length);

// The codecs text of the audio set at the handle's codec cursor, which then moves on and wraps to
// 0 after the period's last audio set. A text longer than `size` less one is cut to fit. 1 with
// the cursor unchanged when the set at the cursor has no codecs text or the cursor is past the
// period's audio sets.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_getAudioCodec(uint32_t handle, int32_t period, char* text,
                                                       uint32_t size);
}
