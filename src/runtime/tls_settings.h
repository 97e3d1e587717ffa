// The TLS settings of each playback. Open stores them and Close clears them; every transfer of a
// playback takes a copy when it starts, so that no other playback can change or free them while it
// runs. The key pass phrase is a secret: nothing writes it to any output.
#pragma once

#include <cstdint>
#include <string>

namespace zavdash {

struct TlsSettings {
  std::string client_cert;   // client certificate file, PEM; empty for none
  std::string root_cert;     // CA certificate file or directory; empty for none
  std::string client_key;    // client key file, PEM; empty for none
  std::string key_password;  // pass phrase of the client key; empty for none
};

// Safe on any thread. A handle of 4 or more is ignored (and answers empty settings).
void store_playback_tls(uint32_t handle, const TlsSettings& settings);
void clear_playback_tls(uint32_t handle);
TlsSettings playback_tls(uint32_t handle);

}  // namespace zavdash
