// The document model's fixed texts: profile identifiers, SegmentTemplate identifiers, xlink actuate
// values, descriptor schemes and their values. They are made during static initialisation, before
// any parse, and never change; users compare by content. Several values occur under more than one
// name; each name is its own constant.
#pragma once

#include <string>

// Profile identifiers, found as substrings of @profiles.
extern const std::string PROFILE_ISOFF_MAIN;
extern const std::string PROFILE_ISOFF_ON_DEMAND;
extern const std::string PROFILE_ISOFF_LIVE;
extern const std::string PROFILE_MP2T_MAIN;
extern const std::string PROFILE_MP2T_SIMPLE;
extern const std::string PROFILE_FULL;
extern const std::string PROFILE_HBBTV_LIVE_2012;
extern const std::string PROFILE_DVB_DASH_2014;
extern const std::string PROFILE_DVB_DASH_2017;
extern const std::string PROFILE_DASH_IF_264;
extern const std::string PROFILE_DVB_EXT_LIVE;
extern const std::string PROFILE_DVB_EXT_ON_DEMAND;

// SegmentTemplate identifiers, the words between the dollar signs.
extern const std::string TEMPLATE_ID_REPRESENTATION;
extern const std::string TEMPLATE_ID_NUMBER;
extern const std::string TEMPLATE_ID_BANDWIDTH;
extern const std::string TEMPLATE_ID_TIME;

// Role values and the MPD namespace, kept for completeness.
extern const std::string DASH_MPD_SCHEMA_NAMESPACE;
extern const std::string TRACK_ROLE_CAPTION;
extern const std::string TRACK_ROLE_AUDIO_DESCRIPTION;
extern const std::string TRACK_ROLE_FORCED_SUBTITLE;
extern const std::string TRACK_ROLE_SDH;
extern const std::string TRACK_ROLE_DEFAULT_ENABLED;
extern const std::string TRACK_ROLE_SUBTITLE;
extern const std::string TRACK_ROLE_MAIN;
extern const std::string TRACK_ROLE_ALTERNATE;
extern const std::string TRACK_ROLE_SUPPLEMENTARY;
extern const std::string TRACK_ROLE_DUB;
extern const std::string TRACK_ROLE_R0_10;
extern const std::string TRACK_ROLE_COMMENTARY;
extern const std::string TRACK_ROLE_SCHEMEURI;

// xlink actuate values.
extern const std::string XLINK_ACTUATE_ON_LOAD;
extern const std::string XLINK_ACTUATE_ON_REQUEST;

// Audio channel and stereo video schemes and values, kept for completeness.
extern const std::string DASH_AUDIO_CHANNEL_CONFIGURATION_SCHEMEURI;
extern const std::string DASH_OUTPUT_CHANNEL_POSITION_LIST_SCHEMEURI;
extern const std::string CHANNEL_CONFIG_2;
extern const std::string CHANNEL_CONFIG_6;
extern const std::string CHANNEL_CONFIG_11;
extern const std::string CHANNEL_CONFIG_12;
extern const std::string CHANNEL_CONFIG_7_1;
extern const std::string CHANNEL_CONFIG_5;
extern const std::string DASH_FRAME_PACKING_SCHEMEURI;
extern const std::string DASH_STEREO_VIDEO_FORMAT_SCHEMEURI;

// Track kinds that the Role and Accessibility values of an AdaptationSet map to.
extern const std::string KIND_MAIN;
extern const std::string KIND_10_R0;
extern const std::string KIND_DUB;
extern const std::string KIND_AUDIO_DESCRIPTION;
extern const std::string KIND_SUBTITLE;
extern const std::string KIND_FORCED_SUBTITLE;
extern const std::string KIND_DEFAULT_ENABLED;
extern const std::string KIND_COMMENTARY;
extern const std::string KIND_CAPTION;
extern const std::string KIND_EASY_READER;
extern const std::string KIND_SDH;

// Descriptor schemes and the values compared under them. The matrix coefficients scheme is
// spelt "Coeffients": a descriptor spelt otherwise does not match it.
extern const std::string DASH_ROLE_SCHEMEURI;
extern const std::string DASH_STEREOID_SCHEMEURI;
extern const std::string TVA_AUDIO_PURPOSE_SCHEMEURI;
extern const std::string DASH_ROLE_CAPTION;
extern const std::string DASH_ROLE_SUBTITLE;
extern const std::string DASH_ROLE_MAIN;
extern const std::string DASH_ROLE_ALTERNATE;
extern const std::string DASH_ROLE_SUPPLEMENTARY;
extern const std::string DASH_ROLE_DESCRIPTION;
extern const std::string DASH_ROLE_COMMENTARY;
extern const std::string DASH_ROLE_DUB;
extern const std::string AUDIO_PURPOSE_1;
extern const std::string AUDIO_PURPOSE_2;
extern const std::string AUDIO_PURPOSE_3;
extern const std::string AUDIO_PURPOSE_4;
extern const std::string AUDIO_PURPOSE_5;
extern const std::string AUDIO_PURPOSE_6;
extern const std::string AUDIO_PURPOSE_7;
extern const std::string DASH_COLOUR_PRIMARIES_SCHEMEURI;
extern const std::string DASH_MATRIX_COEFFICIENTS_SCHEMEURI;
extern const std::string DASH_TRANSFER_CHARACTERISTICS_SCHEMEURI;
extern const std::string DASH_HIGHEST_TEMPORAL_ID_SCHEMEURI;
extern const std::string DASH_FONT_DOWNLOAD_SCHEMEURI;
extern const std::string SCHEME_HBBTV_UNDEFINED;
extern const std::string CICP_VALUE_9;
extern const std::string CICP_VALUE_14;
extern const std::string CICP_VALUE_16;
extern const std::string CICP_VALUE_18;
extern const std::string DASH_PRESELECTION_SCHEMEURI;
