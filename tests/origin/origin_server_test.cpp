// The origin server seen through a real HTTP client.
#include "support/origin_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <strings.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/wait.h"

namespace zavdash::test {
namespace {

using namespace std::chrono_literals;

constexpr long kTransferLimitSeconds = 30;

struct Request {
  std::string url;
  std::string range;  // e.g. "2-5"
  std::vector<std::string> headers;
  std::string post_body;
  std::string proxy;
  std::string ca_file;
  std::string ca_directory;
  std::string client_cert;
  std::string client_key;
  size_t max_bytes = 0;                     // stop the transfer past this many (0: no limit)
  std::atomic<size_t>* progress = nullptr;  // body bytes so far, for a watching thread
};

struct Reply {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  size_t writes = 0;  // how many pieces the body came in
  std::vector<std::pair<std::string, std::string>> headers;

  std::string header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
      if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return {};
  }
};

struct Receiving {
  const Request& request;
  Reply& reply;
};

size_t on_body(char* data, size_t size, size_t count, void* context) {
  auto& receiving = *static_cast<Receiving*>(context);
  receiving.reply.body.append(data, size * count);
  ++receiving.reply.writes;
  if (receiving.request.progress != nullptr) *receiving.request.progress += size * count;
  const size_t limit = receiving.request.max_bytes;
  return limit > 0 && receiving.reply.body.size() > limit ? 0 : size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* context) {
  const std::string line(data, size * count);
  const size_t colon = line.find(':');
  if (colon != std::string::npos) {
    const size_t value = line.find_first_not_of(' ', colon + 1);
    const size_t end = line.find_last_not_of("\r\n");
    static_cast<Reply*>(context)->headers.emplace_back(
        line.substr(0, colon), value > end ? "" : line.substr(value, end - value + 1));
  }
  return size * count;
}

void set_text(CURL* curl, CURLoption option, const std::string& text) {
  if (!text.empty()) curl_easy_setopt(curl, option, text.c_str());
}

Reply fetch(const Request& request) {
  Reply reply;
  Receiving receiving{request, reply};
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  for (const std::string& header : request.headers) {
    headers.reset(curl_slist_append(headers.release(), header.c_str()));
  }
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, kTransferLimitSeconds);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &receiving);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &reply);
  if (!request.post_body.empty())
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.post_body.c_str());
  set_text(handle, CURLOPT_RANGE, request.range);
  set_text(handle, CURLOPT_PROXY, request.proxy);
  set_text(handle, CURLOPT_CAINFO, request.ca_file);
  set_text(handle, CURLOPT_CAPATH, request.ca_directory);
  set_text(handle, CURLOPT_SSLCERT, request.client_cert);
  set_text(handle, CURLOPT_SSLKEY, request.client_key);
  if (!request.ca_directory.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
  reply.code = curl_easy_perform(handle);
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
  return reply;
}

// A transfer on a thread of its own, for answers that do not end by themselves.
class BackgroundFetch {
 public:
  explicit BackgroundFetch(Request request) : request_(std::move(request)) {
    request_.progress = &received_;
    thread_ = std::thread([this] {
      reply_ = fetch(request_);
      done_ = true;
    });
  }
  ~BackgroundFetch() { thread_.join(); }

  size_t received() const { return received_; }
  bool done() const { return done_; }
  const Reply& reply() const { return reply_; }  // once done()

 private:
  Request request_;
  std::atomic<size_t> received_{0};
  std::atomic<bool> done_{false};
  Reply reply_;
  std::thread thread_;
};

constexpr char kBody[] = "0123456789";

Request to(const std::string& url) {
  Request request;
  request.url = url;
  return request;
}

ScriptedAnswer with_body(const std::string& body) {
  ScriptedAnswer answer;
  answer.body = body;
  return answer;
}

ScriptedAnswer with_status(int status) {
  ScriptedAnswer answer;
  answer.status = status;
  return answer;
}

ScriptedAnswer dripping(const std::string& body, size_t chunk_bytes,
                        std::chrono::milliseconds interval) {
  ScriptedAnswer answer = with_body(body);
  answer.chunk_bytes = chunk_bytes;
  answer.chunk_interval = interval;
  return answer;
}

OriginServer::Options https(bool require_client_certificate = false) {
  OriginServer::Options options;
  options.scheme = OriginServer::Scheme::kHttps;
  options.require_client_certificate = require_client_certificate;
  return options;
}

TEST(OriginServer, ServesTheScriptAndLogsTheRequestAsWritten) {
  OriginServer origin;
  ScriptedAnswer answer = with_body("<MPD/>");
  answer.headers = {{"Set-Cookie", "a=1"}};
  origin.serve("/live/manifest.mpd", answer);
  Request request = to(origin.url("/live/manifest.mpd?token=7"));
  request.headers = {"X-Probe: yes"};

  const Reply reply = fetch(request);

  EXPECT_EQ(reply.code, CURLE_OK);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "<MPD/>");
  EXPECT_EQ(reply.header("content-type"), "application/dash+xml");
  EXPECT_EQ(reply.header("Set-Cookie"), "a=1");
  const std::vector<LoggedRequest> requests = origin.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/live/manifest.mpd?token=7");
  EXPECT_EQ(requests[0].path, "/live/manifest.mpd");
  EXPECT_EQ(requests[0].header("x-probe"), "yes");
  EXPECT_EQ(requests[0].header("REMOTE_ADDR"), "");
  EXPECT_EQ(origin.request_count("/live/manifest.mpd"), 1u);
}

TEST(OriginServer, PathWithoutScriptAnswersNotFoundAndPostBodiesAreLogged) {
  OriginServer origin;
  Request request = to(origin.url("/licence"));
  request.post_body = "challenge";

  const Reply reply = fetch(request);

  EXPECT_EQ(reply.code, CURLE_OK);
  EXPECT_EQ(reply.status, 404);
  const std::vector<LoggedRequest> requests = origin.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, "challenge");
}

TEST(OriginServer, ServesByteRangesOfWholeAndDrippingBodies) {
  const struct {
    const char* range;
    long status;
    const char* body;
    const char* content_range;
  } cases[] = {
      {"2-5", 206, "2345", "bytes 2-5/10"}, {"8-20", 206, "89", "bytes 8-9/10"},
      {"-3", 206, "789", "bytes 7-9/10"},   {"7-", 206, "789", "bytes 7-9/10"},
      {"20-30", 416, "", "bytes */10"},     {"0-1,4-5", 200, kBody, ""},
  };
  for (const ScriptedAnswer& answer : {with_body(kBody), dripping(kBody, 1, 1ms)}) {
    OriginServer origin;
    origin.serve("/segment.m4s", answer);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.range) + " in chunks of " + std::to_string(answer.chunk_bytes));
      Request request = to(origin.url("/segment.m4s"));
      request.range = c.range;

      const Reply reply = fetch(request);

      EXPECT_EQ(reply.status, c.status);
      EXPECT_EQ(reply.body, c.body);
      EXPECT_EQ(reply.header("Content-Range"), c.content_range);
    }
  }
}

TEST(OriginServer, RedirectsWithTheScriptedStatus) {
  const struct {
    int scripted_status;
    long expected_status;
  } cases[] = {{200, 302}, {301, 301}, {307, 307}};
  for (const auto& c : cases) {
    OriginServer origin;
    ScriptedAnswer answer = with_status(c.scripted_status);
    answer.redirect_to = origin.url("/new.mpd");
    origin.serve("/old.mpd", answer);

    const Reply reply = fetch(to(origin.url("/old.mpd")));

    EXPECT_EQ(reply.status, c.expected_status);
    EXPECT_EQ(reply.header("Location"), origin.url("/new.mpd"));
  }
}

TEST(OriginServer, ServesAnswersInTurnAndKeepsTheLast) {
  OriginServer origin;
  origin.serve_in_turn("/manifest.mpd", {with_status(503), with_status(500), with_body("ok")});

  std::vector<long> statuses;
  statuses.reserve(4);
  for (int i = 0; i < 4; ++i) statuses.push_back(fetch(to(origin.url("/manifest.mpd"))).status);

  EXPECT_EQ(statuses, (std::vector<long>{503, 500, 200, 200}));
  EXPECT_EQ(origin.request_count("/manifest.mpd"), 4u);
}

TEST(OriginServer, ComputesAnswersByTheLongestPrefixUnlessAPathHasAScript) {
  OriginServer origin;
  origin.serve_computed(
      "/live/", [](const LoggedRequest& request) { return with_body("live " + request.target); });
  origin.serve_computed("/live/video/", [](const LoggedRequest&) { return with_status(404); });
  origin.serve("/live/manifest.mpd", with_body("<MPD/>"));

  EXPECT_EQ(fetch(to(origin.url("/live/audio/7.m4s?t=1"))).body, "live /live/audio/7.m4s?t=1");
  EXPECT_EQ(fetch(to(origin.url("/live/video/7.m4s"))).status, 404);
  EXPECT_EQ(fetch(to(origin.url("/live/manifest.mpd"))).body, "<MPD/>");
  EXPECT_EQ(fetch(to(origin.url("/other"))).status, 404);
  EXPECT_EQ(origin.requests().size(), 4u);
}

TEST(OriginServer, DrippingAnswerArrivesWholeInPieces) {
  const std::string body(300, 'x');
  OriginServer origin;
  origin.serve("/segment.m4s", dripping(body, 20, 10ms));

  const Reply reply = fetch(to(origin.url("/segment.m4s")));

  EXPECT_EQ(reply.code, CURLE_OK);
  EXPECT_EQ(reply.body, body);
  EXPECT_GT(reply.writes, 1u);
}

TEST(OriginServer, EndlessAnswerKeepsComing) {
  constexpr size_t kEnoughBytes = 1 << 20;
  OriginServer origin;
  ScriptedAnswer answer = with_body(kBody);
  answer.endless = true;
  origin.serve("/endless", answer);
  Request request = to(origin.url("/endless"));
  request.max_bytes = kEnoughBytes;

  const Reply reply = fetch(request);

  EXPECT_EQ(reply.code, CURLE_WRITE_ERROR);
  EXPECT_GT(reply.body.size(), kEnoughBytes);
  EXPECT_EQ(reply.body.substr(0, 20), std::string(kBody) + kBody);
}

// Each answer holds back what is left of it; destroying the server must end the transfer at once.
TEST(OriginServer, HeldBackAnswersEndPromptlyWhenTheServerGoes) {
  ScriptedAnswer stall = with_body(kBody);
  stall.stall_after_bytes = 4;
  ScriptedAnswer delay = with_body(kBody);
  delay.delay = 1h;
  ScriptedAnswer endless = dripping(kBody, 0, 1h);
  endless.endless = true;
  const struct {
    const char* name;
    ScriptedAnswer answer;
    size_t bytes_before_hold;
  } cases[] = {
      {"stall", stall, 4},
      {"delay", delay, 0},
      {"slow drip", dripping(kBody, 3, 1h), 3},
      {"slow endless", endless, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto origin = std::make_unique<OriginServer>();
    origin->serve("/held", c.answer);
    BackgroundFetch transfer(to(origin->url("/held")));
    ASSERT_TRUE(wait_until([&] {
      return origin->request_count("/held") == 1 && transfer.received() >= c.bytes_before_hold;
    }));

    const auto destroying = std::chrono::steady_clock::now();
    origin.reset();

    ASSERT_TRUE(wait_until([&] { return transfer.done(); }, 5s));
    EXPECT_LT(std::chrono::steady_clock::now() - destroying, 5s);
    EXPECT_NE(transfer.reply().code, CURLE_OK);
    EXPECT_EQ(transfer.received(), c.bytes_before_hold);
  }
}

TEST(OriginServer, HttpsVerifiesAgainstTheTestCaOnly) {
  const TestCertificates& certificates = test_certificates();
  const struct {
    const char* name;
    std::string ca_file;
    std::string ca_directory;
    CURLcode expected;
  } cases[] = {
      {"CA file", certificates.ca_file, "", CURLE_OK},
      {"CA directory", "", certificates.ca_directory, CURLE_OK},
      {"unrelated CA", certificates.other_ca_file, "", CURLE_PEER_FAILED_VERIFICATION},
  };
  OriginServer origin(https());
  origin.serve("/manifest.mpd", with_body("<MPD/>"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Request request = to(origin.url("/manifest.mpd"));
    request.ca_file = c.ca_file;
    request.ca_directory = c.ca_directory;

    const Reply reply = fetch(request);

    EXPECT_EQ(reply.code, c.expected) << curl_easy_strerror(reply.code);
    if (c.expected == CURLE_OK) {
      EXPECT_EQ(reply.body, "<MPD/>");
    }
  }
}

TEST(OriginServer, DemandsAClientCertificateOfTheTestCa) {
  const TestCertificates& certificates = test_certificates();
  OriginServer origin(https(/*require_client_certificate=*/true));
  origin.serve("/licence", with_body("granted"));
  Request without = to(origin.url("/licence"));
  without.ca_file = certificates.ca_file;
  Request with = without;
  with.client_cert = certificates.client_cert;
  with.client_key = certificates.client_key;

  EXPECT_NE(fetch(without).code, CURLE_OK);
  const Reply reply = fetch(with);
  EXPECT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
  EXPECT_EQ(reply.body, "granted");
  EXPECT_EQ(origin.request_count("/licence"), 1u);
}

TEST(OriginServer, AsProxyAnswersAbsoluteTargetsByTheirPath) {
  OriginServer::Options options;
  options.act_as_proxy = true;
  OriginServer proxy(options);
  proxy.serve("/live/manifest.mpd", with_body("<MPD/>"));
  Request request = to("http://media.example.invalid/live/manifest.mpd?x=1");
  request.proxy = proxy.url("");

  const Reply reply = fetch(request);

  EXPECT_EQ(reply.body, "<MPD/>");
  const std::vector<LoggedRequest> requests = proxy.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "http://media.example.invalid/live/manifest.mpd?x=1");
  EXPECT_EQ(requests[0].path, "/live/manifest.mpd");
}

}  // namespace
}  // namespace zavdash::test
