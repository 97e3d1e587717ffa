// What the end-to-end tests share: presentations made by ffmpeg once per test process under its
// scratch root, served from the loopback origin, bounded subprocesses, and ffprobe's frame count.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/origin_server.h"
#include "zavdash/dash_module.h"

namespace zavdash::e2e {

constexpr int kFramesPerSecond = 25;

// A folder of ffmpeg output under the scratch root, made on first use.
struct Media {
  std::string folder;
  int frames = 0;  // video frames that ffmpeg wrote
};

// `seconds` of a 320x180 test picture at 25 frames a second with a key frame every second, encoded
// with `output` (ffmpeg's output options, the file name relative to the folder last). Made once
// per process for each `name`.
const Media& make_media(const std::string& name, int seconds,
                        const std::vector<std::string>& output);

// The operation table of the module, loaded once and never unloaded, as the framework keeps it.
// The DRM agent is loaded first and globally, so that the module's open of it by name finds it.
const IZAV_DASH_MODULE_METHOD_T* loaded_module_table();

// The operation of `slot` with the function type of `Operation`.
template <typename Operation>
Operation operation_of(uint32_t slot) {
  return reinterpret_cast<Operation>(loaded_module_table()[slot]);
}

// The module's life and a playback's, through the table. A playing handle is stopped before it is
// closed, as the framework does; Close refuses it else.
uint32_t init();
uint32_t terminate();
uint32_t play(uint32_t handle);
uint32_t stop(uint32_t handle);
uint32_t close(uint32_t handle);
uint32_t stop_and_close(uint32_t handle);

// The origin starts its workers after it listens; one answered request shows that they run.
void wait_until_serving(const test::OriginServer& origin);

// A 200 answer of `body`.
test::ScriptedAnswer answer_of(const std::string& body,
                               const std::string& content_type = "application/dash+xml");

// Serves every file of `folder` (and its subfolders) under `prefix`, e.g. "/num" + "/init.m4s".
void serve_folder(test::OriginServer& server, const std::string& prefix, const std::string& folder);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);

struct Run {
  int status = -1;     // exit status; -1 when killed at the deadline or killed by a signal
  std::string output;  // standard output and error
};
// Runs `program` with `arguments`, killed when it outlives `limit`.
Run run_bounded(const std::string& program, const std::vector<std::string>& arguments,
                std::chrono::seconds limit);

// Runs dashplay with `arguments` as run_bounded does; a cross build runs it under its emulator.
Run run_dashplay(const std::vector<std::string>& arguments, std::chrono::seconds limit);

// Video frames that ffprobe decodes in `file`; -1 when it cannot read the file.
int count_frames(const std::string& file);

}  // namespace zavdash::e2e
