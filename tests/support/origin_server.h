// A real origin server on loopback for the tests, over HTTP or HTTPS (cpp-httplib). Each path
// answers from a script that the test may change at any time; every request is logged. Byte
// ranges are served as the client asks. The server stops, and releases any answer it holds back,
// when it is destroyed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zavdash::test {

// How one path answers.
struct ScriptedAnswer {
  int status = 200;
  std::string body;
  std::string content_type = "application/dash+xml";
  std::vector<std::pair<std::string, std::string>> headers;  // e.g. {"Set-Cookie", "a=1"}
  std::string redirect_to;  // when set, answer `status` (a 3xx) with this Location
  // Hold the answer back this long before anything is sent (until the server stops at most).
  std::chrono::milliseconds delay{0};
  // Send the body in chunks of this many bytes, `chunk_interval` apart (0: all at once).
  size_t chunk_bytes = 0;
  std::chrono::milliseconds chunk_interval{0};
  // After this many body bytes, send nothing more until the server stops (0: no stall).
  size_t stall_after_bytes = 0;
  // Send `body` again and again without end (until the server stops).
  bool endless = false;
};

struct LoggedRequest {
  std::string method;
  std::string target;  // as the client wrote it; absolute through a proxy
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;                                   // as received, e.g. a POST's
  std::string header(const std::string& name) const;  // case-insensitive; empty when absent
};

class OriginServer {
 public:
  enum class Scheme { kHttp, kHttps };
  struct Options {
    Scheme scheme = Scheme::kHttp;
    bool require_client_certificate = false;  // HTTPS only: a client certificate of the test CA
    bool act_as_proxy = false;                // answer absolute targets too, by their path
  };

  OriginServer();
  explicit OriginServer(Options options);
  ~OriginServer();
  OriginServer(const OriginServer&) = delete;
  OriginServer& operator=(const OriginServer&) = delete;

  // "http://127.0.0.1:<port>" + path (or https).
  std::string url(const std::string& path) const;
  uint16_t port() const;

  // Every later request for `path` gets `answer`; a path without a script answers 404.
  void serve(const std::string& path, ScriptedAnswer answer);
  // The answers in turn, one request each; the last one stays.
  void serve_in_turn(const std::string& path, std::vector<ScriptedAnswer> answers);
  // Every later request whose path starts with `prefix`, and has no script of its own, gets what
  // `answer` makes of it at that moment; the longest matching prefix answers. `answer` runs on a
  // server worker, without the server's lock, and must not outlive what it captures.
  using ComputedAnswer = std::function<ScriptedAnswer(const LoggedRequest&)>;
  void serve_computed(const std::string& prefix, ComputedAnswer answer);

  std::vector<LoggedRequest> requests() const;
  size_t request_count(const std::string& path) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Made once per test process in its scratch root: a CA, a server certificate for 127.0.0.1 signed
// by it, a client certificate signed by it, and a second CA that signed nothing of these.
struct TestCertificates {
  std::string ca_file;       // PEM
  std::string ca_directory;  // holds the CA under its hashed name, for CURLOPT_CAPATH
  std::string server_cert;
  std::string server_key;
  std::string client_cert;
  std::string client_key;
  std::string other_ca_file;
};
const TestCertificates& test_certificates();

}  // namespace zavdash::test
