#include "e2e/e2e_media.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

std::string next_output_file() {
  static std::atomic<int> runs{0};
  return test::scratch_root() + "/run-" + std::to_string(getpid()) + "-" + std::to_string(++runs) +
         ".out";
}

}  // namespace

const Media& make_media(const std::string& name, int seconds,
                        const std::vector<std::string>& output) {
  static std::mutex mutex;
  static std::map<std::string, Media> made;
  const std::lock_guard<std::mutex> lock(mutex);
  const auto found = made.find(name);
  if (found != made.end()) return found->second;
  const std::string folder = test::scratch_root() + "/media/" + name;
  fs::create_directories(folder);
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
  arguments.insert(arguments.end(), output.begin(), output.end() - 1);
  arguments.push_back(folder + "/" + output.back());
  const Run run = run_bounded(ZAVDASH_FFMPEG, arguments, kFfmpegLimit);
  if (run.status != 0) throw std::runtime_error("ffmpeg failed for " + name + ": " + run.output);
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
  const std::string output_file = next_output_file();
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
  const bool ended = test::wait_until([&] { return waitpid(child, &status, WNOHANG) == child; },
                                      std::chrono::duration_cast<std::chrono::milliseconds>(limit));
  if (!ended) {
    kill(child, SIGKILL);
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
    return std::stoi(run.output);
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace zavdash::e2e
