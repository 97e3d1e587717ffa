#include "mpd_parser/representation_base.h"

#include "mpd_binding/mpd_elements.h"
#include "mpd_parser/dash_handle.h"
#include "runtime/log.h"

namespace MPDSchema {

CRepresentationBaseType_ex::CRepresentationBaseType_ex(const CRepresentationBaseType* view)
    : representationbase_node(view == nullptr ? nullptr : view->GetNode()) {}

void CRepresentationBaseType_ex::representationbase_init(const CRepresentationBaseType* view) {
  representationbase_node = view == nullptr ? nullptr : view->GetNode();
  if (view == nullptr) {
    MPD_LOG_ERROR("init Error, no pointer set\n");
    return;
  }
  if (view->mimeType().exists()) {
    mime_type = dash_static::dash_handle::get_mime_type(view->mimeType().value());
  }
  MPD_LOG_INFO("mime_type = %d\n", static_cast<int>(mime_type));
}

CRepresentationBaseType CRepresentationBaseType_ex::representationbase_view() const {
  return CRepresentationBaseType(representationbase_node);
}

}  // namespace MPDSchema
