/*
 * Turns a DOM node into UTF-8 bytes in memory, and separately puts bytes on disk through a
 * temporary file that is renamed over the target. Both report failure by raising CXmlException.
 */
#include "mpd_binding/xml_writer.h"

#include <cstdio>
#include <memory>
#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "mpd_binding/errors.h"
#include "runtime/file_handle.h"

namespace xmlbind {
namespace {

// Releases a library object made by a create call.
struct LibraryReleaser {
  template <typename T>
  void operator()(T* object) const {
    // Library objects are given back through release(), not delete; as a deleter this also runs
    // when SerializeNode raises.
    object->release();
  }
};
template <typename T>
using LibraryObject = std::unique_ptr<T, LibraryReleaser>;

// Added to the whole path, so "a/b.mpd" is first written as "a/b.mpd.saving" in the same directory
// and the rename stays within it.
constexpr char kTemporarySuffix[] = ".saving";

}  // namespace

std::string SerializeNode(const xercesc::DOMNode* node, bool pretty_print, bool declaration) {
  if (node == nullptr) return {};
  static constexpr XMLCh kFeatures[] = u"LS";
  xercesc::DOMImplementation* implementation =
      xercesc::DOMImplementationRegistry::getDOMImplementation(kFeatures);
  const LibraryObject<xercesc::DOMLSSerializer> serializer(implementation->createLSSerializer());
  xercesc::DOMConfiguration* config = serializer->getDomConfig();
  config->setParameter(xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, pretty_print);
  config->setParameter(xercesc::XMLUni::fgDOMXMLDeclaration, declaration);
  // Declared before the output that points at it, so it is destroyed after that output.
  xercesc::MemBufFormatTarget target;
  const LibraryObject<xercesc::DOMLSOutput> output(implementation->createLSOutput());
  output->setEncoding(u"UTF-8");
  output->setByteStream(&target);
  if (!serializer->write(node, output.get())) throw CXmlException("the node cannot be serialised");
  return std::string(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
}

void ReplaceFile(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + kTemporarySuffix;
  {
    const zavdash::FileHandle file(std::fopen(temporary.c_str(), "wb"));
    if (!file) throw CXmlException(temporary + ": the file cannot be created");
    // The flush pushes buffered bytes out here, so that a full disk shows up before the old file
    // is replaced.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                         std::fflush(file.get()) == 0;
    if (!written) {
      std::remove(temporary.c_str());
      throw CXmlException(temporary + ": the file cannot be written");
    }
  }
  // The handle's scope has ended by now, so the rename acts on a finished file. When it fails, the
  // temporary file is removed and the target is left alone.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw CXmlException(path + ": the file cannot be replaced");
  }
}

}  // namespace xmlbind
