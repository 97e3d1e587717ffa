// The exported TLS record of the process, which Open fills from the application's options and
// every release of a playback empties. The module's own transfers do not read it: each takes a
// copy of its playback's settings from runtime/tls_settings.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/export.h"

extern "C" {

typedef struct {
  char* pu1ClientCert;     // client certificate file, PEM; null for none
  char* pu1RootCert;       // CA certificate file or directory; null for none
  char* pu1ClientCertKey;  // client key file, PEM; null for none
  char* pu1KeyPwd;         // pass phrase of the client key; a secret, never logged
  uint8_t u1SslEnable;     // 1: the module's https requests apply these settings
} IZAV_DASH_PB_COMMON_SSL_T;

// The strings come from IZavDashPb_malloc and are owned by the record. Written under the
// controller mutex.
ZAVDASH_EXPORT extern IZAV_DASH_PB_COMMON_SSL_T g_common_ssl;

// Frees the four strings of g_common_ssl and clears the whole record.
void DashPb_Free_CommonSsl(void);
}

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(IZAV_DASH_PB_COMMON_SSL_T) == 20, "the framework's layout");
static_assert(offsetof(IZAV_DASH_PB_COMMON_SSL_T, pu1ClientCert) == 0, "the framework's layout");
static_assert(offsetof(IZAV_DASH_PB_COMMON_SSL_T, pu1RootCert) == 4, "the framework's layout");
static_assert(offsetof(IZAV_DASH_PB_COMMON_SSL_T, pu1ClientCertKey) == 8, "the framework's layout");
static_assert(offsetof(IZAV_DASH_PB_COMMON_SSL_T, pu1KeyPwd) == 12, "the framework's layout");
static_assert(offsetof(IZAV_DASH_PB_COMMON_SSL_T, u1SslEnable) == 16, "the framework's layout");
#endif
