// Profile recognition: what the @profiles of an MPD makes of the presentation, and which
// AdaptationSets a Period keeps under the presentation's customer profile.
#pragma once

#include <cstdint>
#include <string>

namespace zavdash {

struct RecognisedProfiles {
  uint32_t profile_type = 0;       // dash_enum::profile_type
  uint32_t cust_profile_type = 0;  // dash_enum::cust_profile_type
};

// The MPEG-DASH profile and the customer profile named by the MPD's @profiles text. A profile
// list that names nothing known, or only the DASH-IF guidelines profile, throws
// MPDSchema::all_exceptions with one of the two "unknow profile" texts that the parser maps to its
// profile result.
RecognisedProfiles recognise_mpd_profiles(const std::string& profiles);

// Whether a Period keeps an AdaptationSet whose @profiles text is `profiles` under the
// presentation's customer profile; a dropped set is logged here.
bool period_keeps_adaptation_set(uint32_t cust_profile_type, const std::string& profiles);

}  // namespace zavdash
