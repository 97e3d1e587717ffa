#include "mpd_builder/content_protection.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "dash_table/record_memory.h"
#include "mpd_binding/xml_text.h"
#include "mpd_builder/drm_flags.h"
#include "runtime/allocator.h"
#include "runtime/log.h"

namespace {

constexpr uint32_t kDone = 0;
constexpr uint32_t kFailed = 3;

constexpr XMLCh kContentProtectionTag[] = u"ContentProtection";
constexpr XMLCh kMarlinContentIdsTag[] = u"mas:MarlinContentIds";
constexpr XMLCh kMarlinContentIdTag[] = u"mas:MarlinContentId";
constexpr XMLCh kPlayReadyProTag[] = u"mspr:pro";
constexpr XMLCh kPlayReadyHeaderTag[] = u"mspr:prheader";
constexpr XMLCh kSchemeIdUriAttribute[] = u"schemeIdUri";

struct DrmScheme {
  const char* uri;
  dash_drm_type kind;
  uint32_t flag;
};

// In the order in which they are compared.
constexpr std::array<DrmScheme, 5> kDrmSchemes{{
    {"urn:mpeg:dash:mp4protection:2011", DASH_DRM_TYPE_COMMON_ENCRYPTION, kDrmFlagCommonEncryption},
    {"urn:uuid:1077efec-c0b2-4d02-ace3-3c1e52e2fb4b", DASH_DRM_TYPE_CLEAR_KEY, kDrmFlagClearKey},
    {"urn:uuid:5E629AF5-38DA-4063-8977-97FFBD9902D4", DASH_DRM_TYPE_MARLIN, kDrmFlagMarlin},
    {"urn:uuid:79f0049a-4098-8642-ab92-e65be0885f95", DASH_DRM_TYPE_PLAYREADY, kDrmFlagPlayReady},
    {"urn:uuid:9a04f079-9840-4286-ab92-e65be0885f95", DASH_DRM_TYPE_PLAYREADY, kDrmFlagPlayReady},
}};

// True when `node` is an element whose tag name, prefix included, is exactly `tag`.
bool is_element_named(const xercesc::DOMNode* node, const XMLCh* tag) {
  return node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE &&
         xmlbind::XmlEquals(node->getNodeName(), tag);
}

std::string trimmed_text_of(const xercesc::DOMNode* node) {
  return mpeg_dash_delete_space_for_key(xmlbind::ToUtf8(node->getTextContent()));
}

// The kind of the last scheme that matches, ORing the bit of each match; `previous` when none does.
uint32_t recognise_scheme(const std::string& scheme, uint32_t previous) {
  uint32_t kind = previous;
  for (const DrmScheme& known : kDrmSchemes) {
    if (strcasecmp(scheme.c_str(), known.uri) != 0) continue;
    kind = known.kind;
    DRMType_flag |= known.flag;
  }
  return kind;
}

bool is_scheme_of_kind(const std::string& scheme, dash_drm_type kind) {
  for (const DrmScheme& known : kDrmSchemes) {
    if (known.kind == kind && strcasecmp(scheme.c_str(), known.uri) == 0) return true;
  }
  return false;
}

std::vector<std::string> marlin_content_ids(const xercesc::DOMNode* protection) {
  std::vector<std::string> ids;
  for (const xercesc::DOMNode* list = protection->getFirstChild(); list != nullptr;
       list = list->getNextSibling()) {
    if (!is_element_named(list, kMarlinContentIdsTag)) continue;
    for (const xercesc::DOMNode* id = list->getFirstChild(); id != nullptr;
         id = id->getNextSibling()) {
      if (!is_element_named(id, kMarlinContentIdTag)) continue;
      if (ids.size() == kMaxMarlinContentIds) return ids;
      ids.push_back(trimmed_text_of(id));
    }
  }
  return ids;
}

bool fill_marlin(const xercesc::DOMNode* protection, IZAV_DASH_MARLIN_DRM_T& entry) {
  const std::vector<std::string> ids = marlin_content_ids(protection);
  entry.u4ContentIdSize = static_cast<uint32_t>(ids.size());
  MPD_LOG_MAIN("drm content num = %d\n", static_cast<int>(entry.u4ContentIdSize));
  if (ids.empty()) return true;
  entry.pau1ContentIds = static_cast<char(*)[zavdash::kContentIdSize]>(
      IZavDashPb_malloc(static_cast<uint32_t>(ids.size() * zavdash::kContentIdSize)));
  if (entry.pau1ContentIds == nullptr) {
    entry.u4ContentIdSize = 0;
    MPD_LOG_ERROR("not enough memory\n");
    return false;
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    // The block is zeroed, so a cut id stays terminated.
    std::memcpy(entry.pau1ContentIds[i], ids[i].data(),
                std::min(ids[i].size(), zavdash::kContentIdSize - 1));
    MPD_LOG_MAIN("contentid = %s\n", entry.pau1ContentIds[i]);
  }
  return true;
}

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of `c` in the standard base64 alphabet, or -1 for any other character.
int base64_value(char c) {
  const char* const found = c == '\0' ? nullptr : std::strchr(kBase64Alphabet, c);
  return found == nullptr ? -1 : static_cast<int>(found - kBase64Alphabet);
}

// Decodes into `out`, which has room for (text size * 3) / 4 bytes; characters outside the
// alphabet are skipped and a lone final character gives nothing. Gives the number of bytes.
uint32_t decode_base64(const std::string& text, uint8_t* out) {
  uint32_t length = 0;
  uint32_t group = 0;
  int held = 0;
  for (const char c : text) {
    const int value = base64_value(c);
    if (value < 0) continue;
    group = (group << 6) | static_cast<uint32_t>(value);
    if (++held == 4) {
      out[length++] = static_cast<uint8_t>(group >> 16);
      out[length++] = static_cast<uint8_t>(group >> 8);
      out[length++] = static_cast<uint8_t>(group);
      group = 0;
      held = 0;
    }
  }
  if (held == 3) {
    out[length++] = static_cast<uint8_t>(group >> 10);
    out[length++] = static_cast<uint8_t>(group >> 2);
  } else if (held == 2) {
    out[length++] = static_cast<uint8_t>(group >> 4);
  }
  return length;
}

// Replaces the entry's header with the one decoded from `text`; false when memory is short.
bool store_header(const std::string& text, IZAV_DASH_PLAYREADY20_DRM_T& entry) {
  const uint32_t capacity = static_cast<uint32_t>(text.size() * 3 / 4 + 1);
  uint8_t* header = static_cast<uint8_t*>(IZavDashPb_malloc(capacity));
  if (header == nullptr) {
    MPD_LOG_ERROR("not enough memory\n");
    return false;
  }
  const uint32_t length = decode_base64(text, header);
  IZavDashPb_free(entry.pu1Header);
  entry.pu1Header = header;
  // The agent takes whole 16-bit characters; the byte after odd data is the zero of the block.
  entry.u4HeaderLen = length + (length % 2);
  return true;
}

bool fill_playready(const xercesc::DOMNode* protection, IZAV_DASH_PLAYREADY20_DRM_T& entry) {
  MPD_LOG_INFO("PlayReady20 exist \n");
  for (const xercesc::DOMNode* child = protection->getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    if (!is_element_named(child, kPlayReadyProTag) &&
        !is_element_named(child, kPlayReadyHeaderTag)) {
      continue;
    }
    if (!store_header(trimmed_text_of(child), entry)) return false;
  }
  return true;
}

bool fill_entry(const xercesc::DOMNode* node, uint32_t index, IZAV_DASH_DRM_T& drm) {
  if (node == nullptr || !is_element_named(node, kContentProtectionTag)) return true;
  const auto* element = static_cast<const xercesc::DOMElement*>(node);
  const std::string scheme = xmlbind::ToUtf8(element->getAttribute(kSchemeIdUriAttribute));
  drm.eDrmKind = recognise_scheme(scheme, drm.eDrmKind);
  if (is_scheme_of_kind(scheme, DASH_DRM_TYPE_MARLIN) && !fill_marlin(node, drm.ptMarlin[index])) {
    return false;
  }
  if (is_scheme_of_kind(scheme, DASH_DRM_TYPE_PLAYREADY) &&
      !fill_playready(node, drm.ptPlayReady20[index])) {
    return false;
  }
  return true;
}

// The Marlin and PlayReady entries, one of each per ContentProtection. What is allocated stays
// with the record, for its owner to release.
bool allocate_protection_entries(IZAV_DASH_DRM_T& record) {
  record.ptMarlin = IZavDashPb_Table_calloc_Marlin_DRM(record.u4ContentProtectionSize);
  if (record.ptMarlin == nullptr) return false;
  record.ptPlayReady20 = IZavDashPb_Table_calloc_PlayReady20_DRM(record.u4ContentProtectionSize);
  return record.ptPlayReady20 != nullptr;
}

}  // namespace

uint32_t mpeg_dash_create_drm(const MPDSchema::CRepresentationBaseType* view,
                              IZAV_DASH_DRM_T** drm) {
  if (view == nullptr || drm == nullptr || *drm != nullptr) {
    MPD_LOG_ERROR("invalid parameter\n");
    return kFailed;
  }
  const auto protections = view->ContentProtection();
  if (!protections.exists()) {
    MPD_LOG_ERROR("no content proctection \n");
    return kFailed;
  }
  IZAV_DASH_DRM_T* const record = IZavDashPb_Table_calloc_DRM();
  if (record == nullptr) {
    MPD_LOG_ERROR("not enough memory\n");
    return kFailed;
  }
  *drm = record;
  record->u4ContentProtectionSize = static_cast<uint32_t>(protections.count());
  if (!allocate_protection_entries(*record)) {
    MPD_LOG_ERROR("not enough memory\n");
    return kFailed;
  }
  for (uint32_t i = 0; i < record->u4ContentProtectionSize; ++i) {
    if (!fill_entry(view->GetElementNth(MPDSchema::element::ContentProtection, i), i, *record)) {
      return kFailed;
    }
    MPD_LOG_INFO("drm type = %d,drm type flag = %x\n", static_cast<int>(record->eDrmKind),
                 DRMType_flag);
  }
  return kDone;
}

std::string mpeg_dash_delete_space_for_key(const std::string& text) {
  if (text.empty()) {
    MPD_LOG_ERROR("Key length is zero(Assert)...\n");
    return std::string();
  }
  constexpr char kSpaces[] = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(kSpaces);
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(kSpaces);
  return text.substr(first, last - first + 1);
}
