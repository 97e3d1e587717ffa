/*
 * Moves a fuzz process into a folder of its own and handles the files it puts there.
 * enter_scratch_root makes the folder, points ZAVDASH_ROOT at it and only then quiets the log,
 * because the level file's path depends on that variable. scratch_path depends on it too, so
 * harnesses ask for paths after that call.
 */
#include "fuzz_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "mpd_binding/xml_platform.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace zavdash::fuzz {
namespace {

// Level 0 keeps only error lines, and they go to the log file, which stays closed.
constexpr char kQuietLevel[] = "0\n";
constexpr char kLevelFile[] = "/dash/log_level";
constexpr char kRootTemplate[] = "/zavdash-fuzz-XXXXXX";
constexpr std::string_view kDocumentSeparator = "\n@@\n";

std::string g_root;

struct FileCloser {
  // unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
  void operator()(std::FILE* file) const { std::fclose(file); }
};

void remove_made_root() {
  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
}

// A fresh directory under `base`, removed at exit; empty when none could be made. Each process
// has its own, so that the workers of a run on several cores never share a file.
std::string make_root(const std::string& base) {
  std::string path = base + kRootTemplate;
  if (mkdtemp(path.data()) == nullptr) return {};
  g_root = path;
  // Registered after g_root was constructed, so at exit the handler runs before that string is
  // destroyed.
  std::atexit(remove_made_root);
  return path;
}

const char* base_folder() {
  for (const char* name : {"ZAVDASH_ROOT", "TMPDIR"}) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    if (value != nullptr && *value != '\0') return value;
  }
  return "/tmp";
}

void quiet_log() {
  const std::string directory = rooted_path(kWritableDirectory);
  std::error_code ignored;
  std::filesystem::create_directories(directory + "/dash", ignored);
  const std::string level = directory + kLevelFile;
  write_file(level, reinterpret_cast<const uint8_t*>(kQuietLevel), sizeof(kQuietLevel) - 1);
  IZavDashPb_read_loglevel();
  IZavDashPb_close_log_file();
}

}  // namespace

void enter_scratch_root() {
  const std::string root = make_root(base_folder());
  if (root.empty() || setenv("ZAVDASH_ROOT", root.c_str(), 1) != 0) {
    std::fprintf(stderr, "no scratch root\n");
    std::abort();
  }
  quiet_log();
}

void hold_xml_platform() { xmlbind::PlatformInitialize(); }

std::string scratch_path(const char* name) { return rooted_path("/") + name; }

TwoDocuments split_documents(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Just the first separator splits, and its newlines belong to neither part: "a\n@@\nb" is cut at
  // 1 and the second document starts at 1 + 4 = 5, giving "a" and "b".
  const size_t split = input.find(kDocumentSeparator);
  if (split == std::string_view::npos) return {input, {}, false};
  return {input.substr(0, split), input.substr(split + kDocumentSeparator.size()), true};
}

bool write_file(const std::string& path, std::string_view bytes) {
  return write_file(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool write_file(const std::string& path, const uint8_t* data, size_t size) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  // A zero size skips fwrite, so `data` may then be null. fflush brings out write errors that
  // buffering could hide until fclose, whose result the closer drops.
  return (size == 0 || std::fwrite(data, 1, size, file.get()) == size) &&
         std::fflush(file.get()) == 0;
}

}  // namespace zavdash::fuzz
