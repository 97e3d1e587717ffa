#include "runtime/http_transfer.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/allocator.h"
#include "runtime/common_ssl.h"
#include "runtime/log.h"
#include "runtime/tls_settings.h"
#include "support/origin_server.h"
#include "support/scratch_root.h"

// libcurl as the module sees it in this program: every option is passed on and noted, except one
// that a test has libcurl refuse. No option that the module sets is refused by libcurl itself
// once the URL is accepted.
namespace {

std::atomic<int> g_refused_option{-1};
std::mutex g_options_lock;
std::vector<CURLoption> g_options_set;

}  // namespace

extern "C" CURLcode(curl_easy_setopt)(CURL* easy, CURLoption option, ...) {
  using SetOption = CURLcode (*)(CURL*, CURLoption, ...);
  static const auto real = reinterpret_cast<SetOption>(dlsym(RTLD_NEXT, "curl_easy_setopt"));
  {
    const std::lock_guard<std::mutex> lock(g_options_lock);
    g_options_set.push_back(option);
  }
  if (option == g_refused_option.load()) return CURLE_UNKNOWN_OPTION;
  va_list values;
  va_start(values, option);
  CURLcode result = CURLE_OK;
  // The option's number tells the type of its value.
  if (option < CURLOPTTYPE_OBJECTPOINT)
    result = real(easy, option, va_arg(values, long));
  else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    result = real(easy, option, va_arg(values, curl_off_t));
  else
    result = real(easy, option, va_arg(values, void*));
  va_end(values);
  return result;
}

namespace zavdash {
namespace {

using test::OriginServer;
using test::ScriptedAnswer;
using test::test_certificates;
using testing::HasSubstr;
using testing::Not;

// One transfer whose callbacks all report into it. Bounded, so that no test can
// hang.
class Transfer {
 public:
  explicit Transfer(std::string url) : url_(std::move(url)) {
    plan.url = url_.c_str();
    plan.connect_timeout_s = 5;
    plan.overall_timeout_s = 20;
    plan.max_redirects = 5;
    plan.write_function = &Transfer::take_body;
    plan.write_data = this;
    plan.header_function = &Transfer::take_header;
    plan.header_data = this;
    plan.progress_function = &Transfer::take_progress;
    plan.progress_data = this;
    plan.private_data = this;
  }

  // The set-up's answer, then the transfer's result (CURLE_OK when it was not
  // performed).
  CURLcode perform(TransferLogStyle style = TransferLogStyle::kFetcher) {
    initialise_http_once();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    set_up = set_up_transfer(easy.get(), plan, style);
    if (!set_up) return CURLE_OK;
    const CURLcode code = curl_easy_perform(easy.get());
    curl_easy_getinfo(easy.get(), CURLINFO_PRIVATE, &private_data);
    return code;
  }

  TransferPlan plan;
  bool set_up = false;
  std::string body;
  size_t header_lines = 0;
  size_t progress_calls = 0;
  char* private_data = nullptr;

 private:
  static size_t take_body(char* data, size_t size, size_t count, void* self) {
    static_cast<Transfer*>(self)->body.append(data, size * count);
    return size * count;
  }
  static size_t take_header(char*, size_t size, size_t count, void* self) {
    ++static_cast<Transfer*>(self)->header_lines;
    return size * count;
  }
  static int take_progress(void* self, double, double, double, double) {
    ++static_cast<Transfer*>(self)->progress_calls;
    return 0;
  }

  std::string url_;
};

ScriptedAnswer body_answer(std::string body) {
  ScriptedAnswer answer;
  answer.body = std::move(body);
  return answer;
}

ScriptedAnswer redirect_to(std::string location) {
  ScriptedAnswer answer;
  answer.status = 302;
  answer.redirect_to = std::move(location);
  return answer;
}

OriginServer::Options https_options(bool require_client_certificate = false) {
  OriginServer::Options options;
  options.scheme = OriginServer::Scheme::kHttps;
  options.require_client_certificate = require_client_certificate;
  return options;
}

TEST(SetUpTransfer, SendsTheRequestThatThePlanDescribes) {
  OriginServer origin;
  origin.serve("/doc", body_answer("hello"));

  Transfer get(origin.url("/doc"));
  get.plan.user_agent = "zavdash-test/1";
  get.plan.cookie = "visit=abc";
  ASSERT_EQ(get.perform(), CURLE_OK);
  EXPECT_EQ(get.body, "hello");
  EXPECT_GT(get.header_lines, 0u);
  EXPECT_GT(get.progress_calls, 0u);
  EXPECT_EQ(get.private_data, reinterpret_cast<char*>(&get));

  Transfer head(origin.url("/doc"));
  head.plan.head_request = true;
  ASSERT_EQ(head.perform(TransferLogStyle::kTrustedTime), CURLE_OK);
  EXPECT_EQ(head.body, "");

  const std::vector<test::LoggedRequest> requests = origin.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].header("User-Agent"), "zavdash-test/1");
  EXPECT_EQ(requests[0].header("Cookie"), "visit=abc");
  EXPECT_EQ(requests[1].method, "HEAD");
}

TEST(SetUpTransfer, SpeaksOnlyHttpAndHttps) {
  OriginServer origin;
  origin.serve("/to-file", redirect_to("file:///etc/hostname"));
  origin.serve("/to-ftp", redirect_to("ftp://127.0.0.1:9/x"));
  const std::string urls[] = {"file:///etc/hostname", "ftp://127.0.0.1:9/x", "dict://127.0.0.1:9/x",
                              origin.url("/to-file"), origin.url("/to-ftp")};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    Transfer transfer(url);
    EXPECT_EQ(transfer.perform(), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(transfer.body, "");
  }
}

TEST(SetUpTransfer, EndsTransfersAtTheirBounds) {
  using std::chrono::seconds;
  OriginServer origin;
  ScriptedAnswer silent = body_answer("never");
  silent.delay = seconds(60);
  ScriptedAnswer endless = body_answer("drip");
  endless.endless = true;
  endless.chunk_bytes = 4;
  endless.chunk_interval = std::chrono::milliseconds(50);
  origin.serve("/silent", silent);
  origin.serve("/endless", endless);
  origin.serve("/large", body_answer(std::string(4000, 'x')));
  origin.serve("/loop", redirect_to("/loop"));
  struct Case {
    const char* path;
    long overall_timeout_s;
    int64_t max_body_bytes;
    CURLcode expected;
  };
  const Case cases[] = {
      {"/silent", 1, 0, CURLE_OPERATION_TIMEDOUT},
      {"/endless", 1, 0, CURLE_OPERATION_TIMEDOUT},
      {"/large", 20, 1000, CURLE_FILESIZE_EXCEEDED},
      {"/loop", 20, 0, CURLE_TOO_MANY_REDIRECTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Transfer transfer(origin.url(c.path));
    transfer.plan.overall_timeout_s = c.overall_timeout_s;
    transfer.plan.max_body_bytes = c.max_body_bytes;
    EXPECT_EQ(transfer.perform(), c.expected);
  }
}

TEST(SetUpTransfer, VerifiesTheServerWithThePlaybackSettings) {
  const test::TestCertificates& files = test_certificates();
  OriginServer server(https_options());
  OriginServer strict(https_options(true));
  server.serve("/doc", body_answer("secure"));
  strict.serve("/doc", body_answer("secure"));
  const TlsSettings client{files.client_cert, files.ca_file, files.client_key, ""};
  struct Case {
    const char* name;
    const OriginServer& origin;
    TlsSettings tls;
    bool fetched;
  };
  const Case cases[] = {
      {"CA file", server, {"", files.ca_file, "", ""}, true},
      {"CA directory", server, {"", files.ca_directory, "", ""}, true},
      {"another CA", server, {"", files.other_ca_file, "", ""}, false},
      {"the system's CAs", server, {}, false},
      {"a CA path that cannot be examined",
       server,
       {"", files.ca_file + ".missing", "", ""},
       false},
      {"client certificate", strict, client, true},
      {"no client certificate", strict, {"", files.ca_file, "", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transfer transfer(c.origin.url("/doc"));
    transfer.plan.tls = &c.tls;
    EXPECT_EQ(transfer.perform() == CURLE_OK, c.fetched);
    EXPECT_EQ(transfer.body, c.fetched ? "secure" : "");
  }
}

TEST(SetUpTransfer, ReportsARefusedOptionInTheTextsOfItsStyle) {
  // libcurl refuses texts of more than eight million bytes.
  const std::string too_long = "http://127.0.0.1/" + std::string(8000000, 'a');
  const std::pair<TransferLogStyle, const char*> cases[] = {
      {TransferLogStyle::kFetcher, "set CURLOPT_URL error\n"},
      {TransferLogStyle::kTrustedTime, "fail to setopt URL!\n"},
  };
  for (const auto& [style, text] : cases) {
    Transfer transfer(too_long);
    testing::internal::CaptureStdout();
    transfer.perform(style);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(transfer.set_up);
    EXPECT_THAT(output, HasSubstr(text));
  }
}

// Has libcurl refuse `option` for the scope and notes the options set meanwhile.
class RefusedOption {
 public:
  explicit RefusedOption(int option) {
    g_refused_option = option;
    const std::lock_guard<std::mutex> lock(g_options_lock);
    g_options_set.clear();
  }
  ~RefusedOption() { g_refused_option = -1; }
  RefusedOption(const RefusedOption&) = delete;
  RefusedOption& operator=(const RefusedOption&) = delete;

  static std::vector<CURLoption> options_set() {
    const std::lock_guard<std::mutex> lock(g_options_lock);
    return g_options_set;
  }
};

// The report sets the URL, verbose output, the GET method and IPv4-only resolution in this order
// and is not sent when any of them is refused; a download goes on without the last three.
TEST(SetUpTransfer, TheReportNeedsEachOfItsRequestOptions) {
  OriginServer origin;
  origin.serve("/doc", body_answer("hello"));
  {
    const RefusedOption none(-1);
    Transfer report(origin.url("/doc"));
    report.perform(TransferLogStyle::kReport);
    ASSERT_TRUE(report.set_up);
    std::vector<CURLoption> order;
    for (CURLoption option : RefusedOption::options_set())
      if (option == CURLOPT_URL || option == CURLOPT_VERBOSE || option == CURLOPT_HTTPGET ||
          option == CURLOPT_IPRESOLVE)
        order.push_back(option);
    EXPECT_EQ(order, (std::vector<CURLoption>{CURLOPT_URL, CURLOPT_VERBOSE, CURLOPT_HTTPGET,
                                              CURLOPT_IPRESOLVE}));
  }
  const std::pair<CURLoption, const char*> cases[] = {
      {CURLOPT_URL, "CURLOPT_URL fail, ret = 48.\n"},
      {CURLOPT_VERBOSE, "CURLOPT_VERBOSE fail, ret = 48.\n"},
      {CURLOPT_HTTPGET, "CURLOPT_HTTPGET fail, ret = 48.\n"},
      {CURLOPT_IPRESOLVE, "CURLOPT_IPRESOLVE fail, ret = 48.\n"},
  };
  for (const auto& [option, line] : cases) {
    SCOPED_TRACE(line);
    const RefusedOption refused(option);
    Transfer report(origin.url("/doc"));
    testing::internal::CaptureStdout();
    report.perform(TransferLogStyle::kReport);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(report.set_up);
    EXPECT_THAT(output, HasSubstr(line));
    Transfer download(origin.url("/doc"));
    EXPECT_EQ(download.perform(), CURLE_OK);
    EXPECT_EQ(download.set_up, option != CURLOPT_URL);
  }
  EXPECT_EQ(origin.request_count("/doc"), 4u);
}

TEST(SetUpTransfer, KeepsSecretsOutOfTheLogAtTheMostVerboseLevel) {
  test::write_level_file("7\n");
  IZavDashPb_read_loglevel();
  const test::TestCertificates& files = test_certificates();
  OriginServer strict(https_options(true));
  strict.serve("/doc", body_answer("secure"));
  OriginServer::Options proxy_options;
  proxy_options.act_as_proxy = true;
  OriginServer proxy(proxy_options);
  proxy.serve("/doc", body_answer("proxied"));
  const TlsSettings tls{files.client_cert, files.ca_file, files.client_key, "pass-phrase-91"};
  const std::string proxy_url =
      "http://proxy-user:proxy-secret-92@127.0.0.1:" + std::to_string(proxy.port());

  testing::internal::CaptureStdout();
  Transfer secure(strict.url("/doc"));
  secure.plan.tls = &tls;
  secure.plan.cookie = "visit=cookie-value-93";
  const CURLcode secure_code = secure.perform();
  Transfer proxied("http://origin.invalid/doc");
  proxied.plan.proxy = proxy_url.c_str();
  proxied.plan.cookie = "visit=cookie-value-93";
  const CURLcode proxied_code = proxied.perform();
  const std::string output = testing::internal::GetCapturedStdout();

  EXPECT_EQ(secure_code, CURLE_OK);
  EXPECT_EQ(proxied_code, CURLE_OK);
  EXPECT_EQ(proxy.requests().at(0).header("Proxy-Authorization").empty(), false);
  EXPECT_THAT(output, HasSubstr("[DASH_CTRL]Debug"));
  EXPECT_THAT(output, HasSubstr("SSL<3> -- g_common_ssl.pu1ClientCert == " + files.client_cert));
  for (const char* secret : {"pass-phrase-91", "proxy-secret-92", "cookie-value-93"})
    EXPECT_THAT(output, Not(HasSubstr(secret)));
}

TEST(PlaybackTls, EachPlaybackKeepsItsOwnSettings) {
  const TlsSettings first{"a.pem", "ca-a", "a.key", "pa"};
  const TlsSettings second{"b.pem", "ca-b", "b.key", ""};
  store_playback_tls(0, first);
  store_playback_tls(1, second);
  store_playback_tls(4, first);  // names no playback
  EXPECT_EQ(playback_tls(0).root_cert, "ca-a");
  EXPECT_EQ(playback_tls(1).root_cert, "ca-b");
  EXPECT_EQ(playback_tls(4).root_cert, "");

  clear_playback_tls(0);
  EXPECT_EQ(playback_tls(0).client_cert, "");
  EXPECT_EQ(playback_tls(1).client_cert, "b.pem");
}

char* copy_of(const char* text) {
  char* copy = static_cast<char*>(IZavDashPb_malloc(static_cast<uint32_t>(strlen(text) + 1)));
  memcpy(copy, text, strlen(text) + 1);
  return copy;
}

TEST(CommonSsl, FreeReleasesTheStringsAndClearsTheRecord) {
  g_common_ssl = {copy_of("c.pem"), copy_of("ca"), copy_of("c.key"), copy_of("pw"), 1};
  DashPb_Free_CommonSsl();
  EXPECT_EQ(g_common_ssl.pu1ClientCert, nullptr);
  EXPECT_EQ(g_common_ssl.pu1RootCert, nullptr);
  EXPECT_EQ(g_common_ssl.pu1ClientCertKey, nullptr);
  EXPECT_EQ(g_common_ssl.pu1KeyPwd, nullptr);
  EXPECT_EQ(g_common_ssl.u1SslEnable, 0);
  DashPb_Free_CommonSsl();  // an empty record is released again harmlessly
}

}  // namespace
}  // namespace zavdash
