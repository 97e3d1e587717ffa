// A download written beside its final name and moved onto it only when it is complete, so that a
// failed download leaves the previous good file as it was. The download directory is writable by
// everyone: the temporary file is created exclusively, so a link planted there is never followed,
// and the rename replaces whatever entry holds the final name instead of writing through it.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace zavdash {

class DownloadFile {
 public:
  // Creates the temporary file in the final path's directory; null when that fails.
  static std::unique_ptr<DownloadFile> create(const std::string& final_path);
  // Removes the temporary file unless it was committed.
  ~DownloadFile();
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  // False when the bytes could not all be written.
  bool append(const char* data, size_t size);
  // Closes the temporary file and renames it onto the final path. False when the close or the
  // rename fails; the temporary file is then removed.
  bool commit();

 private:
  DownloadFile(FILE* stream, std::string final_path, std::string temporary_path);

  FILE* stream_;
  const std::string final_path_;
  const std::string temporary_path_;
  bool committed_ = false;
};

}  // namespace zavdash
