/*
 * Turns the descriptor children of an AdaptationSet into a track kind, a set of role bits and a
 * temporal id, by exact lookup in small string tables. One entry point writes only a kind; the
 * other clears the role bits, lets the descriptors add to them in document order and may replace
 * the kind in the record. It must therefore run second if its kind is to prevail. A lookup that
 * finds nothing answers with a marker, zero or false, which callers log or ignore but do not treat
 * as failure. The colour checks feed local flags that end in a log line, not in the record.
 */
#include "mpd_builder/descriptors.h"

#include <array>
#include <cstdlib>
#include <string>

#include "mpd_parser/mpd_constants.h"
#include "runtime/log.h"

namespace {

constexpr uint32_t kDone = 0;
constexpr uint32_t kFailed = 3;
// Marks both a failed lookup and a role row that has no kind. It must differ from every real kind
// code, since a match that carried this number would be dropped.
constexpr uint32_t kKindUnchanged = UINT32_MAX;

// Refers to the string instead of copying it, so the string must outlive the table.
struct KindValue {
  const std::string& value;
  uint32_t kind;
};

// One row of the role vocabulary. A match adds the bit in every case, but sets the kind only where
// the row has one.
struct RoleValue {
  const std::string& value;
  uint32_t kind;  // kKindUnchanged for none
  uint64_t bit;
};

// "description" last: the Accessibility pass leaves it out.
constexpr size_t kRoleValuesWithoutDescription = 7;
// Built on the first call and shared by both descriptor passes. A new value belongs before the
// description row, with the array size and kRoleValuesWithoutDescription both raised by one;
// otherwise the Accessibility pass would also skip the row that moved past its limit.
const std::array<RoleValue, 8>& role_values() {
  static const std::array<RoleValue, 8> values{{
      {DASH_ROLE_CAPTION, DASH_TRACK_KIND_CAPTION, DASH_ROLE_BIT_CAPTION},
      {DASH_ROLE_SUBTITLE, DASH_TRACK_KIND_SUBTITLE, DASH_ROLE_BIT_SUBTITLE},
      {DASH_ROLE_MAIN, DASH_TRACK_KIND_MAIN, DASH_ROLE_BIT_MAIN},
      {DASH_ROLE_ALTERNATE, DASH_TRACK_KIND_ALTERNATE, DASH_ROLE_BIT_ALTERNATE},
      {DASH_ROLE_SUPPLEMENTARY, kKindUnchanged, DASH_ROLE_BIT_SUPPLEMENTARY},
      {DASH_ROLE_COMMENTARY, DASH_TRACK_KIND_COMMENTARY, DASH_ROLE_BIT_COMMENTARY},
      {DASH_ROLE_DUB, kKindUnchanged, DASH_ROLE_BIT_DUB},
      {DASH_ROLE_DESCRIPTION, DASH_TRACK_KIND_DESCRIPTION, DASH_ROLE_BIT_DESCRIPTION},
  }};
  return values;
}

// The bit of an audio purpose "1" to "7", or 0.
uint64_t audio_purpose_bit(const std::string& value) {
  // The order matters, because the index of an entry is the shift of its bit: AUDIO_PURPOSE_3 sits
  // at index 2 and yields the visually impaired bit shifted left by 2. The seven bits must
  // therefore be consecutive in the flag word.
  static const std::array<const std::string*, 7> purposes{
      &AUDIO_PURPOSE_1, &AUDIO_PURPOSE_2, &AUDIO_PURPOSE_3, &AUDIO_PURPOSE_4,
      &AUDIO_PURPOSE_5, &AUDIO_PURPOSE_6, &AUDIO_PURPOSE_7};
  for (size_t i = 0; i < purposes.size(); ++i) {
    // Widened to 64 bits before the shift, to match the width of the flag word.
    if (value == *purposes[i]) return uint64_t{DASH_ROLE_BIT_VISUALLY_IMPAIRED} << i;
  }
  return 0;
}

// The kind of `value` in `table`, or kKindUnchanged.
template <size_t N>
uint32_t kind_of(const std::array<KindValue, N>& table, const std::string& value) {
  for (const KindValue& entry : table) {
    if (value == entry.value) return entry.kind;
  }
  return kKindUnchanged;
}

// Applies the role-scheme value to the record; false when the first `entries` rows do not know it.
bool apply_role_value(const std::string& value, size_t entries, IZAV_DASH_ADAPTATIONSET_T& record) {
  // The index into the table is not range-checked, so `entries` must not exceed its size.
  for (size_t i = 0; i < entries; ++i) {
    const RoleValue& entry = role_values()[i];
    if (value != entry.value) continue;
    // A row without a kind leaves the earlier one standing: a main role followed by a dub role
    // keeps the main kind and ends with both bits. Among rows that do have a kind, the last one
    // applied wins, while the bits accumulate.
    if (entry.kind != kKindUnchanged) record.u4Kind = entry.kind;
    record.u8RoleFlags |= entry.bit;
    return true;
  }
  return false;
}

// Only descriptors of the role scheme change the record; those of the stereo scheme or an unknown
// one just leave a log line, and the loop goes on.
void read_roles(const MPDSchema::CAdaptationSetType& view, IZAV_DASH_ADAPTATIONSET_T& record) {
  const auto roles = view.Role();
  MPD_LOG_MAIN("role count is : %d ...\n", static_cast<int>(roles.count()));
  int position = 0;
  for (const MPDSchema::CDescriptorType role : roles) {
    const std::string scheme = role.schemeIdUri().value_or_empty();
    MPD_LOG_INFO("[%d]role scheme is : %s ...\n", position++, scheme.c_str());
    if (scheme == DASH_ROLE_SCHEMEURI) {
      MPD_LOG_INFO("dash role scheme ...\n");
      if (!role.value().exists()) {
        MPD_LOG_INFO("dash role value not existed ...\n");
        // Skips this descriptor alone; the roles after it are still read.
        continue;
      }
      const std::string value = role.value().value();
      // Passes the whole table, so the description value counts here, unlike in
      // read_accessibility.
      if (!apply_role_value(value, role_values().size(), record)) {
        MPD_LOG_MAIN("unrecgonized dash role value : %s\n", value.c_str());
      }
    } else if (scheme == DASH_STEREOID_SCHEMEURI) {
      MPD_LOG_MAIN("dash role stereo scheme (not implemented)...\n");
    } else {
      MPD_LOG_MAIN("unrecgonized role scheme : %s\n", scheme.c_str());
    }
  }
}

void read_audio_purpose(const MPDSchema::CDescriptorType& accessibility,
                        IZAV_DASH_ADAPTATIONSET_T& record) {
  MPD_LOG_INFO("tva Accessibility scheme...\n");
  if (!accessibility.value().exists()) {
    MPD_LOG_INFO("Accessibility value not existed ...\n");
    return;
  }
  const uint64_t bit = audio_purpose_bit(accessibility.value().value());
  if (bit == 0) MPD_LOG_MAIN("unrecgonized Accessibility value...\n");
  // An unknown purpose gives 0, and the OR then changes nothing, so no early return is needed.
  record.u8RoleFlags |= bit;
}

// Works on the same record after read_roles: its bits join those of the roles, and a value with a
// kind replaces the kind that a role has set.
void read_accessibility(const MPDSchema::CAdaptationSetType& view,
                        IZAV_DASH_ADAPTATIONSET_T& record) {
  const auto descriptors = view.Accessibility();
  MPD_LOG_MAIN("Accessibility count is : %d ...\n", static_cast<int>(descriptors.count()));
  int position = 0;
  for (const MPDSchema::CDescriptorType accessibility : descriptors) {
    const std::string scheme = accessibility.schemeIdUri().value_or_empty();
    MPD_LOG_INFO("[%d]Accessibility scheme is : %s ...\n", position++, scheme.c_str());
    if (scheme == DASH_ROLE_SCHEMEURI) {
      MPD_LOG_INFO("dash Accessibility scheme ...\n");
      if (!accessibility.value().exists()) {
        MPD_LOG_INFO("dash Accessibility value not existed ...\n");
        continue;
      }
      const std::string value = accessibility.value().value();
      // With the limit of 7 rows, a description value ends in the log line below and sets neither
      // bit nor kind.
      if (!apply_role_value(value, kRoleValuesWithoutDescription, record)) {
        MPD_LOG_MAIN("unrecgonized dash Accessibility value : %s\n", value.c_str());
      }
    } else if (scheme == TVA_AUDIO_PURPOSE_SCHEMEURI) {
      read_audio_purpose(accessibility, record);
    } else {
      MPD_LOG_INFO("unrecgonized Accessibility scheme : %s\n", scheme.c_str());
    }
  }
}

// A colour property: its scheme, the names its lines use, the value that raises its flag and a
// value accepted without one.
struct ColourCheck {
  const std::string& scheme;
  const char* scheme_name;
  const char* value_name;
  const std::string& flagged;
  // Null when `flagged` is the sole value that passes without a log line.
  const std::string* accepted;
  // Null when a match has nothing to record. Otherwise it must point to a flag that outlives the
  // check.
  bool* flag;
};

// Checks `property` against `check`; false when the property is of another scheme.
bool check_colour(const MPDSchema::CPropertyDescriptorType& property, const std::string& scheme,
                  const ColourCheck& check) {
  // The result says whether the scheme matched, not whether the value was good. A missing or
  // unknown value still returns true, so that the caller does not report the scheme as unknown
  // too.
  if (scheme != check.scheme) return false;
  MPD_LOG_INFO("%s scheme ...\n", check.scheme_name);
  if (!property.value().exists()) {
    MPD_LOG_INFO("%s not existed ...\n", check.value_name);
    return true;
  }
  const std::string value = property.value().value();
  // In the essential transfer check, CICP_VALUE_16 raises the flag, CICP_VALUE_14 passes silently
  // and any other value is logged. A flag once raised is not lowered by a later property.
  if (value == check.flagged) {
    if (check.flag != nullptr) *check.flag = true;
  } else if (check.accepted == nullptr || value != *check.accepted) {
    MPD_LOG_MAIN("unrecgonized %s value : %s\n", check.value_name, value.c_str());
  }
  return true;
}

// Gathers results over the whole EssentialProperty list, since the three parts arrive as separate
// properties in any order. mpeg_dash_get_descriptor reports PQ10 only when all three are raised.
struct ColourFlags {
  bool primaries = false;
  bool matrix = false;
  bool transfer = false;
};

// Lists the EssentialProperty or SupplementalProperty children of each Representation, as the
// log shows them; nothing is recorded.
template <typename Properties>
void list_representation_properties(const MPDSchema::CAdaptationSetType& view,
                                    Properties (MPDSchema::CRepresentationBaseType::*member)()
                                        const&,
                                    const char* name, bool supplemental) {
  const auto representations = view.Representation();
  if (representations.exists()) {
    MPD_LOG_INFO("Representation count is : %d ...\n", static_cast<int>(representations.count()));
  }
  for (const MPDSchema::CRepresentationType representation : representations) {
    // `member` is the accessor chosen by the caller, which lets one loop serve both property
    // kinds.
    const Properties properties = (representation.*member)();
    if (!properties.exists()) continue;
    MPD_LOG_INFO("%s count is : %d ...\n", name, static_cast<int>(properties.count()));
    int position = 0;
    for (const MPDSchema::CPropertyDescriptorType property : properties) {
      const std::string scheme = property.schemeIdUri().value_or_empty();
      if (supplemental) {
        MPD_LOG_INFO("%s scheme is : %s ...\n", name, scheme.c_str());
      } else {
        MPD_LOG_INFO("[%d]%s scheme is : %s ...\n", position++, name, scheme.c_str());
      }
      if (supplemental && scheme == DASH_HIGHEST_TEMPORAL_ID_SCHEMEURI) {
        MPD_LOG_MAIN("representation DASH_HIGHEST_TEMPORAL_ID_SCHEMEURI, value = %s.\n",
                     property.value().value_or_empty().c_str());
      }
    }
  }
}

void read_essential_properties(const MPDSchema::CAdaptationSetType& view, ColourFlags& flags) {
  const auto properties = view.EssentialProperty();
  // The Representations are a fallback for the log: a single EssentialProperty on the set itself
  // is enough for theirs not to be listed. In the fallback no colour flag is raised.
  if (!properties.exists()) {
    list_representation_properties(view, &MPDSchema::CRepresentationBaseType::EssentialProperty,
                                   "EssentialProperty", false);
    return;
  }
  // Local to the call rather than static, because the rows point into `flags`.
  const std::array<ColourCheck, 3> checks{{
      {DASH_COLOUR_PRIMARIES_SCHEMEURI, "COLOURPRIMARIES", "ColourPrimaries", CICP_VALUE_9, nullptr,
       &flags.primaries},
      {DASH_MATRIX_COEFFICIENTS_SCHEMEURI, "MatrixCoefficients", "MatrixCoefficients", CICP_VALUE_9,
       nullptr, &flags.matrix},
      {DASH_TRANSFER_CHARACTERISTICS_SCHEMEURI, "TransferCharacteristics",
       "TransferCharacteristics", CICP_VALUE_16, &CICP_VALUE_14, &flags.transfer},
  }};
  MPD_LOG_INFO("EssentialProperty count is : %d ...\n", static_cast<int>(properties.count()));
  int position = 0;
  for (const MPDSchema::CPropertyDescriptorType property : properties) {
    const std::string scheme = property.schemeIdUri().value_or_empty();
    MPD_LOG_INFO("[%d]EssentialProperty scheme is : %s ...\n", position++, scheme.c_str());
    bool known = false;
    // Once a check has claimed the property, the short-circuit keeps the remaining checks from
    // running.
    for (const ColourCheck& check : checks) known = known || check_colour(property, scheme, check);
    if (!known) MPD_LOG_MAIN("unrecgonized EssentialProperty scheme.\n");
  }
}

// The decimal number at the start of `text` (white space and a sign passed over), 0 without one.
uint32_t leading_number(const std::string& text) {
  // Conversion stops at the first character that is not a digit: "6 x" gives 6 and "x6" gives 0.
  return static_cast<uint32_t>(std::strtol(text.c_str(), nullptr, 10));
}

void read_supplemental_properties(const MPDSchema::CAdaptationSetType& view,
                                  IZAV_DASH_ADAPTATIONSET_T& record) {
  const auto properties = view.SupplementalProperty();
  // The same fallback as for the essential properties. u4HighestTemporalId is not written on this
  // path, even if a Representation carries the temporal id scheme.
  if (!properties.exists()) {
    list_representation_properties(view, &MPDSchema::CRepresentationBaseType::SupplementalProperty,
                                   "SupplementalProperty", true);
    return;
  }
  // Has no flag, so this check only recognises the scheme and logs values other than
  // CICP_VALUE_18.
  const ColourCheck transfer{DASH_TRANSFER_CHARACTERISTICS_SCHEMEURI,
                             "TransferCharacteristics",
                             "TransferCharacteristicsSupplemental",
                             CICP_VALUE_18,
                             nullptr,
                             nullptr};
  MPD_LOG_INFO("SupplementalProperty count is : %d ...\n", static_cast<int>(properties.count()));
  for (const MPDSchema::CPropertyDescriptorType property : properties) {
    const std::string scheme = property.schemeIdUri().value_or_empty();
    MPD_LOG_INFO("SupplementalProperty scheme is : %s ...\n", scheme.c_str());
    if (check_colour(property, scheme, transfer)) continue;
    if (scheme == DASH_HIGHEST_TEMPORAL_ID_SCHEMEURI) {
      // A property without a number stores 0, and of several such properties the last one wins.
      // When there is none, the field keeps what it held.
      record.u4HighestTemporalId = leading_number(property.value().value_or_empty());
      MPD_LOG_MAIN("adaptions DASH_HIGHEST_TEMPORAL_ID_SCHEMEURI, u4HighestTemporalId = %d.\n",
                   static_cast<int>(record.u4HighestTemporalId));
    }
  }
}

}  // namespace

uint32_t mpeg_dash_create_kind(const MPDSchema::CAdaptationSetType* view, uint32_t* kind) {
  if (view == nullptr || kind == nullptr) {
    MPD_LOG_INFO("mpd_parser error\n");
    return kFailed;
  }
  // Several values share one code: forced subtitles and default-enabled tracks both become the
  // subtitle kind, so the result no longer tells them apart.
  const std::array<KindValue, 6> role_kinds{{
      {KIND_MAIN, DASH_TRACK_KIND_MAIN},
      {KIND_DUB, DASH_TRACK_KIND_DUB},
      {KIND_SUBTITLE, DASH_TRACK_KIND_SUBTITLE},
      {KIND_FORCED_SUBTITLE, DASH_TRACK_KIND_SUBTITLE},
      {KIND_DEFAULT_ENABLED, DASH_TRACK_KIND_SUBTITLE},
      {KIND_COMMENTARY, DASH_TRACK_KIND_COMMENTARY},
  }};
  const std::array<KindValue, 4> accessibility_kinds{{
      {KIND_CAPTION, DASH_TRACK_KIND_CAPTION},
      {KIND_AUDIO_DESCRIPTION, DASH_TRACK_KIND_DESCRIPTION},
      {KIND_EASY_READER, DASH_TRACK_KIND_CAPTION},
      {KIND_SDH, DASH_TRACK_KIND_DESCRIPTION},
  }};
  *kind = DASH_TRACK_KIND_NONE;
  for (const MPDSchema::CDescriptorType role : view->Role()) {
    if (!role.value().exists()) continue;
    const std::string value = role.value().value();
    // Returns with the kind found so far: KIND_MAIN followed by this value gives the main kind,
    // and the Accessibility descriptors are not read.
    if (value == KIND_10_R0) return kDone;
    const uint32_t found = kind_of(role_kinds, value);
    // An unknown value does not reset the result, so a main role followed by an unknown one stays
    // main.
    if (found != kKindUnchanged) *kind = found;
  }
  // Read after the roles so that it can override them: a main role with a KIND_SDH descriptor ends
  // as the description kind.
  for (const MPDSchema::CDescriptorType accessibility : view->Accessibility()) {
    if (!accessibility.value().exists()) continue;
    const uint32_t found = kind_of(accessibility_kinds, accessibility.value().value());
    if (found != kKindUnchanged) *kind = found;
  }
  return kDone;
}

uint32_t mpeg_dash_get_descriptor(const MPDSchema::CAdaptationSetType* view,
                                  IZAV_DASH_ADAPTATIONSET_T* record) {
  if (view == nullptr || record == nullptr) {
    MPD_LOG_ERROR("mpd_parser error\n");
    return kFailed;
  }
  // The readers below only OR bits in, so bits of an earlier call would survive without this
  // reset. u4Kind is deliberately outside it and keeps its value unless a descriptor replaces it.
  record->u8RoleFlags = 0;
  ColourFlags colour;
  if (view->Role().exists()) read_roles(*view, *record);
  if (view->Accessibility().exists()) read_accessibility(*view, *record);
  // Called without an existence check, unlike the two readers above, because this reader and the
  // next handle the absence themselves by listing the Representations.
  read_essential_properties(*view, colour);
  read_supplemental_properties(*view, *record);
  if (colour.primaries && colour.matrix && colour.transfer) MPD_LOG_MAIN("PQ10 content.\n");
  return kDone;
}
