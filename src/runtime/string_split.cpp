#include "runtime/string_split.h"

#include <cstring>
#include <memory>
#include <new>

#include "runtime/log.h"

namespace {

// A NUL-terminated copy of `text`, or null when it cannot be allocated.
std::unique_ptr<char[]> working_copy(const std::string& text) {
  std::unique_ptr<char[]> copy(new (std::nothrow) char[text.size() + 1]);
  if (copy) std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

std::vector<std::string> Dash_Tool_StringSplit(const std::string& text,
                                               const std::string& delimiters) {
  std::vector<std::string> pieces;
  if (text.empty() || delimiters.empty()) return pieces;
  const std::unique_ptr<char[]> text_copy = working_copy(text);
  if (!text_copy) {
    DASH_LOG_ERROR("new string fail \n");
    return pieces;
  }
  const std::unique_ptr<char[]> delimiter_copy = working_copy(delimiters);
  if (!delimiter_copy) {
    DASH_LOG_ERROR("new dilem fail \n");
    return pieces;
  }
  char* position = nullptr;
  for (char* piece = strtok_r(text_copy.get(), delimiter_copy.get(), &position); piece != nullptr;
       piece = strtok_r(nullptr, delimiter_copy.get(), &position))
    pieces.emplace_back(piece);
  return pieces;
}
