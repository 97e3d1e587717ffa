// Serialising DOM nodes and writing documents back to files.
#pragma once

#include <string>
#include <xercesc/dom/DOMNode.hpp>

namespace xmlbind {

// The node as XML text in UTF-8; indented when `pretty_print` is set; with an XML declaration
// only when `declaration` is set. Raises xmlbind::CXmlException when the node cannot be written.
std::string SerializeNode(const xercesc::DOMNode* node, bool pretty_print, bool declaration);

// Replaces the file at `path` with `bytes`: they are written to a temporary file beside it that
// then takes the file's place, so that the file is never seen half written. Raises
// xmlbind::CXmlException when the file cannot be written (the old file then stays as it was).
void ReplaceFile(const std::string& path, const std::string& bytes);

}  // namespace xmlbind
