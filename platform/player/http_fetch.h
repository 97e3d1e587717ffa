// One kept-alive libcurl handle per stream of a player, and the settings its requests carry.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace zavpb {

struct HttpSettings {
  std::string proxy;
  std::vector<std::string> headers;  // "Name: value"
  std::string ca_file;
};

struct ByteRange {
  uint64_t first = 0;
  uint64_t last = 0;
};

struct FetchResult {
  bool transferred = false;  // an answer arrived in full
  long http_status = 0;
  std::string body;
  uint64_t elapsed_us = 0;
  std::string local_ip;
};

// Bounds of one download: generous for real segments, small enough to stop a stuck server.
constexpr long kConnectTimeoutMs = 10000;
constexpr long kTransferTimeoutMs = 120000;
constexpr size_t kSegmentSizeLimitBytes = 64u * 1024u * 1024u;

class HttpFetcher {
 public:
  HttpFetcher();
  ~HttpFetcher();
  HttpFetcher(const HttpFetcher&) = delete;
  HttpFetcher& operator=(const HttpFetcher&) = delete;

  // Downloads `url` (the byte range when given); gives up early once `abort` is set.
  FetchResult fetch(const std::string& url, const ByteRange* range, const HttpSettings& settings,
                    const std::atomic<bool>& abort);

 private:
  CURL* easy_;
};

}  // namespace zavpb
