// The part that the AdaptationSet, Representation and Preselection objects share: the MIME type
// code of the element's own @mimeType and the element it was read from.
#pragma once

#include <xercesc/dom/DOMNode.hpp>

#include "mpd_parser/dash_enum.h"

namespace MPDSchema {

class CRepresentationBaseType;

class CRepresentationBaseType_ex {
 public:
  CRepresentationBaseType_ex() = default;
  // Stores the element; the MIME type code stays 0.
  explicit CRepresentationBaseType_ex(const CRepresentationBaseType* view);

  // Stores the element and reads @mimeType. A null view is logged and leaves the defaults.
  void representationbase_init(const CRepresentationBaseType* view);

  // A fresh view of the stored element (a null view when none is stored). The element belongs to
  // the loaded document, which the parser keeps beside the tree, so the view stays valid for as
  // long as the tree may be read.
  CRepresentationBaseType representationbase_view() const;

  dash_enum::dash_mime_type mime_type = dash_enum::MIME_TYPE_UNDETERMINED;
  // The element this object was read from, kept as its node rather than as the caller's view
  // object: the caller's view lives only for the initialisation, while the builder reads the
  // element long after it.
  xercesc::DOMNode* representationbase_node = nullptr;
};

}  // namespace MPDSchema
