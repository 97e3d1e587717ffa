// The DVB font download record of an AdaptationSet or a Representation, from the one
// EssentialProperty or SupplementalProperty descriptor that carries the font download scheme.
#pragma once

#include <cstdint>

#include "dash_table/records.h"
#include "mpd_binding/mpd_elements.h"

// How the font download was signalled: the record's `u4FontKind`.
enum dash_font_signal : uint32_t {
  DASH_FONT_SIGNAL_NONE = 0,
  DASH_FONT_SIGNAL_ESSENTIAL = 1,     // by an EssentialProperty
  DASH_FONT_SIGNAL_SUPPLEMENTAL = 2,  // by a SupplementalProperty
};

// Fills the zeroed record `*font` from `property`, the descriptor of the font download scheme that
// the caller found, of the kind `signal`: @schemeIdUri and @value when present, and, when the
// element's tag name is exactly "EssentialProperty" or "SupplementalProperty" as `signal` says
// (a prefixed tag does not match), its "dvb:url", "dvb:fontFamily" and "dvb:mimeType", each an
// empty text when absent. The scheme is not checked here.
//
// 0 done; 3 for a null argument (or a null `*font`), an unknown signal, a present but empty
// @schemeIdUri or @value, or no memory. What was stored before a failure stays in the record,
// which belongs to the caller.
uint32_t mpeg_dash_create_dvb_subtitlefont(const MPDSchema::CPropertyDescriptorType* property,
                                           uint32_t signal, IZAV_DASH_SUBTITLEFONT_T** font);
