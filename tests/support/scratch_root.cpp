/*
 * Makes one temporary directory tree, publishes its path through the environment and keeps it in a
 * function-local static, so that the whole process shares one root. Writing the level file asks
 * for the root through the same accessor, so it makes the tree too when it comes first. Failures
 * are thrown; if making the root throws, the static stays unset and the next call tries again.
 */
#include "support/scratch_root.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace zavdash::test {
namespace {

// The directories that the module expects to exist on the television.
constexpr const char* kFixedDirectories[] = {
    "/data/vendor/3rd_rw",
    "/data/vendor/3rd_rw/dash",
    "/mnt/vendor/tmp/mpd/",
};
constexpr char kLevelFile[] = "/data/vendor/3rd_rw/dash/log_level";

std::string temporary_base() {
  const char* base = std::getenv("TMPDIR");
  return base != nullptr && *base != '\0' ? base : "/tmp";
}

std::string make_unique_directory() {
  const std::string pattern = temporary_base() + "/zavdash-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch root from " + pattern + ": " +
                             std::strerror(errno));
  }
  return name.data();
}

// Runs once, before any test thread starts: setenv is not safe beside other threads.
std::string make_scratch_root() {
  std::string root = make_unique_directory();
  for (const char* directory : kFixedDirectories) {
    // The entries are absolute, so they are appended as text; the path operator / would drop the
    // root.
    std::filesystem::create_directories(root + directory);
  }
  setenv("ZAVDASH_ROOT", root.c_str(), 1);
  return root;
}

}  // namespace

const std::string& scratch_root() {
  static const std::string root = make_scratch_root();
  return root;
}

void write_level_file(const std::string& text) {
  const std::string path = scratch_root() + kLevelFile;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  // Checked after close(), so that an error in flushing the buffered text is seen too.
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace zavdash::test
