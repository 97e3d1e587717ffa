#include "loaded_module.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace zavdash::bench {

const IZAV_DASH_MODULE_METHOD_T* module_table() {
  static const IZAV_DASH_MODULE_METHOD_T* const table = [] {
    if (dlopen(ZAVDASH_BENCH_DRM_AGENT, RTLD_NOW | RTLD_GLOBAL) == nullptr)
      throw std::runtime_error(std::string("the DRM agent does not load: ") + dlerror());
    void* const library = dlopen(ZAVDASH_BENCH_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw std::runtime_error(std::string("no module: ") + dlerror());
    const auto* info =
        static_cast<const IZAV_DASH_MODULE_INFO_T*>(dlsym(library, "DASH_MODULE_INFO"));
    if (info == nullptr || info->u4Version != IZAV_DASH_MODULE_INFO_VERSION ||
        info->ptMethods == nullptr)
      throw std::runtime_error("the module carries no descriptor");
    return info->ptMethods;
  }();
  return table;
}

}  // namespace zavdash::bench
