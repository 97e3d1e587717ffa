// The one error type of the MPD document model. It is thrown by value with a fixed message text
// and caught only by the parser facade, which turns it into a result code. It is deliberately not
// a standard exception, so that a catch of std::exception never takes it.
#pragma once

#include <string>

namespace MPDSchema {

class all_exceptions {
 public:
  // Copies `text` and prints the error to standard output at once, whatever the log level, so
  // that the cause of a refused MPD is visible even when logging is off.
  explicit all_exceptions(const std::string& text);

  std::string message;
  std::string prefix;
};

}  // namespace MPDSchema
