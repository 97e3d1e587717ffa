#include "support/origin_server.h"

#include <httplib.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "support/wait.h"

namespace zavdash::test {
namespace {

constexpr char kLoopback[] = "127.0.0.1";
// Held-back answers each keep a worker, so a test may hold many at once.
constexpr size_t kWorkerThreads = 24;
// An idle kept-alive connection delays the destructor by up to this much.
constexpr time_t kKeepAliveSeconds = 1;
constexpr std::chrono::seconds kStartLimit{20};

// Headers that the library adds to each request from the connection; the client never wrote them.
constexpr const char* kConnectionHeaders[] = {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR",
                                              "LOCAL_PORT"};

bool equal_ignoring_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool is_connection_header(const std::string& name) {
  return std::any_of(std::begin(kConnectionHeaders), std::end(kConnectionHeaders),
                     [&](const char* added) { return equal_ignoring_case(name, added); });
}

// "http://host:port/a/b" -> "/a/b"; a target that is not absolute is already a path.
std::string path_of_absolute(const std::string& target) {
  const size_t scheme_end = target.find("://");
  if (scheme_end == std::string::npos) return target;
  const size_t path_start = target.find('/', scheme_end + 3);
  return path_start == std::string::npos ? "/" : target.substr(path_start);
}

bool is_absolute(const std::string& target) { return target.find("://") != std::string::npos; }

// Raised once, when the server stops; everything that holds an answer back waits on it.
class StopSignal {
 public:
  void raise() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      raised_ = true;
    }
    changed_.notify_all();
  }
  // True when the signal was raised within `limit`.
  bool wait_for(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return raised_; });
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

struct Script {
  std::vector<ScriptedAnswer> answers;
  size_t next = 0;
};

// Sends one answer's body piece by piece, as its script says; `sent_` counts what this response has
// sent, for the stall.
class BodySender {
 public:
  BodySender(const ScriptedAnswer& answer, StopSignal& stop) : answer_(answer), stop_(stop) {}

  // Sends at most `limit` bytes of the body from `offset`; false ends the response early.
  bool send(size_t offset, size_t limit, httplib::DataSink& sink) {
    if (stalled()) {
      stop_.wait();
      return false;
    }
    size_t bytes = std::min(limit, answer_.body.size() - offset);
    if (answer_.chunk_bytes > 0) bytes = std::min(bytes, answer_.chunk_bytes);
    if (answer_.stall_after_bytes > 0) bytes = std::min(bytes, answer_.stall_after_bytes - sent_);
    if (!sink.write(answer_.body.data() + offset, bytes)) return false;
    sent_ += bytes;
    const bool more = bytes < limit;
    return !(more && answer_.chunk_interval.count() > 0 && stop_.wait_for(answer_.chunk_interval));
  }

  // Sends the body again and again; `offset` counts what the response has sent so far. An empty
  // body has nothing to repeat, so the response is held open instead.
  bool send_endless(size_t offset, httplib::DataSink& sink) {
    if (answer_.body.empty()) {
      stop_.wait();
      return false;
    }
    return send(offset % answer_.body.size(), SIZE_MAX, sink);
  }

 private:
  bool stalled() const {
    return answer_.stall_after_bytes > 0 && sent_ >= answer_.stall_after_bytes;
  }

  const ScriptedAnswer answer_;
  StopSignal& stop_;
  size_t sent_ = 0;
};

bool needs_provider(const ScriptedAnswer& answer) {
  return answer.chunk_bytes > 0 || answer.stall_after_bytes > 0;
}

// The bytes of a body that a request gets.
struct Selection {
  enum class Kind { kWhole, kPart, kUnsatisfiable };
  Kind kind = Kind::kWhole;
  size_t start = 0;
  size_t length = 0;
};

Selection unsatisfiable() { return {Selection::Kind::kUnsatisfiable, 0, 0}; }

// A single range is served as a part. A request for several ranges gets the whole body, which HTTP
// allows. In the library's form a range is (first, last), -1 where either is absent.
Selection select_bytes(const httplib::Ranges& ranges, size_t size) {
  if (ranges.size() != 1) return {Selection::Kind::kWhole, 0, size};
  const auto [first, last] = ranges.front();
  if (first < 0) {  // the last `last` bytes
    if (last <= 0 || size == 0) return unsatisfiable();
    const size_t length = std::min(static_cast<size_t>(last), size);
    return {Selection::Kind::kPart, size - length, length};
  }
  const auto start = static_cast<size_t>(first);
  if (start >= size || (last >= 0 && last < first)) return unsatisfiable();
  const size_t end = last < 0 ? size - 1 : std::min(static_cast<size_t>(last), size - 1);
  return {Selection::Kind::kPart, start, end - start + 1};
}

std::string content_range(const Selection& selection, size_t size) {
  if (selection.kind == Selection::Kind::kUnsatisfiable) return "bytes */" + std::to_string(size);
  return "bytes " + std::to_string(selection.start) + "-" +
         std::to_string(selection.start + selection.length - 1) + "/" + std::to_string(size);
}

// The library would cut the body to the requested ranges after the handler, but this version gets
// the edges wrong (a range past the end, a range of a provided body). The ranges are taken out of
// the library's own, mutable request so that only the handler applies them.
httplib::Ranges take_ranges(const httplib::Request& request) {
  auto& ranges = const_cast<httplib::Request&>(request).ranges;
  httplib::Ranges taken;
  taken.swap(ranges);
  return taken;
}

}  // namespace

std::string LoggedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (equal_ignoring_case(key, name)) return value;
  }
  return {};
}

struct OriginServer::State {
  Options options;
  std::unique_ptr<httplib::Server> server;
  std::thread listener;
  std::atomic<bool> listener_ended{false};
  uint16_t port = 0;
  StopSignal stop;

  mutable std::mutex mutex;  // guards scripts and log
  std::map<std::string, Script> scripts;
  std::map<std::string, ComputedAnswer> computed;  // by path prefix
  std::vector<LoggedRequest> log;

  std::string request_path(const httplib::Request& request) const {
    if (options.act_as_proxy && is_absolute(request.target)) return path_of_absolute(request.path);
    return request.path;
  }

  LoggedRequest record(const httplib::Request& request, const std::string& path) {
    LoggedRequest logged{request.method, request.target, path, {}, request.body};
    for (const auto& [name, value] : request.headers) {
      if (!is_connection_header(name)) logged.headers.emplace_back(name, value);
    }
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(logged);
    return logged;
  }

  std::optional<ScriptedAnswer> take_answer(const LoggedRequest& request) {
    ComputedAnswer compute;
    {
      std::lock_guard<std::mutex> lock(mutex);
      const auto found = scripts.find(request.path);
      if (found != scripts.end() && !found->second.answers.empty()) {
        Script& script = found->second;
        const ScriptedAnswer& answer = script.answers[script.next];
        if (script.next + 1 < script.answers.size()) ++script.next;
        return answer;
      }
      compute = computed_for(request.path);
    }
    if (!compute) return std::nullopt;
    return compute(request);
  }

  // The computed answer of the longest prefix of `path`; empty when none matches.
  ComputedAnswer computed_for(const std::string& path) const {
    const ComputedAnswer* best = nullptr;
    size_t best_length = 0;
    for (const auto& [prefix, answer] : computed) {
      if (path.compare(0, prefix.size(), prefix) == 0 &&
          (best == nullptr || prefix.size() > best_length)) {
        best = &answer;
        best_length = prefix.size();
      }
    }
    return best == nullptr ? ComputedAnswer{} : *best;
  }

  void handle(const httplib::Request& request, httplib::Response& response) {
    const httplib::Ranges ranges = take_ranges(request);
    const std::string path = request_path(request);
    const std::optional<ScriptedAnswer> answer = take_answer(record(request, path));
    if (!answer) {
      response.status = 404;
      response.set_content("no script for " + path + "\n", "text/plain");
      return;
    }
    if (answer->delay.count() > 0 && stop.wait_for(answer->delay)) return break_off(response);
    answer_with(*answer, ranges, response);
  }

  // The server stopped while the answer was held back: promise a body and send none of it, so that
  // the client sees the transfer fail.
  static void break_off(httplib::Response& response) {
    response.status = 200;
    response.set_content_provider(
        1, "application/octet-stream", [](size_t, size_t, httplib::DataSink&) { return false; },
        nullptr);
  }

  void answer_with(const ScriptedAnswer& answer, const httplib::Ranges& ranges,
                   httplib::Response& response) {
    response.status = answer.status;
    if (!answer.redirect_to.empty()) {
      if (answer.status == 200) response.status = 302;
      response.set_header("Location", answer.redirect_to);
    }
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    if (answer.endless) return send_endless(answer, response);
    const Selection selection = response.status == 200
                                    ? select_bytes(ranges, answer.body.size())
                                    : Selection{Selection::Kind::kWhole, 0, answer.body.size()};
    if (selection.kind != Selection::Kind::kWhole) {
      response.set_header("Content-Range", content_range(selection, answer.body.size()));
    }
    if (selection.kind == Selection::Kind::kUnsatisfiable) {
      response.status = 416;
      return;
    }
    if (selection.kind == Selection::Kind::kPart) response.status = 206;
    send_bytes(answer, selection, response);
  }

  void send_bytes(const ScriptedAnswer& answer, const Selection& selection,
                  httplib::Response& response) {
    if (!needs_provider(answer)) {
      response.set_content(answer.body.substr(selection.start, selection.length),
                           answer.content_type);
      return;
    }
    auto sender = std::make_shared<BodySender>(answer, stop);
    response.set_content_provider(
        selection.length, answer.content_type,
        [sender, start = selection.start](size_t offset, size_t length, httplib::DataSink& sink) {
          return sender->send(start + offset, length, sink);
        });
  }

  void send_endless(const ScriptedAnswer& answer, httplib::Response& response) {
    auto sender = std::make_shared<BodySender>(answer, stop);
    response.set_chunked_content_provider(answer.content_type,
                                          [sender](size_t offset, httplib::DataSink& sink) {
                                            return sender->send_endless(offset, sink);
                                          });
  }

  void route_every_method() {
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
      handle(request, response);
    };
    const std::string any = ".*";
    server->Get(any, handler);  // also HEAD
    server->Post(any, handler);
    server->Put(any, handler);
    server->Patch(any, handler);
    server->Delete(any, handler);
    server->Options(any, handler);
  }
};

namespace {

std::unique_ptr<httplib::Server> make_server(const OriginServer::Options& options) {
  if (options.scheme == OriginServer::Scheme::kHttp) return std::make_unique<httplib::Server>();
  const TestCertificates& certificates = test_certificates();
  const char* client_ca =
      options.require_client_certificate ? certificates.ca_file.c_str() : nullptr;
  auto server = std::make_unique<httplib::SSLServer>(certificates.server_cert.c_str(),
                                                     certificates.server_key.c_str(), client_ca);
  if (!server->is_valid()) throw std::runtime_error("the test certificates do not load");
  return server;
}

}  // namespace

OriginServer::OriginServer() : OriginServer(Options{}) {}

OriginServer::OriginServer(Options options) : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.options = options;
  state.server = make_server(options);
  state.server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  state.server->set_keep_alive_timeout(kKeepAliveSeconds);
  // Answers on a kept-alive connection must not wait for a delayed acknowledgement.
  state.server->set_tcp_nodelay(true);
  state.route_every_method();
  const int port = state.server->bind_to_any_port(kLoopback);
  if (port <= 0) throw std::runtime_error("cannot bind the origin server to the loopback");
  state.port = static_cast<uint16_t>(port);
  state.listener = std::thread([&state] {
    state.server->listen_after_bind();
    state.listener_ended = true;
  });
  const bool ready = wait_until(
      [&state] { return state.server->is_running() || state.listener_ended; }, kStartLimit);
  if (ready && state.server->is_running()) return;
  state.server->stop();
  state.listener.join();
  throw std::runtime_error("the origin server did not start");
}

OriginServer::~OriginServer() {
  state_->stop.raise();
  state_->server->stop();
  state_->listener.join();
}

std::string OriginServer::url(const std::string& path) const {
  const char* scheme = state_->options.scheme == Scheme::kHttps ? "https" : "http";
  return std::string(scheme) + "://" + kLoopback + ":" + std::to_string(state_->port) + path;
}

uint16_t OriginServer::port() const { return state_->port; }

void OriginServer::serve(const std::string& path, ScriptedAnswer answer) {
  serve_in_turn(path, {std::move(answer)});
}

void OriginServer::serve_in_turn(const std::string& path, std::vector<ScriptedAnswer> answers) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->scripts[path] = Script{std::move(answers), 0};
}

void OriginServer::serve_computed(const std::string& prefix, ComputedAnswer answer) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->computed[prefix] = std::move(answer);
}

std::vector<LoggedRequest> OriginServer::requests() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->log;
}

size_t OriginServer::request_count(const std::string& path) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return static_cast<size_t>(std::count_if(state_->log.begin(), state_->log.end(),
                                           [&](const LoggedRequest& r) { return r.path == path; }));
}

}  // namespace zavdash::test
