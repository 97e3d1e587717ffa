#include "module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace dashplay {

namespace {

// The module opens the DRM agent by its name alone. On the television the agent lies on the
// system's library path; here it is built beside the module, so it is loaded first, and the
// module's open by name then finds it among the loaded libraries.
void load_agent_beside(const std::string& module_path) {
  const std::string agent =
      module_path.substr(0, module_path.find_last_of('/') + 1) + "libzavdrm.so";
  if (access(agent.c_str(), R_OK) == 0) dlopen(agent.c_str(), RTLD_NOW | RTLD_GLOBAL);
}

}  // namespace

Module::Module(const std::string& path) {
  load_agent_beside(path);
  library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) {
    throw std::runtime_error("the module " + path + " could not be loaded (" + dlerror() + ")");
  }
  const auto* info =
      static_cast<const IZAV_DASH_MODULE_INFO_T*>(dlsym(library_, "DASH_MODULE_INFO"));
  if (info == nullptr || info->u4Version != IZAV_DASH_MODULE_INFO_VERSION ||
      info->ptMethods == nullptr) {
    dlclose(library_);
    throw std::runtime_error("the library " + path + " carries no module descriptor");
  }
  methods_ = info->ptMethods;
}

// The module stays loaded until the process ends, as the framework keeps it: its libraries hold
// process-wide state (the player's registry among them) that outlives Terminate.
Module::~Module() = default;

std::string default_module_path() {
  char self[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  std::string folder = length > 0 ? std::string(self, static_cast<size_t>(length)) : "";
  folder = folder.substr(0, folder.find_last_of('/'));  // .../bin
  folder = folder.substr(0, folder.find_last_of('/'));  // the prefix
  return folder + "/lib/zavdash.so";
}

}  // namespace dashplay
