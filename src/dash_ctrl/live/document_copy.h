// A copy of a playback's MPD file that the refresh thread reads without the controller mutex: a
// segment request may merge an on-request xlink into the file meanwhile. Made under the mutex;
// the copy is removed with the object.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace zavdash {

class DocumentCopy {
 public:
  explicit DocumentCopy(const std::string& path) : path_(path + ".copy") {
    std::error_code failed;
    copied_ = std::filesystem::copy_file(path, path_,
                                         std::filesystem::copy_options::overwrite_existing, failed);
  }
  ~DocumentCopy() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  DocumentCopy(const DocumentCopy&) = delete;
  DocumentCopy& operator=(const DocumentCopy&) = delete;

  // False when the file could not be copied, e.g. in a full download directory.
  bool copied() const { return copied_; }
  char* path() { return path_.data(); }

 private:
  std::string path_;
  bool copied_ = false;
};

}  // namespace zavdash
