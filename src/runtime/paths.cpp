#include "runtime/paths.h"

#include <cstdlib>

namespace zavdash {

std::string rooted_path(const std::string& fixed_path) {
  const char* root = std::getenv("ZAVDASH_ROOT");
  if (root == nullptr || *root == '\0') return fixed_path;
  return std::string(root) + fixed_path;
}

}  // namespace zavdash
