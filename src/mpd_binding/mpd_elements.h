// The element views of an MPD. Each view is declared by its members only: ZAVDASH_ATTRIBUTE(T, x)
// gives x(), a MemberAttribute of declared type T (member_attribute.h); ZAVDASH_CHILDREN(K, X)
// gives X(), the MemberElement of the X children seen as K (member_element.h). A view derives
// from the view of its schema base type and, like TypeBase, owns nothing.
//
//   MPDSchema::CSegmentTimelineType timeline(node);
//   for (std::size_t i = 0; i < timeline.S().count(); ++i) {
//     const MPDSchema::CSType s = timeline.S()[i];
//     if (s.t().exists()) start = s.t();  // raises on an absent or malformed @t
//   }
#pragma once

#include <string>

#include "mpd_binding/member_attribute.h"
#include "mpd_binding/member_element.h"
#include "mpd_binding/mpd_members.h"
#include "mpd_binding/type_base.h"
#include "mpd_binding/values.h"

// Opens a view class that stays open until ZAVDASH_END_VIEW, so the attribute and children lines
// between the two become its public members. The ViewBase alias is what lets the constructors be
// inherited from a qualified base: with xs::CanyURIType, writing Base::Base would expand to a name
// with xs:: in its middle, which does not compile. Each view redefines the alias for its own
// direct base. Base must already be defined above, so the order of the views matters.
#define ZAVDASH_VIEW(Name, Base) \
  class Name : public Base {     \
   public:                       \
    using ViewBase = Base;       \
    using ViewBase::ViewBase;
// Closes the class with its semicolon, so a use of the macro is written without one. A view with
// nothing between the two macros, such as CPropertyDescriptorType, is still a type of its own with
// all the members of its base.
#define ZAVDASH_END_VIEW \
  }                      \
  ;
// The name serves twice, as the method and as the constant in MPDSchema::attribute, so a view
// cannot name an attribute that mpd_members.h lacks. For example (std::uint64_t, t) gives t(),
// returning MemberAttribute<std::uint64_t, attribute::t>. The type belongs to the view and not to
// the name: id is a string on an MPD but a std::uint32_t on an AdaptationSet. The result is built
// from the node pointer and not from the view, so one overload serves named and temporary views
// alike. Type must not contain a bare comma, which would split the macro's arguments.
#define ZAVDASH_ATTRIBUTE(Type, name)                                                \
  ::MPDSchema::MemberAttribute<Type, ::MPDSchema::attribute::name> name() const {    \
    return ::MPDSchema::MemberAttribute<Type, ::MPDSchema::attribute::name>(m_node); \
  }
// Two overloads, chosen by how long the view lives. On a named view the MemberElement is made from
// *this, and the view has to stay in place while the member is used. On a temporary, as in
// CPeriodType(node).AdaptationSet(), the view is gone at the end of the full expression, so the
// second overload passes the OwnCopy tag as well. Without that overload a temporary would bind to
// the const& one. Kind must be declared before the line that uses it, which is why CSType stands
// above CSegmentTimelineType.
#define ZAVDASH_CHILDREN(Kind, name)                                                     \
  ::MPDSchema::MemberElement<Kind, ::MPDSchema::element::name> name() const& {           \
    return ::MPDSchema::MemberElement<Kind, ::MPDSchema::element::name>(*this);          \
  }                                                                                      \
  ::MPDSchema::MemberElement<Kind, ::MPDSchema::element::name> name() const&& {          \
    return ::MPDSchema::MemberElement<Kind, ::MPDSchema::element::name>(                 \
        *this, ::MPDSchema::MemberElement<Kind, ::MPDSchema::element::name>::OwnCopy{}); \
  }

namespace MPDSchema {

// Views whose value is the element's text.
namespace xs {

// The text as written.
class CstringType : public TypeBase {
 public:
  using TypeBase::TypeBase;
  // Joins the text and CDATA sections of the element and of everything nested in it, in document
  // order, leaving out comments and processing instructions. Text "a", a comment and a CDATA
  // section "b" give "ab". White space is kept, so a title written with a blank at each end comes
  // back with both. A view without a node has no text to join. Each call walks the subtree again,
  // so keep the result when it is needed more than once.
  std::string text() const;
  // Implicit, so a view can be assigned or passed where a std::string is expected; CLabelType and
  // CEventType inherit it, and an event view thus converts to its message. C++ applies just one
  // such conversion in a row, so a parameter that must itself be built from a std::string needs
  // text() spelled out. A variable declared auto holds the view, not the text.
  operator std::string() const { return text(); }
};

// The text without white space at either end.
class CanyURIType : public TypeBase {
 public:
  using TypeBase::TypeBase;
  // Gathers the text as CstringType does, but passes it through ParseUri, so a URL written on an
  // indented line of its own comes back without the line breaks and blanks around it. Only this
  // element's text goes in: a relative reference cannot be resolved here against an outer BaseURL,
  // and the caller has to combine the levels.
  std::string text() const;
  // Serves the views built on this one too, CBaseURLType and dvb::CmrsUrlType, as well as the
  // Location children of the MPD, which use this class directly.
  operator std::string() const { return text(); }
};

// The bytes that the base64 text decodes to; raises xmlbind::Exception on malformed text.
class Cbase64BinaryType : public TypeBase {
 public:
  using TypeBase::TypeBase;
  // The std::string is a container of bytes here, not UTF-8 text: the text "SGk=" gives the two
  // bytes of "Hi", but other data may hold zero bytes, so take the length from size() and do not
  // read the result as a C string.
  std::string bytes() const;
  // Decodes at each conversion and raises as bytes() does, so even a plain assignment of such a
  // view to a std::string can throw.
  operator std::string() const { return bytes(); }
};

}  // namespace xs

namespace dvb {

// The two DVB views add no members; they only settle how the element's text is read, as a URI or
// as decoded bytes. The views from here on list just what they add to their base: a
// CSegmentTemplateType also has timescale from CSegmentBaseType, and startNumber and
// SegmentTimeline from CMultipleSegmentBaseType. One attribute name may have different types:
// duration is a std::uint32_t in segment information, a std::uint64_t on an Event and an
// xmlbind::Duration on a Period. A new member needs its constant in mpd_members.h first.
ZAVDASH_VIEW(CmrsUrlType, xs::CanyURIType)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CciAncillaryDataType, xs::Cbase64BinaryType)
ZAVDASH_END_VIEW

}  // namespace dvb

// Segment information.

ZAVDASH_VIEW(CURLType, TypeBase)  // Initialization, RepresentationIndex, BitstreamSwitching
ZAVDASH_ATTRIBUTE(xmlbind::Uri, sourceURL)
ZAVDASH_ATTRIBUTE(std::string, range)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CSType, TypeBase)
ZAVDASH_ATTRIBUTE(std::uint64_t, t)
ZAVDASH_ATTRIBUTE(std::uint64_t, n)
ZAVDASH_ATTRIBUTE(std::uint64_t, d)
ZAVDASH_ATTRIBUTE(std::int64_t, r)
ZAVDASH_ATTRIBUTE(std::uint64_t, k)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CSegmentTimelineType, TypeBase)
ZAVDASH_CHILDREN(CSType, S)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CSegmentURLType, TypeBase)
ZAVDASH_ATTRIBUTE(xmlbind::Uri, media)
ZAVDASH_ATTRIBUTE(std::string, mediaRange)
ZAVDASH_ATTRIBUTE(xmlbind::Uri, index)
ZAVDASH_ATTRIBUTE(std::string, indexRange)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CSegmentBaseType, TypeBase)
ZAVDASH_ATTRIBUTE(std::uint32_t, timescale)
ZAVDASH_ATTRIBUTE(std::uint64_t, presentationTimeOffset)
ZAVDASH_ATTRIBUTE(std::uint64_t, presentationDuration)
ZAVDASH_ATTRIBUTE(xmlbind::Duration, timeShiftBufferDepth)
ZAVDASH_ATTRIBUTE(std::string, indexRange)
ZAVDASH_ATTRIBUTE(bool, indexRangeExact)
ZAVDASH_ATTRIBUTE(double, availabilityTimeOffset)
ZAVDASH_ATTRIBUTE(bool, availabilityTimeComplete)
ZAVDASH_CHILDREN(CURLType, Initialization)
ZAVDASH_CHILDREN(CURLType, RepresentationIndex)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CMultipleSegmentBaseType, CSegmentBaseType)
ZAVDASH_ATTRIBUTE(std::uint32_t, duration)
ZAVDASH_ATTRIBUTE(std::uint32_t, startNumber)
ZAVDASH_ATTRIBUTE(std::uint32_t, endNumber)
ZAVDASH_CHILDREN(CSegmentTimelineType, SegmentTimeline)
ZAVDASH_CHILDREN(CURLType, BitstreamSwitching)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CSegmentListType, CMultipleSegmentBaseType)
ZAVDASH_ATTRIBUTE(xmlbind::Uri, xlink_href)
ZAVDASH_ATTRIBUTE(std::string, xlink_actuate)
ZAVDASH_CHILDREN(CSegmentURLType, SegmentURL)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CSegmentTemplateType, CMultipleSegmentBaseType)  // the templates are URIs
ZAVDASH_ATTRIBUTE(xmlbind::Uri, media)
ZAVDASH_ATTRIBUTE(xmlbind::Uri, index)
ZAVDASH_ATTRIBUTE(xmlbind::Uri, initialization)
ZAVDASH_ATTRIBUTE(xmlbind::Uri, bitstreamSwitching)
ZAVDASH_END_VIEW

// Descriptors and other small elements.

ZAVDASH_VIEW(CDescriptorType, TypeBase)  // Role, Accessibility, UTCTiming, AssetIdentifier, ...
ZAVDASH_ATTRIBUTE(xmlbind::Uri, schemeIdUri)
ZAVDASH_ATTRIBUTE(std::string, value)
ZAVDASH_ATTRIBUTE(std::string, id)
// The DVB font download attributes of an EssentialProperty or SupplementalProperty.
ZAVDASH_ATTRIBUTE(xmlbind::Uri, dvb_url)
ZAVDASH_ATTRIBUTE(std::string, dvb_mimeType)
ZAVDASH_ATTRIBUTE(std::string, dvb_fontFamily)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CPropertyDescriptorType, CDescriptorType)  // EssentialProperty, SupplementalProperty
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CContentProtectionType, CDescriptorType)
ZAVDASH_ATTRIBUTE(std::string, robustness)
ZAVDASH_ATTRIBUTE(std::string, refId)
ZAVDASH_ATTRIBUTE(std::string, ref)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CBaseURLType, xs::CanyURIType)
ZAVDASH_ATTRIBUTE(std::string, serviceLocation)
ZAVDASH_ATTRIBUTE(std::string, byteRange)
ZAVDASH_ATTRIBUTE(double, availabilityTimeOffset)
ZAVDASH_ATTRIBUTE(bool, availabilityTimeComplete)
ZAVDASH_ATTRIBUTE(std::uint64_t, dvb_priority)
ZAVDASH_ATTRIBUTE(std::uint64_t, dvb_weight)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CLabelType, xs::CstringType)
ZAVDASH_ATTRIBUTE(std::uint32_t, id)
ZAVDASH_ATTRIBUTE(std::string, lang)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CEventType, xs::CstringType)  // the text is the event's message
ZAVDASH_ATTRIBUTE(std::uint64_t, presentationTime)
ZAVDASH_ATTRIBUTE(std::uint64_t, duration)
ZAVDASH_ATTRIBUTE(std::uint32_t, id)
ZAVDASH_ATTRIBUTE(std::string, contentEncoding)
ZAVDASH_ATTRIBUTE(std::string, messageData)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CEventStreamType, TypeBase)
ZAVDASH_ATTRIBUTE(xmlbind::Uri, xlink_href)
ZAVDASH_ATTRIBUTE(std::string, xlink_actuate)
ZAVDASH_ATTRIBUTE(xmlbind::Uri, schemeIdUri)
ZAVDASH_ATTRIBUTE(std::string, value)
ZAVDASH_ATTRIBUTE(std::uint32_t, timescale)
ZAVDASH_ATTRIBUTE(std::uint64_t, presentationTimeOffset)
ZAVDASH_CHILDREN(CEventType, Event)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CProgramInformationType, TypeBase)
ZAVDASH_ATTRIBUTE(std::string, lang)
ZAVDASH_ATTRIBUTE(xmlbind::Uri, moreInformationURL)
ZAVDASH_CHILDREN(xs::CstringType, Title)
ZAVDASH_CHILDREN(xs::CstringType, Source)
ZAVDASH_CHILDREN(xs::CstringType, Copyright)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CRangeType, TypeBase)
ZAVDASH_ATTRIBUTE(xmlbind::Duration, starttime)
ZAVDASH_ATTRIBUTE(xmlbind::Duration, duration)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CReportingType, CDescriptorType)  // a Metrics reporting scheme, with DVB's additions
ZAVDASH_ATTRIBUTE(std::int32_t, dvb_probability)
ZAVDASH_ATTRIBUTE(xmlbind::Uri, dvb_reportingUrl)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CMetricsType, TypeBase)
ZAVDASH_ATTRIBUTE(std::string, metrics)
ZAVDASH_CHILDREN(CRangeType, Range)
ZAVDASH_CHILDREN(CReportingType, Reporting)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CSubsetType, TypeBase)
ZAVDASH_ATTRIBUTE(std::string, contains)
ZAVDASH_ATTRIBUTE(std::string, id)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CContentComponentType, TypeBase)
ZAVDASH_ATTRIBUTE(std::uint32_t, id)
ZAVDASH_ATTRIBUTE(std::string, lang)
ZAVDASH_ATTRIBUTE(std::string, contentType)
ZAVDASH_ATTRIBUTE(std::string, par)
ZAVDASH_ATTRIBUTE(std::string, tag)
ZAVDASH_CHILDREN(CDescriptorType, Accessibility)
ZAVDASH_CHILDREN(CDescriptorType, Role)
ZAVDASH_CHILDREN(CDescriptorType, Rating)
ZAVDASH_CHILDREN(CDescriptorType, Viewpoint)
ZAVDASH_END_VIEW

// The presentation's structure.

// What AdaptationSet, Representation, SubRepresentation and Preselection have in common.
ZAVDASH_VIEW(CRepresentationBaseType, TypeBase)
ZAVDASH_ATTRIBUTE(std::string, profiles)
ZAVDASH_ATTRIBUTE(std::uint32_t, width)
ZAVDASH_ATTRIBUTE(std::uint32_t, height)
ZAVDASH_ATTRIBUTE(std::string, sar)
ZAVDASH_ATTRIBUTE(std::string, frameRate)
ZAVDASH_ATTRIBUTE(std::string, audioSamplingRate)
ZAVDASH_ATTRIBUTE(std::string, mimeType)
ZAVDASH_ATTRIBUTE(std::string, segmentProfiles)
ZAVDASH_ATTRIBUTE(std::string, codecs)
ZAVDASH_ATTRIBUTE(double, maximumSAPPeriod)
ZAVDASH_ATTRIBUTE(std::uint32_t, startWithSAP)
ZAVDASH_ATTRIBUTE(double, maxPlayoutRate)
ZAVDASH_ATTRIBUTE(bool, codingDependency)
ZAVDASH_ATTRIBUTE(std::string, scanType)
ZAVDASH_ATTRIBUTE(std::uint32_t, selectionPriority)
ZAVDASH_ATTRIBUTE(std::string, tag)
ZAVDASH_CHILDREN(CDescriptorType, FramePacking)
ZAVDASH_CHILDREN(CDescriptorType, AudioChannelConfiguration)
ZAVDASH_CHILDREN(CContentProtectionType, ContentProtection)
ZAVDASH_CHILDREN(CPropertyDescriptorType, EssentialProperty)
ZAVDASH_CHILDREN(CPropertyDescriptorType, SupplementalProperty)
ZAVDASH_CHILDREN(CDescriptorType, InbandEventStream)
ZAVDASH_CHILDREN(CLabelType, Label)
ZAVDASH_CHILDREN(CLabelType, GroupLabel)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CSubRepresentationType, CRepresentationBaseType)
ZAVDASH_ATTRIBUTE(std::uint32_t, level)
ZAVDASH_ATTRIBUTE(std::string, dependencyLevel)
ZAVDASH_ATTRIBUTE(std::uint32_t, bandwidth)
ZAVDASH_ATTRIBUTE(std::string, contentComponent)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CRepresentationType, CRepresentationBaseType)
ZAVDASH_ATTRIBUTE(std::string, id)
ZAVDASH_ATTRIBUTE(std::uint32_t, bandwidth)
ZAVDASH_ATTRIBUTE(std::uint32_t, qualityRanking)
ZAVDASH_ATTRIBUTE(std::string, dependencyId)
ZAVDASH_ATTRIBUTE(std::string, associationId)
ZAVDASH_ATTRIBUTE(std::string, associationType)
ZAVDASH_ATTRIBUTE(std::string, mediaStreamStructureId)
ZAVDASH_CHILDREN(CBaseURLType, BaseURL)
ZAVDASH_CHILDREN(CSubRepresentationType, SubRepresentation)
ZAVDASH_CHILDREN(CSegmentBaseType, SegmentBase)
ZAVDASH_CHILDREN(CSegmentListType, SegmentList)
ZAVDASH_CHILDREN(CSegmentTemplateType, SegmentTemplate)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CAdaptationSetType, CRepresentationBaseType)
ZAVDASH_ATTRIBUTE(xmlbind::Uri, xlink_href)
ZAVDASH_ATTRIBUTE(std::string, xlink_actuate)
ZAVDASH_ATTRIBUTE(std::uint32_t, id)
ZAVDASH_ATTRIBUTE(std::uint32_t, group)
ZAVDASH_ATTRIBUTE(std::string, lang)
ZAVDASH_ATTRIBUTE(std::string, contentType)
ZAVDASH_ATTRIBUTE(std::string, par)
ZAVDASH_ATTRIBUTE(std::uint32_t, minBandwidth)
ZAVDASH_ATTRIBUTE(std::uint32_t, maxBandwidth)
ZAVDASH_ATTRIBUTE(std::uint32_t, minWidth)
ZAVDASH_ATTRIBUTE(std::uint32_t, maxWidth)
ZAVDASH_ATTRIBUTE(std::uint32_t, minHeight)
ZAVDASH_ATTRIBUTE(std::uint32_t, maxHeight)
ZAVDASH_ATTRIBUTE(std::string, minFrameRate)
ZAVDASH_ATTRIBUTE(std::string, maxFrameRate)
ZAVDASH_ATTRIBUTE(std::string, segmentAlignment)     // true, false or a number
ZAVDASH_ATTRIBUTE(std::string, subsegmentAlignment)  // true, false or a number
ZAVDASH_ATTRIBUTE(std::uint32_t, subsegmentStartsWithSAP)
ZAVDASH_ATTRIBUTE(bool, bitstreamSwitching)
ZAVDASH_CHILDREN(CDescriptorType, Accessibility)
ZAVDASH_CHILDREN(CDescriptorType, Role)
ZAVDASH_CHILDREN(CDescriptorType, Rating)
ZAVDASH_CHILDREN(CDescriptorType, Viewpoint)
ZAVDASH_CHILDREN(CContentComponentType, ContentComponent)
ZAVDASH_CHILDREN(CBaseURLType, BaseURL)
ZAVDASH_CHILDREN(CSegmentBaseType, SegmentBase)
ZAVDASH_CHILDREN(CSegmentListType, SegmentList)
ZAVDASH_CHILDREN(CSegmentTemplateType, SegmentTemplate)
ZAVDASH_CHILDREN(CRepresentationType, Representation)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CPreselectionType, CRepresentationBaseType)
ZAVDASH_ATTRIBUTE(std::string, id)
ZAVDASH_ATTRIBUTE(std::string, preselectionComponents)
ZAVDASH_ATTRIBUTE(std::string, lang)
ZAVDASH_CHILDREN(CDescriptorType, Accessibility)
ZAVDASH_CHILDREN(CDescriptorType, Role)
ZAVDASH_CHILDREN(CDescriptorType, Rating)
ZAVDASH_CHILDREN(CDescriptorType, Viewpoint)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CPeriodType, TypeBase)
ZAVDASH_ATTRIBUTE(xmlbind::Uri, xlink_href)
ZAVDASH_ATTRIBUTE(std::string, xlink_actuate)
ZAVDASH_ATTRIBUTE(std::string, id)
ZAVDASH_ATTRIBUTE(xmlbind::Duration, start)
ZAVDASH_ATTRIBUTE(xmlbind::Duration, duration)
ZAVDASH_ATTRIBUTE(bool, bitstreamSwitching)
ZAVDASH_CHILDREN(CBaseURLType, BaseURL)
ZAVDASH_CHILDREN(CSegmentBaseType, SegmentBase)
ZAVDASH_CHILDREN(CSegmentListType, SegmentList)
ZAVDASH_CHILDREN(CSegmentTemplateType, SegmentTemplate)
ZAVDASH_CHILDREN(CDescriptorType, AssetIdentifier)
ZAVDASH_CHILDREN(CEventStreamType, EventStream)
ZAVDASH_CHILDREN(CAdaptationSetType, AdaptationSet)
ZAVDASH_CHILDREN(CSubsetType, Subset)
ZAVDASH_CHILDREN(CPropertyDescriptorType, SupplementalProperty)
ZAVDASH_CHILDREN(CPreselectionType, Preselection)
ZAVDASH_CHILDREN(dvb::CciAncillaryDataType, ciAncillaryData)
ZAVDASH_END_VIEW

ZAVDASH_VIEW(CMPDtype, TypeBase)
ZAVDASH_ATTRIBUTE(std::string, id)
ZAVDASH_ATTRIBUTE(std::string, profiles)
ZAVDASH_ATTRIBUTE(std::string, type)
ZAVDASH_ATTRIBUTE(xmlbind::DateTime, availabilityStartTime)
ZAVDASH_ATTRIBUTE(xmlbind::DateTime, publishTime)
ZAVDASH_ATTRIBUTE(xmlbind::DateTime, availabilityEndTime)
ZAVDASH_ATTRIBUTE(xmlbind::Duration, mediaPresentationDuration)
ZAVDASH_ATTRIBUTE(xmlbind::Duration, minimumUpdatePeriod)
ZAVDASH_ATTRIBUTE(xmlbind::Duration, minBufferTime)
ZAVDASH_ATTRIBUTE(xmlbind::Duration, timeShiftBufferDepth)
ZAVDASH_ATTRIBUTE(xmlbind::Duration, suggestedPresentationDelay)
ZAVDASH_ATTRIBUTE(xmlbind::Duration, maxSegmentDuration)
ZAVDASH_ATTRIBUTE(xmlbind::Duration, maxSubsegmentDuration)
ZAVDASH_CHILDREN(CProgramInformationType, ProgramInformation)
ZAVDASH_CHILDREN(CBaseURLType, BaseURL)
ZAVDASH_CHILDREN(xs::CanyURIType, Location)
ZAVDASH_CHILDREN(CPeriodType, Period)
ZAVDASH_CHILDREN(CMetricsType, Metrics)
ZAVDASH_CHILDREN(CPropertyDescriptorType, EssentialProperty)
ZAVDASH_CHILDREN(CPropertyDescriptorType, SupplementalProperty)
ZAVDASH_CHILDREN(CDescriptorType, UTCTiming)
ZAVDASH_CHILDREN(dvb::CmrsUrlType, mrsUrl)
ZAVDASH_CHILDREN(dvb::CciAncillaryDataType, ciAncillaryData)
ZAVDASH_END_VIEW

}  // namespace MPDSchema

#undef ZAVDASH_VIEW
#undef ZAVDASH_END_VIEW
#undef ZAVDASH_ATTRIBUTE
#undef ZAVDASH_CHILDREN
