#include "url_resolver.h"

#include <uriparser/Uri.h>

#include <cstring>
#include <memory>

namespace {

// A parsed URI that frees itself.
class ParsedUri {
 public:
  ParsedUri() { std::memset(&uri_, 0, sizeof(uri_)); }
  ~ParsedUri() { uriFreeUriMembersA(&uri_); }
  ParsedUri(const ParsedUri&) = delete;
  ParsedUri& operator=(const ParsedUri&) = delete;

  bool parse(const char* text) {
    const char* error = nullptr;
    return uriParseSingleUriA(&uri_, text, &error) == URI_SUCCESS;
  }
  UriUriA* get() { return &uri_; }

 private:
  UriUriA uri_;
};

// Writes `uri` into `out`; false when it does not fit in `size` bytes with its NUL.
bool write_uri(const UriUriA* uri, char* out, uint32_t size) {
  int needed = 0;
  if (uriToStringCharsRequiredA(uri, &needed) != URI_SUCCESS) return false;
  if (needed < 0 || static_cast<uint32_t>(needed) + 1 > size) return false;
  int written = 0;
  return uriToStringA(out, uri, needed + 1, &written) == URI_SUCCESS;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t URIParser_get_url(const char* base,
                                                                            const char* relative,
                                                                            char* out,
                                                                            uint32_t size) {
  if (base == nullptr || relative == nullptr || out == nullptr || size == 0) return 0;
  out[0] = '\0';
  ParsedUri base_uri;
  ParsedUri relative_uri;
  ParsedUri resolved;
  if (!base_uri.parse(base) || !relative_uri.parse(relative)) return 0;
  // Strict resolution as the standard gives it: a scheme in the reference always wins.
  if (uriAddBaseUriExA(resolved.get(), relative_uri.get(), base_uri.get(), URI_RESOLVE_STRICTLY) !=
      URI_SUCCESS)
    return 0;
  if (!write_uri(resolved.get(), out, size)) {
    out[0] = '\0';
    return 0;
  }
  return 1;
}
