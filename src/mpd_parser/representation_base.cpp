/*
 * Keeps a view of the element and turns its @mimeType into a code; without that attribute the code
 * stays as it was.
 */
#include "mpd_parser/representation_base.h"

#include "mpd_parser/dash_handle.h"
#include "runtime/log.h"

namespace MPDSchema {

CRepresentationBaseType_ex::CRepresentationBaseType_ex(const CRepresentationBaseType* view)
    : representationbase_ptr(zavdash::view_of_element(view)) {}

void CRepresentationBaseType_ex::representationbase_init(const CRepresentationBaseType* view) {
  // Storing comes before the null check, so a null view also replaces an element stored earlier.
  representationbase_ptr = zavdash::view_of_element(view);
  if (view == nullptr) {
    MPD_LOG_ERROR("init Error, no pointer set\n");
    return;
  }
  if (view->mimeType().exists()) {
    mime_type = dash_static::dash_handle::get_mime_type(view->mimeType().value());
  }
  MPD_LOG_INFO("mime_type = %d\n", static_cast<int>(mime_type));
}

}  // namespace MPDSchema
