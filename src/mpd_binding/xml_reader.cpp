#include "mpd_binding/xml_reader.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>

#include "mpd_binding/errors.h"
#include "mpd_binding/xml_platform.h"
#include "mpd_binding/xml_text.h"
#include "runtime/file_handle.h"

namespace xmlbind {
namespace {

using File = zavdash::FileHandle;

std::string read_local_file(const std::string& path) {
  const File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw CXmlException(path + ": the file cannot be opened");
  std::string bytes;
  char buffer[64 * 1024];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    bytes.append(buffer, got);
    if (bytes.size() > kMaxDocumentBytes) throw CXmlException(path + ": the file is too large");
  }
  if (std::ferror(file.get()) != 0) throw CXmlException(path + ": the file cannot be read");
  return bytes;
}

// The path as a system id for the library's messages; bytes beyond ASCII become '?'.
XmlString system_id(const std::string& path) {
  XmlString id;
  for (const char c : path) id.push_back(static_cast<unsigned char>(c) < 0x80 ? XMLCh(c) : u'?');
  return id;
}

std::string describe(const xercesc::SAXParseException& error) {
  return ToUtf8(error.getSystemId()) + ":" + std::to_string(error.getLineNumber()) + ":" +
         std::to_string(error.getColumnNumber()) + ": " + ToUtf8(error.getMessage());
}

// Every error and fatal error ends the load; warnings are ignored.
class FailingErrorHandler : public xercesc::ErrorHandler {
 public:
  void warning(const xercesc::SAXParseException&) override {}
  void error(const xercesc::SAXParseException& e) override { throw CXmlException(describe(e)); }
  void fatalError(const xercesc::SAXParseException& e) override {
    throw CXmlException(describe(e));
  }
  void resetErrors() override {}
};

// The DOM parser with two refusals of its own. A document type declaration ends the load: an MPD
// has none, and without one no entity can be declared, so nothing can be pulled in or blown up.
// Elements are counted as the scanner reports them, so that a document deeper or larger than the
// limits ends the load before anything walks it, and before its DOM grows past them.
class GuardedParser : public xercesc::XercesDOMParser {
 public:
  explicit GuardedParser(const LoadLimits& limits) : limits_(limits) {}

  void doctypeDecl(const xercesc::DTDElementDecl&, const XMLCh* const, const XMLCh* const,
                   const bool, const bool) override {
    throw CXmlException("the document declares a document type, which an MPD may not");
  }
  void startElement(const xercesc::XMLElementDecl& declaration, const unsigned int uri_id,
                    const XMLCh* const prefix,
                    const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                    const XMLSize_t attribute_count, const bool is_empty,
                    const bool is_root) override {
    if (depth_ + 1 > kMaxElementDepth) {
      throw CXmlException("the document nests elements deeper than " +
                          std::to_string(kMaxElementDepth) + " levels");
    }
    if (++elements_ > limits_.elements) {
      throw CXmlException("the document has more than " + std::to_string(limits_.elements) +
                          " elements");
    }
    if (!is_empty) ++depth_;
    XercesDOMParser::startElement(declaration, uri_id, prefix, attributes, attribute_count,
                                  is_empty, is_root);
  }
  void endElement(const xercesc::XMLElementDecl& declaration, const unsigned int uri_id,
                  const bool is_root, const XMLCh* const prefix) override {
    if (depth_ > 0) --depth_;
    XercesDOMParser::endElement(declaration, uri_id, is_root, prefix);
  }

 private:
  const LoadLimits limits_;
  std::size_t depth_ = 0;
  std::size_t elements_ = 0;
};

void configure(GuardedParser& parser, Namespaces namespaces, xercesc::SecurityManager& security,
               xercesc::ErrorHandler& errors) {
  parser.setDoNamespaces(namespaces == Namespaces::kOn);
  parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
  parser.setDoSchema(false);
  parser.setLoadSchema(false);
  parser.setLoadExternalDTD(false);
  parser.setDisableDefaultEntityResolution(true);
  parser.setCreateEntityReferenceNodes(false);
  security.setEntityExpansionLimit(kMaxEntityExpansions);
  parser.setSecurityManager(&security);
  parser.setErrorHandler(&errors);
}

// Parses `bytes`; the parser and everything it made are gone when this returns or raises.
xercesc::DOMDocument* parse(const std::string& path, const std::string& bytes,
                            Namespaces namespaces, const LoadLimits& limits) {
  xercesc::SecurityManager security;
  FailingErrorHandler errors;
  GuardedParser parser(limits);
  configure(parser, namespaces, security, errors);
  const XmlString id = system_id(path);
  xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                                    id.c_str(), false);
  parser.parse(source);
  xercesc::DOMDocument* document = parser.adoptDocument();
  if (document == nullptr) throw CXmlException(path + ": no document was read");
  return document;
}

// The library's own exceptions live in memory that its stop releases, so none may outlive the
// platform hold of the load: each is turned into ours while the hold is still taken.
xercesc::DOMDocument* parse_raising_ours(const std::string& path, const std::string& bytes,
                                         Namespaces namespaces, const LoadLimits& limits) {
  try {
    return parse(path, bytes, namespaces, limits);
  } catch (const xercesc::XMLException& error) {
    throw CXmlException(path + ": " + ToUtf8(error.getMessage()));
  } catch (const xercesc::DOMException& error) {
    throw CXmlException(path + ": " + ToUtf8(error.getMessage()));
  } catch (const xercesc::OutOfMemoryException&) {
    throw CXmlException(path + ": out of memory");
  }
}

}  // namespace

DocumentHandle::DocumentHandle(DocumentHandle&& other) noexcept
    : document_(std::exchange(other.document_, nullptr)) {}

DocumentHandle& DocumentHandle::operator=(DocumentHandle&& other) noexcept {
  if (this != &other) {
    reset();
    document_ = std::exchange(other.document_, nullptr);
  }
  return *this;
}

void DocumentHandle::reset() {
  if (document_ == nullptr) return;
  std::exchange(document_, nullptr)->release();
  PlatformTerminate();
}

DocumentHandle LoadXmlFile(const std::string& path, Namespaces namespaces,
                           const LoadLimits& limits) {
  const std::string bytes = read_local_file(path);
  PlatformInitialize();
  try {
    return DocumentHandle(parse_raising_ours(path, bytes, namespaces, limits));
  } catch (...) {
    PlatformTerminate();
    throw;
  }
}

}  // namespace xmlbind
