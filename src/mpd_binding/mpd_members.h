// The names of the MPD's elements and attributes that the views read, one constant each. Element
// members are the same whichever element they are children of; `element::Period` is the Period
// child of the MPD, `attribute::id` the unprefixed id attribute of any element.
#pragma once

#include "mpd_binding/member.h"

// The # operator yields a narrow literal, and joining it to u"" makes the whole a UTF-16 one, so
// Period becomes u"Period". Being inline, a constant is one object across all sources that include
// this header, and being constexpr it can serve as a template argument of the views' members. The
// null last field means that there is no prefixed name of its own: a new element takes the prefix
// of its parent.
#define ZAVDASH_MPD_ELEMENT(name) \
  inline constexpr ::xmlbind::Member name{u"" #name, ::xmlbind::NamespaceRule::kMpd, nullptr};
// The last field joins to u"dvb:mrsUrl" for mrsUrl. It is the name given to a new element when the
// DVB namespace has no prefix in scope yet; where the document already binds one, that prefix is
// used instead.
#define ZAVDASH_DVB_ELEMENT(name) \
  inline constexpr ::xmlbind::Member name{u"" #name, ::xmlbind::NamespaceRule::kDvb, u"dvb:" #name};
// An unprefixed attribute is in no namespace, even on an element that has a default one, hence
// kNone. In a tree with namespaces, mimeType therefore does not match a dvb:mimeType on the same
// element. The null last field makes lookups and writes use the local name as it stands.
#define ZAVDASH_PLAIN_ATTRIBUTE(name) \
  inline constexpr ::xmlbind::Member name{u"" #name, ::xmlbind::NamespaceRule::kNone, nullptr};
// Pastes prefix and name into one identifier, since a colon cannot be part of one: (xlink, kXlink,
// href) defines xlink_href with the local name u"href" and the written name u"xlink:href". This
// also keeps dvb_mimeType apart from mimeType. In a tree with namespaces the rule decides the
// match, whatever prefix the document chose; in a tree without them the written name has to match
// exactly.
#define ZAVDASH_PREFIXED_ATTRIBUTE(prefix, rule, name)                                          \
  inline constexpr ::xmlbind::Member prefix##_##name{u"" #name, ::xmlbind::NamespaceRule::rule, \
                                                     u"" #prefix ":" #name};

namespace MPDSchema::element {

// Each identifier is also the XML name, so its spelling and case must be exactly those of the
// document. A name stands here once however many parents it has, as BaseURL does for MPD, Period,
// AdaptationSet and Representation; a second line would define the constant twice and not compile.
// Elements and attributes have separate namespaces, so that a name can occur in both.
ZAVDASH_MPD_ELEMENT(MPD)
ZAVDASH_MPD_ELEMENT(ProgramInformation)
ZAVDASH_MPD_ELEMENT(Title)
ZAVDASH_MPD_ELEMENT(Source)
ZAVDASH_MPD_ELEMENT(Copyright)
ZAVDASH_MPD_ELEMENT(BaseURL)
ZAVDASH_MPD_ELEMENT(Location)
ZAVDASH_MPD_ELEMENT(Period)
ZAVDASH_MPD_ELEMENT(Metrics)
ZAVDASH_MPD_ELEMENT(Range)
ZAVDASH_MPD_ELEMENT(Reporting)
ZAVDASH_MPD_ELEMENT(EssentialProperty)
ZAVDASH_MPD_ELEMENT(SupplementalProperty)
ZAVDASH_MPD_ELEMENT(UTCTiming)
ZAVDASH_MPD_ELEMENT(SegmentBase)
ZAVDASH_MPD_ELEMENT(SegmentList)
ZAVDASH_MPD_ELEMENT(SegmentTemplate)
ZAVDASH_MPD_ELEMENT(SegmentTimeline)
ZAVDASH_MPD_ELEMENT(S)
ZAVDASH_MPD_ELEMENT(SegmentURL)
ZAVDASH_MPD_ELEMENT(Initialization)
ZAVDASH_MPD_ELEMENT(RepresentationIndex)
ZAVDASH_MPD_ELEMENT(BitstreamSwitching)
ZAVDASH_MPD_ELEMENT(AssetIdentifier)
ZAVDASH_MPD_ELEMENT(EventStream)
ZAVDASH_MPD_ELEMENT(Event)
ZAVDASH_MPD_ELEMENT(AdaptationSet)
ZAVDASH_MPD_ELEMENT(Subset)
ZAVDASH_MPD_ELEMENT(Preselection)
ZAVDASH_MPD_ELEMENT(Representation)
ZAVDASH_MPD_ELEMENT(SubRepresentation)
ZAVDASH_MPD_ELEMENT(ContentComponent)
ZAVDASH_MPD_ELEMENT(Accessibility)
ZAVDASH_MPD_ELEMENT(Role)
ZAVDASH_MPD_ELEMENT(Rating)
ZAVDASH_MPD_ELEMENT(Viewpoint)
ZAVDASH_MPD_ELEMENT(FramePacking)
ZAVDASH_MPD_ELEMENT(AudioChannelConfiguration)
ZAVDASH_MPD_ELEMENT(ContentProtection)
ZAVDASH_MPD_ELEMENT(InbandEventStream)
ZAVDASH_MPD_ELEMENT(Label)
ZAVDASH_MPD_ELEMENT(GroupLabel)
ZAVDASH_DVB_ELEMENT(mrsUrl)
ZAVDASH_DVB_ELEMENT(ciAncillaryData)

}  // namespace MPDSchema::element

namespace MPDSchema::attribute {

// MPD
ZAVDASH_PLAIN_ATTRIBUTE(id)
ZAVDASH_PLAIN_ATTRIBUTE(profiles)
ZAVDASH_PLAIN_ATTRIBUTE(type)
ZAVDASH_PLAIN_ATTRIBUTE(availabilityStartTime)
ZAVDASH_PLAIN_ATTRIBUTE(publishTime)
ZAVDASH_PLAIN_ATTRIBUTE(availabilityEndTime)
ZAVDASH_PLAIN_ATTRIBUTE(mediaPresentationDuration)
ZAVDASH_PLAIN_ATTRIBUTE(minimumUpdatePeriod)
ZAVDASH_PLAIN_ATTRIBUTE(minBufferTime)
ZAVDASH_PLAIN_ATTRIBUTE(timeShiftBufferDepth)
ZAVDASH_PLAIN_ATTRIBUTE(suggestedPresentationDelay)
ZAVDASH_PLAIN_ATTRIBUTE(maxSegmentDuration)
ZAVDASH_PLAIN_ATTRIBUTE(maxSubsegmentDuration)
// Period, EventStream, Event
ZAVDASH_PLAIN_ATTRIBUTE(start)
ZAVDASH_PLAIN_ATTRIBUTE(duration)
ZAVDASH_PLAIN_ATTRIBUTE(bitstreamSwitching)
ZAVDASH_PLAIN_ATTRIBUTE(schemeIdUri)
ZAVDASH_PLAIN_ATTRIBUTE(value)
ZAVDASH_PLAIN_ATTRIBUTE(timescale)
ZAVDASH_PLAIN_ATTRIBUTE(presentationTimeOffset)
ZAVDASH_PLAIN_ATTRIBUTE(presentationTime)
ZAVDASH_PLAIN_ATTRIBUTE(contentEncoding)
ZAVDASH_PLAIN_ATTRIBUTE(messageData)
// Representation base, AdaptationSet, Representation, Preselection, ContentComponent
ZAVDASH_PLAIN_ATTRIBUTE(width)
ZAVDASH_PLAIN_ATTRIBUTE(height)
ZAVDASH_PLAIN_ATTRIBUTE(sar)
ZAVDASH_PLAIN_ATTRIBUTE(frameRate)
ZAVDASH_PLAIN_ATTRIBUTE(audioSamplingRate)
ZAVDASH_PLAIN_ATTRIBUTE(mimeType)
ZAVDASH_PLAIN_ATTRIBUTE(segmentProfiles)
ZAVDASH_PLAIN_ATTRIBUTE(codecs)
ZAVDASH_PLAIN_ATTRIBUTE(maximumSAPPeriod)
ZAVDASH_PLAIN_ATTRIBUTE(startWithSAP)
ZAVDASH_PLAIN_ATTRIBUTE(maxPlayoutRate)
ZAVDASH_PLAIN_ATTRIBUTE(codingDependency)
ZAVDASH_PLAIN_ATTRIBUTE(scanType)
ZAVDASH_PLAIN_ATTRIBUTE(selectionPriority)
ZAVDASH_PLAIN_ATTRIBUTE(tag)
ZAVDASH_PLAIN_ATTRIBUTE(group)
ZAVDASH_PLAIN_ATTRIBUTE(lang)
ZAVDASH_PLAIN_ATTRIBUTE(contentType)
ZAVDASH_PLAIN_ATTRIBUTE(par)
ZAVDASH_PLAIN_ATTRIBUTE(minBandwidth)
ZAVDASH_PLAIN_ATTRIBUTE(maxBandwidth)
ZAVDASH_PLAIN_ATTRIBUTE(minWidth)
ZAVDASH_PLAIN_ATTRIBUTE(maxWidth)
ZAVDASH_PLAIN_ATTRIBUTE(minHeight)
ZAVDASH_PLAIN_ATTRIBUTE(maxHeight)
ZAVDASH_PLAIN_ATTRIBUTE(minFrameRate)
ZAVDASH_PLAIN_ATTRIBUTE(maxFrameRate)
ZAVDASH_PLAIN_ATTRIBUTE(segmentAlignment)
ZAVDASH_PLAIN_ATTRIBUTE(subsegmentAlignment)
ZAVDASH_PLAIN_ATTRIBUTE(subsegmentStartsWithSAP)
ZAVDASH_PLAIN_ATTRIBUTE(bandwidth)
ZAVDASH_PLAIN_ATTRIBUTE(qualityRanking)
ZAVDASH_PLAIN_ATTRIBUTE(dependencyId)
ZAVDASH_PLAIN_ATTRIBUTE(associationId)
ZAVDASH_PLAIN_ATTRIBUTE(associationType)
ZAVDASH_PLAIN_ATTRIBUTE(mediaStreamStructureId)
ZAVDASH_PLAIN_ATTRIBUTE(level)
ZAVDASH_PLAIN_ATTRIBUTE(dependencyLevel)
ZAVDASH_PLAIN_ATTRIBUTE(contentComponent)
ZAVDASH_PLAIN_ATTRIBUTE(preselectionComponents)
// Segment information
ZAVDASH_PLAIN_ATTRIBUTE(presentationDuration)
ZAVDASH_PLAIN_ATTRIBUTE(indexRange)
ZAVDASH_PLAIN_ATTRIBUTE(indexRangeExact)
ZAVDASH_PLAIN_ATTRIBUTE(availabilityTimeOffset)
ZAVDASH_PLAIN_ATTRIBUTE(availabilityTimeComplete)
ZAVDASH_PLAIN_ATTRIBUTE(startNumber)
ZAVDASH_PLAIN_ATTRIBUTE(endNumber)
ZAVDASH_PLAIN_ATTRIBUTE(media)
ZAVDASH_PLAIN_ATTRIBUTE(index)
ZAVDASH_PLAIN_ATTRIBUTE(initialization)
ZAVDASH_PLAIN_ATTRIBUTE(mediaRange)
ZAVDASH_PLAIN_ATTRIBUTE(sourceURL)
ZAVDASH_PLAIN_ATTRIBUTE(range)
ZAVDASH_PLAIN_ATTRIBUTE(t)
ZAVDASH_PLAIN_ATTRIBUTE(n)
ZAVDASH_PLAIN_ATTRIBUTE(d)
ZAVDASH_PLAIN_ATTRIBUTE(r)
ZAVDASH_PLAIN_ATTRIBUTE(k)
// BaseURL, descriptors, metrics, program information, subsets
ZAVDASH_PLAIN_ATTRIBUTE(serviceLocation)
ZAVDASH_PLAIN_ATTRIBUTE(byteRange)
ZAVDASH_PLAIN_ATTRIBUTE(robustness)
ZAVDASH_PLAIN_ATTRIBUTE(refId)
ZAVDASH_PLAIN_ATTRIBUTE(ref)
ZAVDASH_PLAIN_ATTRIBUTE(metrics)
ZAVDASH_PLAIN_ATTRIBUTE(starttime)
ZAVDASH_PLAIN_ATTRIBUTE(moreInformationURL)
ZAVDASH_PLAIN_ATTRIBUTE(contains)
// Prefixed
ZAVDASH_PREFIXED_ATTRIBUTE(xlink, kXlink, href)
ZAVDASH_PREFIXED_ATTRIBUTE(xlink, kXlink, actuate)
ZAVDASH_PREFIXED_ATTRIBUTE(dvb, kDvb, priority)
ZAVDASH_PREFIXED_ATTRIBUTE(dvb, kDvb, weight)
ZAVDASH_PREFIXED_ATTRIBUTE(dvb, kDvb, probability)
ZAVDASH_PREFIXED_ATTRIBUTE(dvb, kDvb, reportingUrl)
ZAVDASH_PREFIXED_ATTRIBUTE(dvb, kDvb, url)
ZAVDASH_PREFIXED_ATTRIBUTE(dvb, kDvb, mimeType)
ZAVDASH_PREFIXED_ATTRIBUTE(dvb, kDvb, fontFamily)

}  // namespace MPDSchema::attribute

#undef ZAVDASH_MPD_ELEMENT
#undef ZAVDASH_DVB_ELEMENT
#undef ZAVDASH_PLAIN_ATTRIBUTE
#undef ZAVDASH_PREFIXED_ATTRIBUTE
