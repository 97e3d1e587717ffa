// Tree edits, and copies from a document read without namespaces that must
// survive saving and loading again.
#include <gtest/gtest.h>

#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "mpd_binding/binding_fixture.h"
#include "mpd_binding/errors.h"
#include "mpd_binding/mpd_document.h"
#include "mpd_binding/tree_operations.h"
#include "mpd_binding/xml_text.h"

namespace zavdash::test {
namespace {

using namespace MPDSchema;

// A remote Period as the xlink merge reads it: wrapped, and parsed without
// namespaces. It relies on the MPD for the xlink prefix and declares one prefix
// of its own.
constexpr char kRemoteWithoutNamespaces[] =
    "<head><Period id=\"r1\" start=\"PT0S\"><AdaptationSet "
    "xlink:href=\"as.xml\" "
    "xlink:actuate=\"onRequest\"><Representation id=\"x\" "
    "bandwidth=\"1\"/></AdaptationSet>"
    "<ext:Info xmlns:ext=\"urn:example:ext\" ext:level=\"2\"/><zz:Orphan/>"
    "<BaseURL dvb:priority=\"3\">b/</BaseURL></Period></head>";
// The same read with namespaces, its prefixes declared only above the copied
// element.
constexpr char kRemoteWithNamespaces[] =
    "<head xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:dvb=\"urn:dvb:dash:dash-extensions:2014-1\" "
    "xmlns:ext=\"urn:example:ext\">"
    "<Period id=\"r1\" start=\"PT0S\"><AdaptationSet xlink:href=\"as.xml\" "
    "xlink:actuate=\"onRequest\"><Representation id=\"x\" "
    "bandwidth=\"1\"/></AdaptationSet>"
    "<ext:Info ext:level=\"2\"/><BaseURL "
    "dvb:priority=\"3\">b/</BaseURL></Period></head>";

// Adds an empty Period to the MPD, then fills it from the remote one: CopyAll brings over the
// attributes and children of the node it is given, which is how the result gets the id "r1". The
// returned wrapper refers to a node of `document`, so the document must outlive it.
CPeriodType splice_remote(CMPDSchema& document, const char* remote_text,
                          xmlbind::Namespaces namespaces) {
  xmlbind::DocumentHandle remote =
      XercesTreeOperations::LoadDocument(write_scratch_file("remote.xml", remote_text), namespaces);
  const CMPDtype mpd = document.MPD().first();
  CPeriodType added(XercesTreeOperations::AddElement(mpd.GetNode(), element::Period));
  // No whitespace follows the head tag in the remote texts, so its first child is the Period
  // itself and not a text node.
  const xercesc::DOMNode* head = remote.get()->getDocumentElement();
  XercesTreeOperations::CopyAll(head->getFirstChild(), added.GetNode());
  return added;
}

// Runs on the fresh copy and again after reloading, which tells a bad copy from a bad save. A
// failed ASSERT_EQ leaves just this function, before index 0 is used; the caller carries on.
void expect_remote_period_readable(const CPeriodType& period) {
  EXPECT_EQ(period.id().value(), "r1");
  ASSERT_EQ(period.AdaptationSet().count(), 1u);
  const CAdaptationSetType set = period.AdaptationSet()[0];
  EXPECT_EQ(set.xlink_href().value(), "as.xml");
  EXPECT_EQ(set.xlink_actuate().value(), "onRequest");
  EXPECT_EQ(set.Representation()[0].id().value(), "x");
  EXPECT_EQ(period.BaseURL()[0].dvb_priority().value(), 3u);
  EXPECT_EQ(period.BaseURL()[0].text(), "b/");
}

TEST(Editing, CopiedNodesSurviveSavingAndLoading) {
  const std::string with_default = std::string(kMpdOpen) + "<Period id=\"p0\"/></MPD>";
  // The MPD's own elements carry a prefix and nothing declares a default
  // namespace or xlink.
  const std::string prefixed =
      "<m:MPD xmlns:m=\"urn:mpeg:dash:schema:mpd:2011\"><m:Period "
      "id=\"p0\"/></m:MPD>";
  // The cases differ in where a prefix finds its namespace. In the first the MPD declares xlink
  // and dvb itself; in the second neither document declares them; in the third the parsed nodes
  // know their namespaces, but the declarations stay behind on the head element, which is not
  // copied.
  const struct {
    const char* name;
    const std::string& mpd;
    const char* remote;
    xmlbind::Namespaces namespaces;
  } cases[] = {
      {"without namespaces into a default namespace", with_default, kRemoteWithoutNamespaces,
       xmlbind::Namespaces::kOff},
      {"without namespaces into a prefixed MPD", prefixed, kRemoteWithoutNamespaces,
       xmlbind::Namespaces::kOff},
      {"with namespaces into a prefixed MPD", prefixed, kRemoteWithNamespaces,
       xmlbind::Namespaces::kOn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMPDSchema document = load_text(c.mpd, "edit.mpd");
    expect_remote_period_readable(splice_remote(document, c.remote, c.namespaces));
    const std::string saved = scratch_root() + "/saved.mpd";
    document.SaveToFile(saved, false);

    // Loading parses the saved text anew, so a prefix saved without its declaration shows here
    // even if the tree in memory looked right. zz:Orphan, whose prefix is declared nowhere, must
    // not keep the file from loading; what becomes of it is not checked.
    const CMPDSchema reloaded = CMPDSchema::LoadFromFile(saved);
    const CMPDtype mpd = reloaded.MPD().first();
    ASSERT_EQ(mpd.Period().count(), 2u);
    expect_remote_period_readable(mpd.Period()[1]);
    // The first child is the AdaptationSet and the next ext:Info, the order of the remote text.
    // The cast holds only while no whitespace text node lies between them.
    const auto* info = static_cast<const xercesc::DOMElement*>(
        mpd.Period()[1].GetNode()->getFirstChild()->getNextSibling());
    EXPECT_EQ(xmlbind::ToUtf8(info->getNamespaceURI()), "urn:example:ext");
    EXPECT_EQ(xmlbind::ToUtf8(info->getAttributeNS(u"urn:example:ext", u"level")), "2");
  }
}

TEST(Editing, AttributesAreWrittenAndRemoved) {
  CMPDSchema document =
      load_text("<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\"><Period/></MPD>", "attrs.mpd");
  const CPeriodType period = document.MPD().first().Period()[0];
  XercesTreeOperations::SetValue(period.GetNode(), attribute::id, "caf\xC3\xA9");
  XercesTreeOperations::SetValue(period.GetNode(), attribute::xlink_href, std::string("x.xml"));
  XercesTreeOperations::SetValue(period.GetNode(), attribute::timescale, std::uint32_t{90000});
  // The largest 64-bit value, 18446744073709551615, must come back exact, which it would not after
  // a trip through a double.
  XercesTreeOperations::SetValue(period.GetNode(), attribute::presentationTimeOffset, UINT64_MAX);
  XercesTreeOperations::SetValue(period.GetNode(), attribute::bitstreamSwitching, true);
  XercesTreeOperations::SetValue(period.GetNode(), attribute::id,
                                 "p9");  // replaces
  XercesTreeOperations::RemoveAttribute(period.GetNode(), attribute::timescale);
  const std::string saved = scratch_root() + "/attrs.mpd";
  document.SaveToFile(saved, true);

  const CMPDSchema reloaded = CMPDSchema::LoadFromFile(saved);
  const CPeriodType again = reloaded.MPD().first().Period()[0];
  EXPECT_EQ(again.id().value(), "p9");
  EXPECT_EQ(again.xlink_href().value(), "x.xml");
  EXPECT_TRUE(again.bitstreamSwitching().value());
  // CSegmentBaseType is laid over the Period node to borrow its accessors for attributes set
  // above. The timescale of 90000 was removed before saving, so it must be absent, not zero.
  EXPECT_FALSE(CSegmentBaseType(again.GetNode()).timescale().exists());
  EXPECT_EQ(CSegmentBaseType(again.GetNode()).presentationTimeOffset().value(), UINT64_MAX);
  EXPECT_THROW(XercesTreeOperations::SetValue(nullptr, attribute::id, "x"),
               xmlbind::InvalidOperationException);
}

TEST(Editing, ElementsAreAddedAfterTheLastOfTheirKindAndRemovedByPosition) {
  CMPDSchema document = load_text(
      std::string(kMpdOpen) + "<Period id=\"a\"/><Period id=\"b\"/><UTCTiming value=\"u\"/></MPD>",
      "order.mpd");
  const CMPDtype mpd = document.MPD().first();
  const CPeriodType added = mpd.Period().append();
  XercesTreeOperations::SetValue(added.GetNode(), attribute::id, "c");
  // The new Period goes after b and before UTCTiming, not at the end of the MPD: a, b, c,
  // UTCTiming.
  EXPECT_EQ(added.GetNode()->getNextSibling(), mpd.UTCTiming()[0].GetNode());
  EXPECT_TRUE(XercesTreeOperations::RemoveElement(mpd.GetNode(), element::Period, 0));
  // Positions count the Periods left at the time of the call: with a gone, b is 0 and c is 1, so 2
  // is one past the end and nothing is removed.
  EXPECT_FALSE(XercesTreeOperations::RemoveElement(mpd.GetNode(), element::Period, 2));
  std::string ids;
  for (const CPeriodType period : mpd.Period()) ids += period.id().value();
  EXPECT_EQ(ids, "bc");
}

TEST(Editing, ElementsSerialiseAsText) {
  const CMPDSchema document =
      load_text(std::string(kMpdOpen) +
                    "<Period><EventStream><Event id=\"1\">a<b x=\"1\">c</b></Event>"
                    "</EventStream></Period></MPD>",
                "event.mpd");
  const CEventType event = document.MPD().first().Period()[0].EventStream()[0].Event()[0];
  // Text is gathered from nested elements too, in document order: "a" from the Event and "c" from
  // its child b give "ac".
  EXPECT_EQ(XercesTreeOperations::GetTextValue(event.GetNode()), "ac");
  const std::string xml = XercesTreeOperations::SaveXml(event.GetNode()->getLastChild(), false);
  // The start tag is matched without its closing bracket because the attribute x stands between
  // the name and the bracket.
  EXPECT_NE(xml.find("<b"), std::string::npos);
  EXPECT_NE(xml.find(">c</b>"), std::string::npos);
  EXPECT_EQ(xml.find("<?xml"), std::string::npos);
}

}  // namespace
}  // namespace zavdash::test
