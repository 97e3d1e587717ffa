// The in-band event stream records of an AdaptationSet or a Representation: one per
// InbandEventStream child, in document order.
#pragma once

#include <cstdint>

#include "dash_table/records.h"
#include "mpd_binding/mpd_elements.h"

// Copies @schemeIdUri, @value and @id of each InbandEventStream child of `view` (each null when
// absent) into a new array. On success `*events` and `*count` take the array and its size (null
// and 0 without children) and the result is 0. On any failure (a null argument, no memory, an
// unreadable scheme, a present but empty attribute) the result is 3, everything allocated is
// released and both outputs keep what they held. An unreadable @value or @id raises the
// library's exception after the same release.
uint32_t mpeg_dash_create_inbandEvent(const MPDSchema::CRepresentationBaseType* view,
                                      IZAV_DASH_INBANDEVENT_T** events, uint32_t* count);
