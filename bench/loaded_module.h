// The module as the framework loads it: zavdash.so opened by dlopen and driven through its
// descriptor and operation table only. The DRM agent is loaded first and globally, so that the
// module's open of it by name finds it; the module stays loaded until the process ends, as the
// framework keeps it.
#pragma once

#include <cstdint>

#include "zavdash/dash_module.h"

namespace zavdash::bench {

enum Slot : uint32_t {
  kInit = 0,
  kTerminate = 1,
  kOpen = 2,
  kClose = 3,
  kPlay = 6,
  kStop = 9,
  kGetpbHandle = 39,
};

// Throws std::runtime_error when the module or the agent does not load.
const IZAV_DASH_MODULE_METHOD_T* module_table();

// The operation of `slot` with the function type of `Operation`.
template <typename Operation>
Operation operation(Slot slot) {
  return reinterpret_cast<Operation>(module_table()[slot]);
}

}  // namespace zavdash::bench
