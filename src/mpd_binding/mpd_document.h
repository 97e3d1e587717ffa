// An MPD document: the loaded DOM document with its MPD element as child 0 of the root member
// `MPD`. It owns the DOM document (and through it a hold on the XML platform) until
// DestroyDocument or its own end; every view made from it is valid only until then.
#pragma once

#include <string>
#include <xercesc/dom/DOMDocument.hpp>

#include "mpd_binding/member_element.h"
#include "mpd_binding/mpd_elements.h"
#include "mpd_binding/mpd_members.h"
#include "mpd_binding/type_base.h"
#include "mpd_binding/xml_reader.h"

namespace MPDSchema {

class CMPDSchema : public TypeBase {
 public:
  CMPDSchema() = default;
  explicit CMPDSchema(xmlbind::DocumentHandle document);
  CMPDSchema(CMPDSchema&& other) noexcept;
  CMPDSchema& operator=(CMPDSchema&& other) noexcept;
  ~CMPDSchema() = default;

  // Loads a local MPD file (xml_reader.h); raises xmlbind::CXmlException when it cannot be read
  // or parsed. A document without an MPD element loads; MPD().exists() tells.
  static CMPDSchema LoadFromFile(const std::string& path);

  // Writes the whole document to `path`, replacing the file, in a form that loads again;
  // indented when `pretty_print` is set. Raises xmlbind::CXmlException.
  void SaveToFile(const std::string& path, bool pretty_print) const;

  // Releases the DOM document now; the object is then empty.
  void DestroyDocument();

  xercesc::DOMDocument* GetDocument() const { return document_.get(); }

  // The MPD element (the root member): MPD().first(), or GetElementNth(element::MPD, 0).
  MemberElement<CMPDtype, element::MPD> MPD() const& {
    return MemberElement<CMPDtype, element::MPD>(*this);
  }
  void MPD() const&& = delete;  // the document must outlive its MPD member

 private:
  xmlbind::DocumentHandle document_;
};

}  // namespace MPDSchema
