/*
 * Gives the end-to-end tests their media, their subprocesses and their way into the loaded module.
 * Test pictures are encoded by ffmpeg into the scratch root, then read back and handed to an
 * origin server. ffmpeg, ffprobe and dashplay go through run_bounded, which collects their output
 * in a file and kills them at a time limit. The module's operations are reached through a table of
 * slots, loaded on first use. That table and the encoded media are shared by the whole process.
 */
#include "e2e/e2e_media.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "support/scratch_root.h"
#include "support/wait.h"

extern char** environ;

namespace zavdash::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kFfmpegLimit{60};
constexpr std::chrono::seconds kFfprobeLimit{30};

std::string content_type_of(const fs::path& file) {
  return file.extension() == ".mpd" ? "application/dash+xml" : "video/mp4";
}

// The process id keeps processes apart even in a shared scratch root, and the atomic counter keeps
// threads apart: run-412-1.out, then run-412-2.out.
std::string next_output_file() {
  static std::atomic<int> runs{0};
  return test::scratch_root() + "/run-" + std::to_string(getpid()) + "-" + std::to_string(++runs) +
         ".out";
}

}  // namespace

// The lock is held through the encoding, so a second caller for the same name waits and then finds
// the entry. Only `name` is the key: a later call with other seconds or output gets the first
// result. The returned reference stays valid because std::map does not move its elements on
// insertion.
const Media& make_media(const std::string& name, int seconds,
                        const std::vector<std::string>& output) {
  static std::mutex mutex;
  static std::map<std::string, Media> made;
  const std::lock_guard<std::mutex> lock(mutex);
  const auto found = made.find(name);
  if (found != made.end()) return found->second;
  const std::string folder = test::scratch_root() + "/media/" + name;
  fs::create_directories(folder);
  // A group of exactly 25 frames with scene-cut detection off puts key frames at whole seconds,
  // where one-second segments can be cut.
  std::vector<std::string> arguments = {
      "-hide_banner",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      "testsrc2=size=320x180:rate=" + std::to_string(kFramesPerSecond),
      "-t",
      std::to_string(seconds),
      "-c:v",
      "libx264",
      "-preset",
      "ultrafast",
      "-pix_fmt",
      "yuv420p",
      "-g",
      std::to_string(kFramesPerSecond),
      "-keyint_min",
      std::to_string(kFramesPerSecond),
      "-sc_threshold",
      "0"};
  // `output` must not be empty: its last element is the file name, which is held back here and
  // added below with the folder in front.
  arguments.insert(arguments.end(), output.begin(), output.end() - 1);
  arguments.push_back(folder + "/" + output.back());
  const Run run = run_bounded(ZAVDASH_FFMPEG, arguments, kFfmpegLimit);
  // Nothing is stored on failure, so the next call for this name encodes again, and -y lets it
  // overwrite what was left behind.
  if (run.status != 0) throw std::runtime_error("ffmpeg failed for " + name + ": " + run.output);
  // The frame count is calculated, not measured: 4 seconds give 4 * 25 = 100.
  return made[name] = Media{folder, seconds * kFramesPerSecond};
}

test::ScriptedAnswer answer_of(const std::string& body, const std::string& content_type) {
  test::ScriptedAnswer answer;
  answer.body = body;
  answer.content_type = content_type;
  return answer;
}

void serve_folder(test::OriginServer& server, const std::string& prefix,
                  const std::string& folder) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string path = prefix;
    path += '/';
    path += fs::relative(entry.path(), folder).generic_string();
    server.serve(path, answer_of(read_file(entry.path()), content_type_of(entry.path())));
  }
}

// A file that cannot be opened gives an empty string, not an exception.
std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path);
}

const IZAV_DASH_MODULE_METHOD_T* loaded_module_table() {
  // If the lambda throws, the static stays uninitialised and the next call tries the loading
  // again.
  static const IZAV_DASH_MODULE_METHOD_T* const table = [] {
    if (dlopen(ZAVDASH_DRM_AGENT, RTLD_NOW | RTLD_GLOBAL) == nullptr) {
      throw std::runtime_error(std::string("the DRM agent does not load: ") + dlerror());
    }
    void* library = dlopen(ZAVDASH_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw std::runtime_error(std::string("no module: ") + dlerror());
    const auto* info =
        static_cast<const IZAV_DASH_MODULE_INFO_T*>(dlsym(library, "DASH_MODULE_INFO"));
    if (info == nullptr || info->ptMethods == nullptr) throw std::runtime_error("no descriptor");
    return info->ptMethods;
  }();
  return table;
}

namespace {
// These numbers must match the order of the module's table: operation_of casts the entry without a
// check, so a wrong one calls another function through the wrong type.
enum LifeSlot : uint32_t { kInit = 0, kTerminate = 1, kClose = 3, kPlay = 6, kStop = 9 };
}  // namespace

uint32_t init() { return operation_of<decltype(&IZavDashPb_Ctrl_Init)>(kInit)(); }
uint32_t terminate() { return operation_of<decltype(&IZavDashPb_Ctrl_Terminate)>(kTerminate)(); }
uint32_t play(uint32_t handle) {
  return operation_of<decltype(&IZAVDashPb_Ctrl_Play)>(kPlay)(handle, 0, 0);
}
uint32_t stop(uint32_t handle) {
  return operation_of<decltype(&IZavDashPb_Ctrl_Stop)>(kStop)(handle);
}
// Inside this namespace the name hides the POSIX close, so descriptors here need ::close.
uint32_t close(uint32_t handle) {
  return operation_of<decltype(&IZavDashPb_Ctrl_Close)>(kClose)(handle);
}
// When the stop fails, its error is returned and close is not called.
uint32_t stop_and_close(uint32_t handle) {
  const uint32_t stopped = stop(handle);
  return stopped != IZAV_DASH_PB_ERROR_CODE_OK ? stopped : close(handle);
}

void wait_until_serving(const test::OriginServer& origin) {
  const int connection = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(origin.port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    const char request[] = "GET /ready HTTP/1.0\r\n\r\n";
    if (write(connection, request, sizeof(request) - 1) > 0) {
      char answer[256];
      // Reads until the server closes the connection; the answer's status does not matter.
      while (read(connection, answer, sizeof(answer)) > 0) {
      }
    }
  }
  ::close(connection);
}

Run run_dashplay(const std::vector<std::string>& arguments, std::chrono::seconds limit) {
#ifdef ZAVDASH_LAUNCHER
  std::vector<std::string> words = {ZAVDASH_DASHPLAY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return run_bounded(ZAVDASH_LAUNCHER, words, limit);
#else
  return run_bounded(ZAVDASH_DASHPLAY, arguments, limit);
#endif
}

Run run_bounded(const std::string& program, const std::vector<std::string>& arguments,
                std::chrono::seconds limit) {
  // A file, unlike a pipe that nobody reads until the end, cannot fill up and block the child.
  const std::string output_file = next_output_file();
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // argv points into the strings of `words`, which must stay unchanged until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added, so stderr must be duplicated after stdout has been
  // redirected to the file.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Run run;
  if (spawned != 0) {
    run.output = "cannot start " + program;
    return run;
  }
  int status = 0;
  // The successful poll also reaps the child and fills in `status`, so it must not be waited for
  // again.
  const bool ended = test::wait_until([&] { return waitpid(child, &status, WNOHANG) == child; },
                                      std::chrono::duration_cast<std::chrono::milliseconds>(limit));
  if (!ended) {
    kill(child, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait ends soon and leaves no zombie.
    waitpid(child, &status, 0);
    run.output = program + " was killed after " + std::to_string(limit.count()) + " s\n";
  } else if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  run.output += read_file(output_file);
  return run;
}

int count_frames(const std::string& file) {
  const Run run = run_bounded(ZAVDASH_FFPROBE,
                              {"-v", "error", "-count_frames", "-select_streams", "v:0",
                               "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", file},
                              kFfprobeLimit);
  if (run.status != 0) return -1;
  try {
    // stoi stops at the newline, so "100\n" gives 100; it throws on empty output, as when there is
    // no video stream.
    return std::stoi(run.output);
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace zavdash::e2e
