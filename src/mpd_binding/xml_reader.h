// Loading an XML file into a DOM document. Loading reads a local file only (a path, never a URL),
// refuses a document type declaration (so no DTD and no entity is ever read or expanded; the
// parser is also set to read none and to limit expansion), limits element nesting and the number
// of elements, and fails on every parse error; nothing of the document survives a failed load.
#pragma once

#include <cstddef>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>

namespace xmlbind {

// Largest file that a load reads. MPDs of a day-long presentation are well below 10 MB.
inline constexpr std::size_t kMaxDocumentBytes = 64u * 1024u * 1024u;
// Most elements that a load accepts, counted as they are read, so that the DOM of a load has a
// bound that does not depend on how densely the file is written. A day of two-second segments in
// eight Representations that each have their own SegmentTimeline or SegmentList is about 350,000
// elements. On x86-64 a short element with one attribute costs about 700 bytes of DOM.
inline constexpr std::size_t kMaxDocumentElements = 1'000'000;
// Deepest element nesting that a load accepts; an MPD nests about ten levels, event payloads a
// few more.
inline constexpr std::size_t kMaxElementDepth = 256;
// Most entity expansions that a load allows.
inline constexpr unsigned kMaxEntityExpansions = 100;

enum class Namespaces { kOn, kOff };

// The limits of one load; the defaults are the constants above.
struct LoadLimits {
  std::size_t elements = kMaxDocumentElements;
};

// A loaded DOM document and its hold on the XML platform; move-only. Releasing the handle releases
// the document, then the platform.
class DocumentHandle {
 public:
  DocumentHandle() = default;
  // Takes over `document`; the caller has started the platform once on its behalf.
  explicit DocumentHandle(xercesc::DOMDocument* document) : document_(document) {}
  DocumentHandle(DocumentHandle&& other) noexcept;
  DocumentHandle& operator=(DocumentHandle&& other) noexcept;
  DocumentHandle(const DocumentHandle&) = delete;
  DocumentHandle& operator=(const DocumentHandle&) = delete;
  ~DocumentHandle() { reset(); }

  xercesc::DOMDocument* get() const { return document_; }
  explicit operator bool() const { return document_ != nullptr; }
  void reset();

 private:
  xercesc::DOMDocument* document_ = nullptr;
};

// Loads the file at `path` (as bytes; no character set is applied to the path). Raises
// xmlbind::CXmlException with the file, line, column and message of the first error.
DocumentHandle LoadXmlFile(const std::string& path, Namespaces namespaces = Namespaces::kOn,
                           const LoadLimits& limits = {});

}  // namespace xmlbind
