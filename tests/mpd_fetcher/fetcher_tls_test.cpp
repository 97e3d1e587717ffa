// Downloads over https with each playback's own TLS settings, and through a proxy.
#include <gtest/gtest.h>

#include <string>

#include "mpd_fetcher/fetch_fixture.h"
#include "runtime/tls_settings.h"

namespace zavdash::test {
namespace {

// The successful downloads below compare the stored file with this text in full.
constexpr char kDocument[] = "<MPD/>";

// TLS settings are stored by slot number through free functions, outside the fixture object, so
// they would outlive a test. Clearing the whole range of slots keeps one test's CA from making a
// later fetch succeed.
class TlsFetchTest : public FetcherTest {
 protected:
  void TearDown() override {
    for (uint32_t slot = 0; slot < kFetcherSlots; ++slot) clear_playback_tls(slot);
    FetcherTest::TearDown();
  }
};

OriginServer::Options https(bool require_client_certificate = false) {
  OriginServer::Options options;
  options.scheme = OriginServer::Scheme::kHttps;
  options.require_client_certificate = require_client_certificate;
  return options;
}

TEST_F(TlsFetchTest, TheServerIsVerifiedAgainstThePlaybacksCa) {
  const TestCertificates& certificates = test_certificates();
  struct Case {
    const char* name;
    std::string root_cert;
    int result;
  };
  // The last row shows that the two successes come from verification, since the same server and
  // document fail with an unrelated CA.
  const Case cases[] = {
      {"CA file", certificates.ca_file, kFetchDone},
      {"CA directory", certificates.ca_directory, kFetchDone},
      {"a CA that signed nothing here", certificates.other_ca_file, kFetchFailed}};
  OriginServer server(https());
  server.serve("/secure.mpd", answer(200, kDocument));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TlsSettings tls;
    tls.root_cert = c.root_cert;
    // Each case stores over slot 1 again, so the settings of the case before no longer apply.
    store_playback_tls(1, tls);
    const Fetch done = fetch(1, server.url("/secure.mpd"));
    EXPECT_EQ(done.result, c.result);
    if (c.result == kFetchDone) {
      EXPECT_EQ(read_file(done.path), kDocument);
    }
  }
}

// Each request takes its own playback's settings: another playback's CA does not help it.
TEST_F(TlsFetchTest, SettingsBelongToTheirPlayback) {
  TlsSettings tls;
  tls.root_cert = test_certificates().ca_file;
  store_playback_tls(0, tls);
  OriginServer server(https());
  server.serve("/secure.mpd", answer(200, kDocument));
  EXPECT_EQ(fetch(0, server.url("/secure.mpd")).result, kFetchDone);
  // Slot 3 never received settings, and the server and document are the same, so the missing CA is
  // the only difference.
  EXPECT_EQ(fetch(3, server.url("/secure.mpd")).result, kFetchFailed);
}

// An http request that is redirected to https is verified with its playback's settings too: only
// the test CA vouches for the https origin.
TEST_F(TlsFetchTest, AnHttpsHopOfAnHttpRequestUsesThePlaybacksSettings) {
  OriginServer secure(https());
  secure.serve("/secure.mpd", answer(200, kDocument));
  OriginServer plain;
  plain.serve("/moved.mpd", redirect(secure.url("/secure.mpd")));
  TlsSettings tls;
  tls.root_cert = test_certificates().ca_file;
  store_playback_tls(1, tls);

  const Fetch done = fetch(1, plain.url("/moved.mpd"));
  ASSERT_EQ(done.result, kFetchDone);
  // The result names the address that finally answered, not the one requested.
  EXPECT_STREQ(done.url, secure.url("/secure.mpd").c_str());
  EXPECT_EQ(read_file(done.path), kDocument);
  // Slot 0 has no CA. The plain first hop still answers, and the fetch fails on the https hop.
  EXPECT_EQ(fetch(0, plain.url("/moved.mpd")).result, kFetchFailed);
}

TEST_F(TlsFetchTest, AClientCertificateIsPresentedWhenGiven) {
  const TestCertificates& certificates = test_certificates();
  OriginServer server(https(true));
  server.serve("/private.mpd", answer(200, kDocument));
  TlsSettings tls;
  tls.root_cert = certificates.ca_file;
  store_playback_tls(2, tls);
  // The CA is already right here, so this failure can only come from the missing client
  // certificate.
  EXPECT_EQ(fetch(2, server.url("/private.mpd")).result, kFetchFailed);

  // The struct keeps its CA, so the second attempt differs only in certificate and key.
  tls.client_cert = certificates.client_cert;
  tls.client_key = certificates.client_key;
  store_playback_tls(2, tls);
  EXPECT_EQ(fetch(2, server.url("/private.mpd")).result, kFetchDone);
}

TEST_F(FetcherTest, AProxyGetsTheAbsoluteTarget) {
  OriginServer::Options options;
  options.act_as_proxy = true;
  OriginServer proxy(options);
  proxy.serve("/via-proxy.mpd", answer(200, kDocument));
  // The string must stay alive in a local variable, because the fetch receives only its character
  // pointer.
  const std::string proxy_url = proxy.url("");
  // Names under .invalid are reserved and never resolve, so the fetch can succeed only through the
  // proxy.
  const Fetch done =
      fetch(0, "http://origin.invalid/via-proxy.mpd", {kMpdXlinkIndex, nullptr, proxy_url.c_str()});
  ASSERT_EQ(done.result, kFetchDone);
  EXPECT_EQ(read_file(done.path), kDocument);
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].target, "http://origin.invalid/via-proxy.mpd");
}

}  // namespace
}  // namespace zavdash::test
