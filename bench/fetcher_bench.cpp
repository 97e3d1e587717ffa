// A document fetched through mpd_fecther_add_source, against the same document fetched by a plain
// libcurl easy transfer into a file, from the same loopback server in the same run. The fetcher
// may take at most 1.5 times as long as the plain transfer, plus 1 ms.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "figures.h"
#include "mpd_fetcher/fetcher.h"
#include "runtime/http_transfer.h"
#include "runtime/paths.h"
#include "support/wait.h"

namespace zavdash::bench {
namespace {

constexpr int64_t kSmallDocumentBytes = 10 * 1000;
constexpr int64_t kLargeDocumentBytes = 5 * 1000 * 1000;
constexpr double kLimitRatio = 1.5;
constexpr double kLimitSlackMs = 1.0;

std::string document_path(int64_t bytes) { return "/document" + std::to_string(bytes) + ".mpd"; }

// Serves one document of each size on the loopback. Unlike the tests' origin server it turns
// Nagle's algorithm off: with it on, each answer on a kept-alive connection waits tens of
// milliseconds for a delayed acknowledgement, and the benchmark would measure that wait instead
// of the fetcher.
class DocumentServer {
 public:
  DocumentServer() {
    server_.set_tcp_nodelay(true);
    for (const int64_t bytes : {kSmallDocumentBytes, kLargeDocumentBytes}) {
      const std::string body(static_cast<size_t>(bytes), 'm');
      server_.Get(document_path(bytes), [body](const httplib::Request&, httplib::Response& answer) {
        answer.set_content(body, "application/dash+xml");
      });
    }
    port_ = server_.bind_to_any_port(kLoopback);
    listener_ = std::thread([this] { server_.listen_after_bind(); });
    if (port_ <= 0 || !test::wait_until([this] { return server_.is_running(); }))
      throw std::runtime_error("the document server did not start");
  }
  ~DocumentServer() {
    server_.stop();
    listener_.join();
  }

  std::string url(int64_t bytes) const {
    return "http://" + std::string(kLoopback) + ":" + std::to_string(port_) + document_path(bytes);
  }

 private:
  static constexpr char kLoopback[] = "127.0.0.1";
  httplib::Server server_;
  int port_ = 0;
  std::thread listener_;
};

const DocumentServer& origin() {
  static const DocumentServer server;
  return server;
}

size_t write_to_file(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

// The yardstick: a fresh easy handle, straight into a file.
bool plain_transfer(const std::string& url, const std::string& path) {
  FILE* const file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  CURL* const easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &write_to_file);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
  const CURLcode result = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  return std::fclose(file) == 0 && result == CURLE_OK;
}

// Seconds that one transfer took; negative when it failed.
template <typename Transfer>
double timed(const Transfer& transfer) {
  const auto start = std::chrono::steady_clock::now();
  const bool done = transfer();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return done ? seconds : -1.0;
}

bool fetcher_transfer(const std::string& url) {
  char url_buffer[kFetchUrlBytes] = {};
  char path[kFetchPathBytes] = {};
  std::strncpy(url_buffer, url.c_str(), sizeof url_buffer - 1);
  return mpd_fecther_add_source(0, url_buffer, nullptr, nullptr, nullptr, path, kMpdXlinkIndex) ==
         kFetchDone;
}

// Each iteration fetches the document both ways, one after the other, so that both see the same
// machine state. The fetcher must run beside launch and terminate done by main().
void BM_FetcherAgainstPlainLibcurl(benchmark::State& state) {
  const std::string url = origin().url(state.range(0));
  const std::string plain_path = rooted_path(kDownloadDirectory) + "plain.mpd";
  double plain_s = 0.0;
  double fetcher_s = 0.0;
  for (auto _ : state) {
    const double plain = timed([&] { return plain_transfer(url, plain_path); });
    const double fetched = timed([&] { return fetcher_transfer(url); });
    if (plain < 0.0 || fetched < 0.0) return state.SkipWithError("a transfer failed");
    state.SetIterationTime(fetched);
    plain_s += plain;
    fetcher_s += fetched;
  }
  const double allowed_s =
      kLimitRatio * plain_s + kLimitSlackMs / 1000.0 * static_cast<double>(state.iterations());
  report_figure(state, fetcher_s, plain_s, allowed_s, "1.5 x plain libcurl + 1 ms");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FetcherAgainstPlainLibcurl)
    ->Arg(kSmallDocumentBytes)
    ->Arg(kLargeDocumentBytes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
}  // namespace zavdash::bench
