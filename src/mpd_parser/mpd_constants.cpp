/*
 * Holds the one definition of each fixed text that the header declares. The header has to be
 * included first: a const object at file scope is private to its file unless an extern declaration
 * came before it, and users elsewhere would then fail to link. The order of initialisation between
 * source files is not fixed, so a file-scope object in another file must not read these strings
 * while it is itself being made.
 */
#include "mpd_parser/mpd_constants.h"

// Defined in this order; a file-scope object is made in the order of its definition.

// Profile identifiers, found as substrings of @profiles.
const std::string PROFILE_ISOFF_MAIN = "urn:mpeg:dash:profile:isoff-main:2011";
const std::string PROFILE_ISOFF_ON_DEMAND = "urn:mpeg:dash:profile:isoff-on-demand:2011";
const std::string PROFILE_ISOFF_LIVE = "urn:mpeg:dash:profile:isoff-live:2011";
const std::string PROFILE_MP2T_MAIN = "urn:mpeg:dash:profile:mp2t-main:2011";
const std::string PROFILE_MP2T_SIMPLE = "urn:mpeg:dash:profile:mp2t-simple:2011";
const std::string PROFILE_FULL = "urn:mpeg:dash:profile:full:2011";
// Differs from PROFILE_ISOFF_LIVE in both authority and year, so neither text is found inside the
// other and each needs its own search.
const std::string PROFILE_HBBTV_LIVE_2012 = "urn:hbbtv:dash:profile:isoff-live:2012";
const std::string PROFILE_DVB_DASH_2014 = "urn:dvb:dash:profile:dvb-dash:2014";
// The year is part of the text: @profiles that lists only this one does not match
// PROFILE_DVB_DASH_2014.
const std::string PROFILE_DVB_DASH_2017 = "urn:dvb:dash:profile:dvb-dash:2017";
// Has no year or other ending, so as a substring it also matches longer identifiers that continue
// after "dash264".
const std::string PROFILE_DASH_IF_264 = "http://dashif.org/guidelines/dash264";
// Does not contain PROFILE_DVB_DASH_2014, because "isoff-ext-live" stands between "dvb-dash" and
// the year.
const std::string PROFILE_DVB_EXT_LIVE = "urn:dvb:dash:profile:dvb-dash:isoff-ext-live:2014";
const std::string PROFILE_DVB_EXT_ON_DEMAND =
    "urn:dvb:dash:profile:dvb-dash:isoff-ext-on-demand:2014";

// SegmentTemplate identifiers, the words between the dollar signs.
const std::string TEMPLATE_ID_REPRESENTATION = "RepresentationID";
// The bare word, without a format width: in "$Number%05d$" only the part before the percent sign
// equals it.
const std::string TEMPLATE_ID_NUMBER = "Number";
const std::string TEMPLATE_ID_BANDWIDTH = "Bandwidth";
const std::string TEMPLATE_ID_TIME = "Time";

// Role values and the MPD namespace, kept for completeness.
const std::string DASH_MPD_SCHEMA_NAMESPACE = "urn:mpeg:dash:schema:mpd:2011";
const std::string TRACK_ROLE_CAPTION = "caption";
const std::string TRACK_ROLE_AUDIO_DESCRIPTION = "audioDescription";
const std::string TRACK_ROLE_FORCED_SUBTITLE = "forcedSubtitle";
const std::string TRACK_ROLE_SDH = "sdh";
const std::string TRACK_ROLE_DEFAULT_ENABLED = "defaultEnabled";
const std::string TRACK_ROLE_SUBTITLE = "subtitle";
const std::string TRACK_ROLE_MAIN = "main";
const std::string TRACK_ROLE_ALTERNATE = "alternate";
const std::string TRACK_ROLE_SUPPLEMENTARY = "supplementary";
const std::string TRACK_ROLE_DUB = "dub";
// The word order is the reverse of KIND_10_R0, so the two never compare equal.
const std::string TRACK_ROLE_R0_10 = "r0 10";
const std::string TRACK_ROLE_COMMENTARY = "commentary";
// Same text as DASH_ROLE_SCHEMEURI, but a separate object; a change to one does not reach the
// other.
const std::string TRACK_ROLE_SCHEMEURI = "urn:mpeg:dash:role:2011";

// xlink actuate values.
const std::string XLINK_ACTUATE_ON_LOAD = "onLoad";
const std::string XLINK_ACTUATE_ON_REQUEST = "onRequest";

// Audio channel and stereo video schemes and values, kept for completeness.
const std::string DASH_AUDIO_CHANNEL_CONFIGURATION_SCHEMEURI =
    "urn:mpeg:dash:23003:3:audio_channel_configuration:2011";
const std::string DASH_OUTPUT_CHANNEL_POSITION_LIST_SCHEMEURI =
    "urn:mpeg:dash:outputChannelPositionList:2012";
// The channel configurations are texts, not numbers: "02" would not equal "2".
const std::string CHANNEL_CONFIG_2 = "2";
const std::string CHANNEL_CONFIG_6 = "6";
const std::string CHANNEL_CONFIG_11 = "11";
const std::string CHANNEL_CONFIG_12 = "12";
// The whole text counts, including the parentheses; a plain "7.1ch" does not equal it.
const std::string CHANNEL_CONFIG_7_1 = "7.1ch(2/0/0-3/0/2-0.1)";
const std::string CHANNEL_CONFIG_5 = "5";
const std::string DASH_FRAME_PACKING_SCHEMEURI =
    "urn:mpeg:dash:14496:10:frame_packing_arrangement_type:2011";
const std::string DASH_STEREO_VIDEO_FORMAT_SCHEMEURI =
    "urn:mpeg:dash:13818:1:stereo_video_format_type:2011";

// Track kinds that the Role and Accessibility values of an AdaptationSet map to.
const std::string KIND_MAIN = "main";
const std::string KIND_10_R0 = "10 r0";
const std::string KIND_DUB = "dub";
// Not the same text as DASH_ROLE_DESCRIPTION, which is "description"; a role value has to be
// mapped to this kind, not compared with it.
const std::string KIND_AUDIO_DESCRIPTION = "audioDescription";
const std::string KIND_SUBTITLE = "subtitle";
const std::string KIND_FORCED_SUBTITLE = "forcedSubtitle";
const std::string KIND_DEFAULT_ENABLED = "defaultEnabled";
const std::string KIND_COMMENTARY = "commentary";
const std::string KIND_CAPTION = "caption";
// Unlike the other kinds, this text has no equal among the role values in this file.
const std::string KIND_EASY_READER = "easyReader";
const std::string KIND_SDH = "sdh";

// Descriptor schemes and the values compared under them. The matrix coefficients scheme is
// spelt "Coeffients": a descriptor spelt otherwise does not match it.
const std::string DASH_ROLE_SCHEMEURI = "urn:mpeg:dash:role:2011";
const std::string DASH_STEREOID_SCHEMEURI = "urn:mpeg:dash:stereoid:2011";
const std::string TVA_AUDIO_PURPOSE_SCHEMEURI = "urn:tva:metadata:cs:AudioPurposeCS:2007";
const std::string DASH_ROLE_CAPTION = "caption";
const std::string DASH_ROLE_SUBTITLE = "subtitle";
const std::string DASH_ROLE_MAIN = "main";
const std::string DASH_ROLE_ALTERNATE = "alternate";
const std::string DASH_ROLE_SUPPLEMENTARY = "supplementary";
const std::string DASH_ROLE_DESCRIPTION = "description";
const std::string DASH_ROLE_COMMENTARY = "commentary";
const std::string DASH_ROLE_DUB = "dub";
// These digits mean something only together with their scheme: "2" is also the text of
// CHANNEL_CONFIG_2, so the scheme has to be compared as well as the value.
const std::string AUDIO_PURPOSE_1 = "1";
const std::string AUDIO_PURPOSE_2 = "2";
const std::string AUDIO_PURPOSE_3 = "3";
const std::string AUDIO_PURPOSE_4 = "4";
const std::string AUDIO_PURPOSE_5 = "5";
const std::string AUDIO_PURPOSE_6 = "6";
const std::string AUDIO_PURPOSE_7 = "7";
const std::string DASH_COLOUR_PRIMARIES_SCHEMEURI = "urn:mpeg:mpegB:cicp:ColourPrimaries";
const std::string DASH_MATRIX_COEFFICIENTS_SCHEMEURI = "urn:mpeg:mpegB:cicp:MatrixCoeffients";
const std::string DASH_TRANSFER_CHARACTERISTICS_SCHEMEURI =
    "urn:mpeg:mpegB:cicp:TransferCharacteristics";
const std::string DASH_HIGHEST_TEMPORAL_ID_SCHEMEURI = "urn:dvb:dash:highest_temporal_id:2017";
const std::string DASH_FONT_DOWNLOAD_SCHEMEURI = "urn:dvb:dash:fontdownload:2014";
const std::string SCHEME_HBBTV_UNDEFINED = "urn:hbbtv:undefined";
// A bare number does not tell which property it describes, so it has to be read together with the
// descriptor's scheme.
const std::string CICP_VALUE_9 = "9";
const std::string CICP_VALUE_14 = "14";
const std::string CICP_VALUE_16 = "16";
const std::string CICP_VALUE_18 = "18";
const std::string DASH_PRESELECTION_SCHEMEURI = "urn:mpeg:dash:preselection:2016";
