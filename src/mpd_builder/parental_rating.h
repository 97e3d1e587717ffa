// The DVB parental rating that an Event's text may carry.
#pragma once

#include <string>

#include "dash_table/records.h"

// Stores the rating of `text` in the period's rating fields when the text
// carries a "ParentalGuidance" rating; leaves them as they are otherwise, so
// that a later rating replaces an earlier one and an Event without one changes
// nothing.
void mpeg_dash_read_parental_rating(IZAV_DASH_PERIOD_T* period, const std::string& text);
