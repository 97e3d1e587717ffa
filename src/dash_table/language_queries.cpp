/*
 * Describes the adaptation sets of a period to the caller: language, kind, flags, audio channel
 * label and set id. The queries share one path: a QueryFrame checks the handle and the output,
 * then the period is looked up, then indexed_set finds the set of the asked type, and a failure
 * ends the query with that step's result. Role flags are turned into a track kind by an ordered
 * rule table. The label size query and the label copy belong together, since both measure by
 * label_size.
 */
#include "dash_table/language_queries.h"

#include <cstring>

#include "dash_table/track_queries.h"
#include "dash_table/track_roles.h"
#include "runtime/bounded_copy.h"

namespace zavdash::tracks {
namespace {

constexpr QueryRefusals kLanguageTexts{{kTableIsNullText}, {kInvalidParamText}};
constexpr PeriodCheck kLanguagePeriod{EmptyPeriods::kTaken, {"invalid mpd table\n", kQueryNone}};

// The role rules that set the kind, in order; a later one overrides an earlier one.
struct KindRule {
  uint64_t bits;
  uint32_t kind;
  const char* line;
};

// Order matters where a set fits several rows: with main, caption and subtitle all set, the first
// row gives the caption kind and the last one replaces it with the subtitle kind.
constexpr KindRule kKindRules[] = {
    {DASH_ROLE_BIT_MAIN | DASH_ROLE_BIT_CAPTION, DASH_TRACK_KIND_CAPTION,
     "main & captions exist, then kind is captions\n"},
    {DASH_ROLE_BIT_SUPPLEMENTARY | DASH_ROLE_BIT_DESCRIPTION, DASH_TRACK_KIND_DESCRIPTION,
     "supplement & description exist, then kind is description\n"},
    {DASH_ROLE_BIT_MAIN | DASH_ROLE_BIT_DESCRIPTION, DASH_TRACK_KIND_MAIN_DESCRIPTION,
     "main & description exist, then kind is main-disc\n"},
    {DASH_ROLE_BIT_MAIN | DASH_ROLE_BIT_SUBTITLE, DASH_TRACK_KIND_SUBTITLE,
     "main & subtitle exist, then kind is subtitle\n"},
};

// What the role bits of a subtitle set signal; logged, never written.
struct SubtitlePurpose {
  uint64_t bits;
  bool exactly;  // the role bits equal `bits`, rather than include them
  const char* line;
};

// The last row has to be exact: a set flagged main and hard of hearing also includes the main bit
// and would otherwise be logged under both purposes.
constexpr SubtitlePurpose kSubtitlePurposes[] = {
    {DASH_ROLE_BIT_MAIN | DASH_ROLE_BIT_HARD_OF_HEARING, false,
     "Subtitle for the hard of hearing in the same language as the programme\n"},
    {DASH_ROLE_BIT_ALTERNATE, true,
     "Subtitles providing a translation of the main audio of the programme\n"},
    {DASH_ROLE_BIT_COMMENTARY, true,
     "Subtitles providing a additional information for the programme\n"},
    {DASH_ROLE_BIT_MAIN, true,
     "Programme uses subtitles to translate foreign soundtrack or parts of soundtrack into "
     "preferred language\n"},
};

// Leaves one byte for the terminator; every array filled through copy_short_text must hold
// IZAV_DASH_PB_LANG_TEXT_LEN bytes.
constexpr size_t kLangTextChars = IZAV_DASH_PB_LANG_TEXT_LEN - 1;

// Comparing with `bits` demands all of them; a test for non-zero would accept a set that has just
// one of the two roles.
bool has_all(uint64_t flags, uint64_t bits) { return (flags & bits) == bits; }

// Longer texts are cut without notice, and the result is always terminated. `source` must not be
// null, so the callers test it first.
void copy_short_text(const char* source, char* text) {
  const size_t length = strnlen(source, kLangTextChars);
  std::memcpy(text, source, length);
  text[length] = '\0';
}

// The set's own kind is the starting value and stays when no rule fits.
void apply_kind_rules(const IZAV_DASH_ADAPTATIONSET_T& set, IZAV_DASH_PB_LANG_INFO_T& info) {
  info.u4Kind = set.u4Kind;
  // There is no break after a match, which is what lets a later rule override an earlier one.
  for (const KindRule& rule : kKindRules) {
    if (!has_all(set.u8RoleFlags, rule.bits)) continue;
    DASH_LOG_INFO_AS("IZavDashPb_Table_GetLangsByIdx", "%s", rule.line);
    info.u4Kind = rule.kind;
  }
}

// The channel text of the set, else of its first representation that has one.
const char* audio_channel_text(const IZAV_DASH_ADAPTATIONSET_T& set) {
  // A text on the set hides those of its representations, the same precedence that label_size and
  // the label query use.
  if (set.pu1AudioChannelConfiguration != nullptr) return set.pu1AudioChannelConfiguration;
  if (set.ptRepresentations == nullptr) return nullptr;
  for (uint32_t rep = 0; rep < set.u4RepresentationSize; rep++) {
    const char* const text = set.ptRepresentations[rep].pu1AudioChannelConfiguration;
    if (text != nullptr) return text;
  }
  return nullptr;
}

// Flags are only ever raised to 1 and texts are written only when the set has them, so fields that
// do not apply keep what the caller had in `info`.
void describe_audio(const IZAV_DASH_ADAPTATIONSET_T& set, uint32_t index,
                    IZAV_DASH_PB_LANG_INFO_T& info) {
  if (set.fgPreselEssential != 0) info.fgPreselEssential = 1;
  if (set.fgPreselSupplemental != 0) info.fgPreselSupplemental = 1;
  info.u4SelectionPriority = set.u4SelectionPriority;
  info.u4Index = index;
  if (set.pu1Lang != nullptr) {
    copy_short_text(set.pu1Lang, info.au1Language);
    // The back-end knows English only by its two-letter code.
    if (std::strncmp(info.au1Language, "en-", 3) == 0) {
      info.au1Language[2] = '\0';
      DASH_LOG_MAIN_AS("IZavDashPb_Table_GetLangsByIdx",
                       "en- case, set to en accroding to bakend\n");
    }
  }
  const char* const channel = audio_channel_text(set);
  if (channel != nullptr) copy_short_text(channel, info.au1AudioChannel);
  if (has_all(set.u8RoleFlags, DASH_ROLE_BIT_VISUALLY_IMPAIRED | DASH_ROLE_BIT_ALTERNATE)) {
    DASH_LOG_INFO_AS("IZavDashPb_Table_GetLangsByIdx", "broadcast mix AD\n");
    info.fgAudioDescription = 1;
  }
  if (has_all(set.u8RoleFlags, DASH_ROLE_BIT_MAIN | DASH_ROLE_BIT_DUB)) {
    DASH_LOG_INFO_AS("IZavDashPb_Table_GetLangsByIdx",
                     "main & dub exist, then translation is true\n");
    info.fgTranslation = 1;
  }
  apply_kind_rules(set, info);
}

// Role flags do not change the kind of a subtitle set, unlike audio and video; they only choose
// the log lines.
void describe_subtitle(const IZAV_DASH_ADAPTATIONSET_T& set, uint32_t index,
                       IZAV_DASH_PB_LANG_INFO_T& info) {
  info.u4Index = index;
  if (set.pu1Lang != nullptr) copy_short_text(set.pu1Lang, info.au1Language);
  info.u4Kind = set.u4Kind;
  for (const SubtitlePurpose& purpose : kSubtitlePurposes) {
    const bool signalled =
        purpose.exactly ? set.u8RoleFlags == purpose.bits : has_all(set.u8RoleFlags, purpose.bits);
    if (signalled) DASH_LOG_INFO_AS("IZavDashPb_Table_GetLangsByIdx", "%s", purpose.line);
  }
}

// The length leaves out the terminator. The size query takes no representation index, so without a
// text on the set the longest one counts: labels of 1 and 6 characters give 6, which has room for
// either. 0 means that there is no label.
size_t label_size(const IZAV_DASH_ADAPTATIONSET_T& set) {
  if (set.pu1AudioChannelConfiguration != nullptr)
    return std::strlen(set.pu1AudioChannelConfiguration);
  size_t longest = 0;
  if (set.ptRepresentations == nullptr) return longest;
  for (uint32_t rep = 0; rep < set.u4RepresentationSize; rep++) {
    const char* const text = set.ptRepresentations[rep].pu1AudioChannelConfiguration;
    if (text != nullptr && std::strlen(text) > longest) longest = std::strlen(text);
  }
  return longest;
}

// Never more than the size query reports for the set, so that a buffer of that size plus one
// always holds the label.
void copy_label(const IZAV_DASH_ADAPTATIONSET_T& set, const char* label, char* text) {
  // The label passed in is one of those label_size has measured, so the limit has room for all of
  // it and the terminator.
  zavdash::copy_bounded(text, label_size(set) + 1, label);
}

}  // namespace
}  // namespace zavdash::tracks

using namespace zavdash::tracks;

extern "C" {

uint32_t IZavDashPb_Table_GetLangsByIdx(uint32_t handle, uint32_t type, int32_t index,
                                        uint32_t u4Index, IZAV_DASH_PB_LANG_INFO_T* info) {
  DASH_LOG_INFO("index = %d type = %d u4Index = %d\n", handle, type, u4Index);
  // An unknown kind is refused before the period is looked up.
  if (type > kTrackThumbnail) {
    DASH_LOG_ERROR("invalid type\n");
    return kQueryInvalid;
  }
  // A thumbnail type passes the range check above but is refused here, in the same way as a
  // missing output.
  QueryFrame frame(__func__, handle, info != nullptr && type != kTrackThumbnail, kLanguageTexts);
  if (frame.refused()) return frame.result();
  const IZAV_DASH_PERIOD_T* const period = frame.period(index, kLanguagePeriod);
  if (period == nullptr) return frame.result();
  const IZAV_DASH_ADAPTATIONSET_T* const set = indexed_set(__func__, *period, type, u4Index);
  if (set == nullptr) return kQueryNone;
  if (type == kTrackAudio) {
    describe_audio(*set, u4Index, *info);
  } else if (type == kTrackSubtitle) {
    describe_subtitle(*set, u4Index, *info);
  } else {
    // Video is what remains here, and only the kind is written; index, language and flags are left
    // as they were.
    apply_kind_rules(*set, *info);
  }
  return kQueryDone;
}

// The caller must add one byte for the terminator when it allocates the label buffer. A set
// without any label still answers kQueryDone, with size 0, whereas the label query answers
// kQueryNone.
uint32_t IZavDashPb_Table_GetAudioLabelSizeByIdx(uint32_t handle, int32_t index, uint32_t set,
                                                 uint32_t* size) {
  DASH_LOG_INFO("index = %d  u4AdaptId = %d\n", handle, set);
  QueryFrame frame(__func__, handle, size != nullptr, kLanguageTexts);
  if (frame.refused()) return frame.result();
  const IZAV_DASH_PERIOD_T* const period = frame.period(index, kLanguagePeriod);
  if (period == nullptr) return frame.result();
  const IZAV_DASH_ADAPTATIONSET_T* const audio = indexed_set(__func__, *period, kTrackAudio, set);
  if (audio == nullptr) return kQueryNone;
  *size = static_cast<uint32_t>(label_size(*audio));
  return kQueryDone;
}

uint32_t IZavDashPb_Table_GetLabelbyIdx(uint32_t handle, int32_t index, uint32_t set, uint32_t rep,
                                        char* text) {
  DASH_LOG_INFO("index = %d  u4AdaptId = %d u4RepreID  =%d\n", handle, set, rep);
  QueryFrame frame(__func__, handle, text != nullptr, kLanguageTexts);
  if (frame.refused()) return frame.result();
  const IZAV_DASH_PERIOD_T* const period = frame.period(index, kLanguagePeriod);
  if (period == nullptr) return frame.result();
  const IZAV_DASH_ADAPTATIONSET_T* const audio = indexed_set(__func__, *period, kTrackAudio, set);
  if (audio == nullptr) return kQueryNone;
  // With a text on the set `rep` is not looked at, so even an index past the representations
  // succeeds.
  if (audio->pu1AudioChannelConfiguration != nullptr) {
    copy_label(*audio, audio->pu1AudioChannelConfiguration, text);
    return kQueryDone;
  }
  // The index now selects an array element, so it is checked together with the array pointer.
  if (audio->ptRepresentations == nullptr || rep >= audio->u4RepresentationSize) return kQueryNone;
  const char* const label = audio->ptRepresentations[rep].pu1AudioChannelConfiguration;
  if (label == nullptr) return kQueryNone;
  copy_label(*audio, label, text);
  DASH_LOG_INFO("copy audio channel from representation %s\n", text);
  return kQueryDone;
}

uint32_t IZavDashPb_Ctrl_GetAdpSetIdNo(uint32_t handle, uint32_t type, int32_t index, uint32_t set,
                                       uint32_t* id) {
  DASH_LOG_INFO("index = %d type = %d adaptid = %d\n", handle, type, set);
  QueryFrame frame(__func__, handle, id != nullptr, kLanguageTexts);
  if (frame.refused()) return frame.result();
  const IZAV_DASH_PERIOD_T* const period = frame.period(index, kLanguagePeriod);
  if (period == nullptr) return frame.result();
  // Tested after the period, so a missing period is reported first. An unsupported type gives
  // kQueryNone here, where the language query gives kQueryInvalid.
  if (type > kTrackSubtitle) {
    DASH_LOG_ERROR("type is error\n");
    return kQueryNone;
  }
  // The id is stored signed and handed out unsigned, so an id of -1 reaches the caller as
  // 4294967295.
  const IZAV_DASH_ADAPTATIONSET_T* const found = indexed_set(__func__, *period, type, set);
  if (found == nullptr) return kQueryNone;
  *id = static_cast<uint32_t>(found->i4AdaptId);
  return kQueryDone;
}
}
