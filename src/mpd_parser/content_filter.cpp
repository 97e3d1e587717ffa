#include "mpd_parser/content_filter.h"

#include <string>

#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/dash_enum.h"
#include "mpd_parser/mpd_constants.h"
#include "mpd_parser/operation_names.h"
#include "runtime/log.h"

namespace zavdash {

namespace {

// A codecs text that names no real codec, as written by packagers that leave it to be filled in.
const std::string kPlaceholderCodec = "xxx";

enum class ProfileFamily { kHbbtv, kDvb };

struct ProfileRule {
  uint32_t cust_profile_type;
  ProfileFamily family;
};

// Customer profiles not listed here keep a Representation whatever its @profiles say.
constexpr ProfileRule kProfileRules[] = {
    {dash_enum::CUST_PROFILE_HBBTV, ProfileFamily::kHbbtv},
    {dash_enum::CUST_PROFILE_DVB_DASH, ProfileFamily::kDvb},
    {dash_enum::CUST_PROFILE_DVB_EXT_LIVE, ProfileFamily::kDvb},
    {dash_enum::CUST_PROFILE_DVB_EXT_ON_DEMAND, ProfileFamily::kDvb},
};

const std::string* const kHbbtvProfiles[] = {&PROFILE_HBBTV_LIVE_2012};
// The 2017 DVB profile is not among them.
const std::string* const kDvbProfiles[] = {&PROFILE_DVB_DASH_2014, &PROFILE_DVB_EXT_LIVE,
                                           &PROFILE_DVB_EXT_ON_DEMAND};

template <size_t kCount>
bool names_any(const std::string& profiles, const std::string* const (&accepted)[kCount]) {
  for (const std::string* profile : accepted) {
    if (profiles.find(*profile) != std::string::npos) return true;
  }
  return false;
}

bool family_accepts(ProfileFamily family, const std::string& profiles) {
  if (family == ProfileFamily::kHbbtv) {
    if (names_any(profiles, kHbbtvProfiles)) return true;
    MPD_LOG_MAIN_AS(kAdaptationSetInit, "hbbtv remove %s \n", profiles.c_str());
    return false;
  }
  if (names_any(profiles, kDvbProfiles)) return true;
  MPD_LOG_MAIN_AS(kAdaptationSetInit, "dvb remove rep %s \n", profiles.c_str());
  return false;
}

bool profile_fits(const MPDSchema::CRepresentationType& view, uint32_t cust_profile_type) {
  if (!view.profiles().exists()) return true;
  const std::string profiles = view.profiles().value();
  MPD_LOG_MAIN_AS(kAdaptationSetInit, "Representation profile %s \n", profiles.c_str());
  for (const ProfileRule& rule : kProfileRules) {
    if (rule.cust_profile_type == cust_profile_type) return family_accepts(rule.family, profiles);
  }
  return true;
}

bool codec_is_real(const MPDSchema::CRepresentationType& view, uint32_t index) {
  if (!view.codecs().exists()) return true;
  const std::string codecs = view.codecs().value();
  MPD_LOG_INFO_AS(kAdaptationSetInit, "Representation[%u] has codec %s.\n", index, codecs.c_str());
  if (codecs.find(kPlaceholderCodec) == std::string::npos) return true;
  MPD_LOG_MAIN_AS(kAdaptationSetInit, "remove Representation[%u] which has codec %s.\n", index,
                  codecs.c_str());
  return false;
}

bool no_undefined_property(const MPDSchema::CRepresentationType& view, uint32_t index) {
  for (const MPDSchema::CPropertyDescriptorType property : view.EssentialProperty()) {
    const std::string scheme = property.schemeIdUri().value();
    if (scheme != SCHEME_HBBTV_UNDEFINED) continue;
    MPD_LOG_MAIN_AS(kAdaptationSetInit, "remove Representation[%u] which has schemeIdUri %s.\n",
                    index, scheme.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool keeps_representation(const MPDSchema::CRepresentationType& view, uint32_t index,
                          uint32_t cust_profile_type) {
  return profile_fits(view, cust_profile_type) && codec_is_real(view, index) &&
         no_undefined_property(view, index);
}

}  // namespace zavdash
