/*
 * Turns the @profiles text of an MPD into an MPEG-DASH code and a customer code, and later uses
 * the customer code to decide which AdaptationSets stay. Identifiers are found by substring
 * search, and where several match, the order of the tests decides. recognise_mpd_profiles first
 * takes the MPEG-DASH code from a table and then looks for a customer profile; a DVB extended
 * profile replaces both codes. An unrecognised MPEG-DASH profile is therefore no error by itself,
 * but becomes one when no customer profile is found either.
 */
#include "mpd_parser/profiles.h"

#include <string>

#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/dash_enum.h"
#include "mpd_parser/mpd_constants.h"
#include "mpd_parser/operation_names.h"
#include "runtime/log.h"

namespace zavdash {

namespace {

// This is a plain substring test, not a comparison of list entries: an identifier is also found
// inside a longer one that contains it.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The table holds the addresses of the identifier strings, so building it does not read them and
// does not depend on their being constructed first.
struct MpegProfile {
  const std::string* identifier;
  uint32_t code;
};

// The first identifier of this list that the text contains decides; the order is not the order
// of the codes.
const MpegProfile kMpegProfiles[] = {
    {&PROFILE_ISOFF_MAIN, dash_enum::PROFILE_TYPE_ISO_MAIN},
    {&PROFILE_ISOFF_ON_DEMAND, dash_enum::PROFILE_TYPE_ISO_ON_DEMAND},
    {&PROFILE_MP2T_MAIN, dash_enum::PROFILE_TYPE_MP2T_MAIN},
    {&PROFILE_MP2T_SIMPLE, dash_enum::PROFILE_TYPE_MP2T_SIMPLE},
    {&PROFILE_ISOFF_LIVE, dash_enum::PROFILE_TYPE_ISO_LIVE},
    {&PROFILE_FULL, dash_enum::PROFILE_TYPE_ISO_MAIN},
};

// The MPEG-DASH profile code; `recognised` tells whether any identifier was found.
uint32_t mpeg_profile(const std::string& profiles, bool& recognised) {
  // A text that names both the live and the on-demand ISO profile gets the on-demand code, because
  // that entry comes earlier in the table.
  for (const MpegProfile& profile : kMpegProfiles) {
    if (contains(profiles, *profile.identifier)) {
      recognised = true;
      return profile.code;
    }
  }
  MPD_LOG_INFO_AS(
      kMpdInit, "dash profile unrecognized, default iso_main(then check customer profile) ... \n");
  // The returned code is just a default here; the flag lets other_customer_profile tell it from a
  // main profile that was really named.
  recognised = false;
  return dash_enum::PROFILE_TYPE_ISO_MAIN;
}

// A DVB extended profile, which also fixes the MPEG-DASH profile; false when none is named.
bool dvb_extended_profile(const std::string& profiles, RecognisedProfiles& result) {
  // On-demand is tested before live, so a text with both extended identifiers becomes on-demand.
  if (contains(profiles, PROFILE_DVB_EXT_ON_DEMAND)) {
    result = {dash_enum::PROFILE_TYPE_ISO_ON_DEMAND, dash_enum::CUST_PROFILE_DVB_EXT_ON_DEMAND};
    return true;
  }
  if (contains(profiles, PROFILE_DVB_EXT_LIVE)) {
    result = {dash_enum::PROFILE_TYPE_ISO_LIVE, dash_enum::CUST_PROFILE_DVB_EXT_LIVE};
    return true;
  }
  return false;
}

// The DASH-IF guidelines profile counts only beside another profile.
uint32_t dash_if_customer_profile(const std::string& profiles) {
  // A comma is the sign of a second list entry; what that entry names is not examined here.
  if (profiles.find(',') == std::string::npos) {
    MPD_LOG_ERROR_AS(kMpdInit, "only contain dash_if, not support \n");
    throw MPDSchema::all_exceptions("unknow profile[dash_if], notify parser error\n");
  }
  return dash_enum::CUST_PROFILE_DASH_IF;
}

// Without an HbbTV or DVB profile: the DASH-IF guidelines profile, or none when the MPEG-DASH
// profile was recognised.
uint32_t other_customer_profile(const std::string& profiles, bool recognised) {
  if (contains(profiles, PROFILE_DASH_IF_264)) return dash_if_customer_profile(profiles);
  if (!recognised) throw MPDSchema::all_exceptions("unknow profile, notify parser error\n");
  return dash_enum::CUST_PROFILE_NONE;
}

}  // namespace

// The customer profile is chosen in the order HbbTV, DVB, DVB extended alone, DASH-IF, none. For
// example, a text with the ISO live, DVB 2014 and extended on-demand identifiers starts as ISO
// live with no customer profile and ends as ISO on-demand with the extended on-demand code.
RecognisedProfiles recognise_mpd_profiles(const std::string& profiles) {
  bool recognised = false;
  RecognisedProfiles result{mpeg_profile(profiles, recognised), dash_enum::CUST_PROFILE_NONE};
  if (contains(profiles, PROFILE_HBBTV_LIVE_2012)) {
    result.cust_profile_type = dash_enum::CUST_PROFILE_HBBTV;
  } else if (contains(profiles, PROFILE_DVB_DASH_2014) ||
             contains(profiles, PROFILE_DVB_DASH_2017)) {
    // On success the helper has already written both codes, so the plain DVB code is set only when
    // it returns false.
    if (!dvb_extended_profile(profiles, result))
      result.cust_profile_type = dash_enum::CUST_PROFILE_DVB_DASH;
  } else if (!dvb_extended_profile(profiles, result)) {
    result.cust_profile_type = other_customer_profile(profiles, recognised);
  }
  return result;
}

// A text that holds none of the identifiers tested here is dropped under HbbTV and the DVB
// profiles, but kept under DASH-IF and in the default case.
bool period_keeps_adaptation_set(uint32_t cust_profile_type, const std::string& profiles) {
  switch (cust_profile_type) {
    case dash_enum::CUST_PROFILE_HBBTV:
      return contains(profiles, PROFILE_HBBTV_LIVE_2012);
    case dash_enum::CUST_PROFILE_DVB_DASH:
    case dash_enum::CUST_PROFILE_DVB_EXT_LIVE:
    case dash_enum::CUST_PROFILE_DVB_EXT_ON_DEMAND:
      if (contains(profiles, PROFILE_DVB_DASH_2014) || contains(profiles, PROFILE_DVB_EXT_LIVE) ||
          contains(profiles, PROFILE_DVB_EXT_ON_DEMAND))
        return true;
      MPD_LOG_MAIN_AS(kPeriodInit, "remove adp %s \n", profiles.c_str());
      return false;
    case dash_enum::CUST_PROFILE_DASH_IF:
      MPD_LOG_MAIN_AS(kPeriodInit, "period_init customer_profile customer_dash_if\n");
      // A set is dropped here only if it names the DASH-IF identifier and none of the three
      // others; naming one of those as well keeps it.
      if (contains(profiles, PROFILE_DVB_EXT_LIVE) || contains(profiles, PROFILE_HBBTV_LIVE_2012) ||
          contains(profiles, PROFILE_DVB_EXT_ON_DEMAND) || !contains(profiles, PROFILE_DASH_IF_264))
        return true;
      MPD_LOG_MAIN_AS(kPeriodInit, "avoid to setup adaptation in customer_dash_if\n");
      return false;
    default:
      return true;
  }
}

}  // namespace zavdash
