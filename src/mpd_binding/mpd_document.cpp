/*
 * Ties the root view to the DOM document that it owns: the base's node pointer and the document
 * handle are set, moved and cleared together, so that neither a moved-from nor a destroyed object
 * keeps a node of a document it no longer holds.
 */
#include "mpd_binding/mpd_document.h"

#include <utility>

#include "mpd_binding/errors.h"
#include "mpd_binding/tree_operations.h"
#include "mpd_binding/xml_writer.h"

namespace MPDSchema {

// The base is initialized before document_, so get() still sees the document that the move then
// takes.
CMPDSchema::CMPDSchema(xmlbind::DocumentHandle document)
    : TypeBase(document.get()), document_(std::move(document)) {}

CMPDSchema::CMPDSchema(CMPDSchema&& other) noexcept
    : TypeBase(other.m_node), document_(std::move(other.document_)) {
  other.m_node = nullptr;
  other.ForgetWalks();
}

CMPDSchema& CMPDSchema::operator=(CMPDSchema&& other) noexcept {
  if (this != &other) {
    TypeBase::operator=(TypeBase(other.m_node));
    document_ = std::move(other.document_);
    other.m_node = nullptr;
    other.ForgetWalks();
  }
  return *this;
}

CMPDSchema CMPDSchema::LoadFromFile(const std::string& path) {
  return CMPDSchema(XercesTreeOperations::LoadDocument(path));
}

void CMPDSchema::SaveToFile(const std::string& path, bool pretty_print) const {
  if (!document_) throw xmlbind::InvalidOperationException("No document to save.");
  xmlbind::ReplaceFile(path, xmlbind::SerializeNode(document_.get(), pretty_print, true));
}

void CMPDSchema::DestroyDocument() {
  m_node = nullptr;
  ForgetWalks();
  document_.reset();
}

}  // namespace MPDSchema
