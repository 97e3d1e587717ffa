// The part that the AdaptationSet, Representation and Preselection objects share: the MIME type
// code of the element's own @mimeType and the element it was read from.
#pragma once

#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/dash_enum.h"

namespace zavdash {

// A view of the element that `view` shows, or a null view; it takes none of the other view's
// walk state. For the document-model objects that keep the element they were read from.
template <typename View>
View view_of_element(const View* view) {
  return View(view == nullptr ? nullptr : view->GetNode());
}

}  // namespace zavdash

namespace MPDSchema {

class CRepresentationBaseType_ex {
 public:
  CRepresentationBaseType_ex() = default;
  // Stores the element; the MIME type code stays 0.
  explicit CRepresentationBaseType_ex(const CRepresentationBaseType* view);

  // Stores the element and reads @mimeType. A null view is logged and leaves the defaults.
  void representationbase_init(const CRepresentationBaseType* view);

  dash_enum::dash_mime_type mime_type = dash_enum::MIME_TYPE_UNDETERMINED;
  // A view of the element this object was read from, held by value: the caller's view lives only
  // for the initialisation, while the builder reads the element long after it. The element
  // belongs to the loaded document, which the parser keeps beside the tree, so the view stays
  // valid for as long as the tree may be read. A null view when none was given.
  CRepresentationBaseType representationbase_ptr;
};

}  // namespace MPDSchema
