#include "mpd_builder/xlink_merge.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "mpd_binding/mpd_document.h"
#include "mpd_binding/tree_operations.h"
#include "mpd_binding/type_base.h"
#include "mpd_binding/xml_reader.h"
#include "mpd_builder/xlink_listing.h"
#include "runtime/file_handle.h"
#include "runtime/log.h"

namespace {

using zavdash::xlink::VisitOutcome;
using zavdash::xlink::XlinkElement;

constexpr uint32_t kMerged = 0;
constexpr uint32_t kMergeFailed = 1;
constexpr uint32_t kFileFailed = 3;
constexpr uint32_t kInvalidParam = 4;

constexpr char kWrapOpen[] = "<head>";
constexpr char kWrapClose[] = "</head>";
constexpr char kWrappedSuffix[] = ".tmp";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kDeclarationOpen[] = "<?xml";
constexpr char kDeclarationClose[] = "?>";

using File = zavdash::FileHandle;

// The whole file, at most the loader's byte bound plus one, so that an oversized one fails to load.
bool read_file(const char* path, std::string* bytes) {
  const File file(std::fopen(path, "rb"));
  if (!file) return false;
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof(block), file.get())) > 0) {
    bytes->append(block, got);
    if (bytes->size() > xmlbind::kMaxDocumentBytes) break;
  }
  return std::ferror(file.get()) == 0;
}

// Where the content starts after a byte-order mark and an XML declaration, which may not follow
// the wrapper's opening tag.
std::size_t content_start(const std::string& bytes) {
  std::size_t start = bytes.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
  if (bytes.compare(start, 5, kDeclarationOpen) == 0 && bytes.size() > start + 5 &&
      (bytes[start + 5] == ' ' || bytes[start + 5] == '\t' || bytes[start + 5] == '\r' ||
       bytes[start + 5] == '\n' || bytes[start + 5] == '?')) {
    const std::size_t close = bytes.find(kDeclarationClose, start);
    if (close != std::string::npos) start = close + 2;
  }
  return start;
}

// The wrapped remote document (its document element is the wrapper), read without namespaces by the
// safe loader; an empty handle when the document cannot be wrapped or does not load.
xmlbind::DocumentHandle load_remote(const char* local_path) {
  const std::string wrapped = std::string(local_path) + kWrappedSuffix;
  if (wrapped.size() >= zavdash::kXlinkLocalPathSize ||
      mpeg_dash_add_head_for_xml(local_path, wrapped.c_str()) != kMerged) {
    MPD_LOG_ERROR("xlink document %s cannot be wrapped\n", local_path);
    return {};
  }
  try {
    return XercesTreeOperations::LoadDocument(wrapped, xmlbind::Namespaces::kOff);
  } catch (const std::exception& error) {
    MPD_LOG_ERROR("xlink document %s does not load: %s\n", local_path, error.what());
  } catch (...) {
    MPD_LOG_ERROR("xlink document %s does not load\n", local_path);
  }
  return {};
}

// Replaces the element by one element of its name per child element of `head`, in order, and
// gives their number. Text and comments between the remote elements are not taken.
std::size_t splice(const XlinkElement& found, const xercesc::DOMElement* head) {
  xercesc::DOMElement* element = found.element;
  xercesc::DOMNode* parent = element->getParentNode();
  xercesc::DOMDocument* document = element->getOwnerDocument();
  std::size_t added = 0;
  for (const xercesc::DOMNode* child = head->getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) continue;
    xercesc::DOMElement* copy =
        document->createElementNS(element->getNamespaceURI(), element->getTagName());
    parent->insertBefore(copy, element);
    XercesTreeOperations::CopyAll(child, copy);
    ++added;
  }
  parent->removeChild(element);
  xmlbind::NoteTreeEdit();
  return added;
}

// The MPD document being merged and the file it is saved to after every change.
class MergedFile {
 public:
  explicit MergedFile(const char* path) : path_(path) {}

  // False, with the error line of `function`, when the file does not load or has no MPD element.
  bool load(const char* function) {
    try {
      document_ = MPDSchema::CMPDSchema::LoadFromFile(path_);
    } catch (...) {
      DASH_LOG_ERROR_AS(function, "we catch LoadFromFile\n");
      return false;
    }
    if (!document_.MPD().exists()) {
      MPD_LOG_ERROR_AS(function, "NO mpd data in struct.\n");
      return false;
    }
    return true;
  }
  MPDSchema::CMPDtype mpd() const { return document_.MPD().first(); }

  // Replaces the element by the downloaded document; a document that does not load drops the
  // element's xlink instead. Gives what now stands in the element's place.
  VisitOutcome resolve(const XlinkElement& found, const char* local_path) {
    const xmlbind::DocumentHandle remote = load_remote(local_path);
    if (!remote) return drop_xlink(found);
    const std::size_t added = splice(found, remote.get()->getDocumentElement());
    save();
    return {added, false};
  }

  // Keeps the element's content without its xlink:href, so that no later listing lists it.
  VisitOutcome drop_xlink(const XlinkElement& found) {
    XercesTreeOperations::RemoveAttribute(found.element, MPDSchema::attribute::xlink_href);
    save();
    return {};
  }

 private:
  void save() const { document_.SaveToFile(path_, false); }

  std::string path_;
  MPDSchema::CMPDSchema document_;
};

// Walks the file's xlinks with `visit`; what the binding raises on the way fails the merge.
uint32_t merge_walk(const MergedFile& file, const zavdash::xlink::XlinkVisitor& visit) {
  try {
    zavdash::xlink::walk_xlinks(file.mpd(), true, visit);
  } catch (const std::exception& error) {
    MPD_LOG_ERROR("xlink merge failed: %s\n", error.what());
    return kMergeFailed;
  } catch (...) {
    MPD_LOG_ERROR("xlink merge failed\n");
    return kMergeFailed;
  }
  return kMerged;
}

std::string entry_href(const IZAV_DASH_XLINK_ENTRY_T& entry) {
  return std::string(entry.href, strnlen(entry.href, sizeof(entry.href)));
}

std::string entry_path(const IZAV_DASH_XLINK_ENTRY_T& entry) {
  return std::string(entry.local_path, strnlen(entry.local_path, sizeof(entry.local_path)));
}

}  // namespace

uint32_t mpeg_dash_add_head_for_xml(const char* src_path, const char* dst_path) {
  std::string bytes;
  if (!read_file(src_path, &bytes)) {
    MPD_LOG_ERROR("fopen failed\n");
    return kFileFailed;
  }
  const File wrapped(std::fopen(dst_path, "wb"));
  if (!wrapped) {
    MPD_LOG_ERROR("fopen failed\n");
    return kFileFailed;
  }
  const std::size_t start = content_start(bytes);
  const bool written = std::fputs(kWrapOpen, wrapped.get()) >= 0 &&
                       std::fwrite(bytes.data() + start, 1, bytes.size() - start, wrapped.get()) ==
                           bytes.size() - start &&
                       std::fputs(kWrapClose, wrapped.get()) >= 0 &&
                       std::fflush(wrapped.get()) == 0;
  if (!written) {
    MPD_LOG_ERROR("write of %s failed\n", dst_path);
    return kFileFailed;
  }
  return kMerged;
}

uint32_t mpeg_dash_merge_onload_xlink(const char* mpd_path, const IZAV_DASH_XLINK_ENTRY_T* entries,
                                      uint32_t count) {
  MergedFile file(mpd_path);
  if (!file.load(__func__)) return kMergeFailed;
  uint32_t next = 0;
  const auto merge_one = [&](const XlinkElement& found) -> VisitOutcome {
    if (!found.on_load()) return {};
    if (found.href.size() >= sizeof(entries[0].href)) return file.drop_xlink(found);
    if (next == count) return {1, true};
    const IZAV_DASH_XLINK_ENTRY_T& entry = entries[next++];
    if (entry_href(entry) != found.href) {
      MPD_LOG_ERROR_AS("mpeg_dash_merge_onload_xlink",
                       "xlink entry %u names %s, not the MPD's %s\n", next - 1, entry.href,
                       found.href.c_str());
      return {1, true};
    }
    if (entry.fetched != 1) return file.drop_xlink(found);
    return file.resolve(found, entry_path(entry).c_str());
  };
  return merge_walk(file, merge_one);
}

uint32_t mpeg_dash_merge_onrequest_xlink(const char* mpd_path,
                                         const IZAV_DASH_XLINK_ENTRY_T* entry) {
  if (entry == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return kInvalidParam;
  }
  MergedFile file(mpd_path);
  if (!file.load(__func__)) return kMergeFailed;
  MPD_LOG_INFO("xlink pos is %d\n", static_cast<int>(entry->pos));
  const std::string href = entry_href(*entry);
  const std::string local_path = entry_path(*entry);
  const auto merge_match = [&](const XlinkElement& found) -> VisitOutcome {
    if (found.on_load() || found.href != href) return {};
    VisitOutcome outcome = file.resolve(found, local_path.c_str());
    outcome.stop = true;
    return outcome;
  };
  return merge_walk(file, merge_match);
}
