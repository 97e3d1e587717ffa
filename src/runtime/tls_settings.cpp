#include "runtime/tls_settings.h"

#include <mutex>

#include "runtime/allocator.h"
#include "runtime/common_ssl.h"
#include "runtime/handle.h"

extern "C" {

IZAV_DASH_PB_COMMON_SSL_T g_common_ssl = {};

void DashPb_Free_CommonSsl(void) {
  IZavDashPb_free(g_common_ssl.pu1ClientCert);
  IZavDashPb_free(g_common_ssl.pu1ClientCertKey);
  IZavDashPb_free(g_common_ssl.pu1RootCert);
  IZavDashPb_free(g_common_ssl.pu1KeyPwd);
  g_common_ssl = IZAV_DASH_PB_COMMON_SSL_T{};
}
}

namespace zavdash {
namespace {

constexpr uint32_t kTlsSlots = kHandleCount;

struct TlsStore {
  std::mutex lock;
  TlsSettings slots[kTlsSlots];  // guarded by lock
};

TlsStore& store() {
  static TlsStore the_store;
  return the_store;
}

}  // namespace

void store_playback_tls(uint32_t handle, const TlsSettings& settings) {
  if (handle >= kTlsSlots) return;
  TlsStore& tls = store();
  const std::lock_guard<std::mutex> guard(tls.lock);
  tls.slots[handle] = settings;
}

void clear_playback_tls(uint32_t handle) {
  if (handle >= kTlsSlots) return;
  TlsStore& tls = store();
  const std::lock_guard<std::mutex> guard(tls.lock);
  tls.slots[handle] = TlsSettings{};
}

TlsSettings playback_tls(uint32_t handle) {
  if (handle >= kTlsSlots) return TlsSettings{};
  TlsStore& tls = store();
  const std::lock_guard<std::mutex> guard(tls.lock);
  return tls.slots[handle];
}

}  // namespace zavdash
