/* Resolution of a relative URL against its base URL as RFC 3986 defines it. */
#ifndef URL_RESOLVER_H
#define URL_RESOLVER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define URL_RESOLVER_OUTPUT_SIZE 1024

/* Writes the resolved URL, NUL-terminated, into `out` of `size` bytes. Non-zero on success;
 * 0 when either URL does not parse or the result does not fit. */
int32_t URIParser_get_url(const char* base, const char* relative, char* out, uint32_t size);

#ifdef __cplusplus
}
#endif

#endif /* URL_RESOLVER_H */
