// A stdio file that is closed with its owner, on every way out of a scope.
#pragma once

#include <cstdio>
#include <memory>

namespace zavdash {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace zavdash
