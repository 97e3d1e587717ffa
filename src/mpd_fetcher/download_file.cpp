#include "mpd_fetcher/download_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "mpd_fetcher/fetcher_log.h"

namespace zavdash {
namespace {

constexpr char kTemporarySuffix[] = ".XXXXXX";

}  // namespace

std::unique_ptr<DownloadFile> DownloadFile::create(const std::string& final_path) {
  const std::string pattern = final_path + kTemporarySuffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // O_CREAT | O_EXCL: an existing entry of that name, a link included, fails the creation.
  const int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  FILE* stream = fdopen(descriptor, "w");
  if (stream == nullptr) {
    close(descriptor);
    unlink(name.data());
    return nullptr;
  }
  return std::unique_ptr<DownloadFile>(new DownloadFile(stream, final_path, name.data()));
}

DownloadFile::DownloadFile(FILE* stream, std::string final_path, std::string temporary_path)
    : stream_(stream),
      final_path_(std::move(final_path)),
      temporary_path_(std::move(temporary_path)) {}

DownloadFile::~DownloadFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (!committed_) unlink(temporary_path_.c_str());
}

bool DownloadFile::append(const char* data, size_t size) {
  return stream_ != nullptr && std::fwrite(data, 1, size, stream_) == size;
}

bool DownloadFile::commit() {
  FILE* stream = std::exchange(stream_, nullptr);
  if (stream == nullptr || std::fclose(stream) != 0) {
    FETCHER_LOG_ERROR(kAddSourceFunction, "file close error\n");
    return false;
  }
  if (std::rename(temporary_path_.c_str(), final_path_.c_str()) != 0) {
    FETCHER_LOG_ERROR(kAddSourceFunction, "file rename error\n");
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace zavdash
