#include "mpd_parser/all_exceptions.h"

#include <cstdio>

namespace MPDSchema {

namespace {
constexpr char kPrefix[] = "all_exceptions: Error:";
}  // namespace

all_exceptions::all_exceptions(const std::string& text) : message(text), prefix(kPrefix) {
  std::printf("All_exceptions : %s %s\n", prefix.c_str(), message.c_str());
  std::fflush(stdout);
}

}  // namespace MPDSchema
