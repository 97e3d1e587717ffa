// The text of the document model's or the binding's error that an action throws, for tests of
// refused input.
#pragma once

#include <functional>
#include <string>

#include "mpd_binding/errors.h"
#include "mpd_parser/all_exceptions.h"

namespace zavdash::test {

// The message of the MPDSchema::all_exceptions that `action` throws; "(nothing thrown)" when it
// returns normally. Other exceptions pass through and fail the test.
inline std::string model_error(const std::function<void()>& action) {
  try {
    action();
  } catch (const MPDSchema::all_exceptions& error) {
    return error.message;
  }
  return "(nothing thrown)";
}

// The message of the binding's error (an xmlbind::Exception) that `action` throws, as it left the
// binding; "(nothing thrown)" when it returns normally. Other exceptions, the document model's own
// included, pass through and fail the test.
inline std::string binding_error(const std::function<void()>& action) {
  try {
    action();
  } catch (const xmlbind::Exception& error) {
    return error.message();
  }
  return "(nothing thrown)";
}

}  // namespace zavdash::test
