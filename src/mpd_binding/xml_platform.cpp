/*
 * Starts or stops the XML library when the holder count leaves or reaches zero. One mutex spans
 * both the count and the library call, so no caller returns while another thread's start is half
 * done.
 */
#include "mpd_binding/xml_platform.h"

#include <mutex>
#include <xercesc/util/PlatformUtils.hpp>

namespace xmlbind {
namespace {

std::mutex& platform_mutex() {
  static std::mutex mutex;
  return mutex;
}

int g_holders = 0;  // guarded by platform_mutex()

}  // namespace

void PlatformInitialize() {
  const std::lock_guard<std::mutex> lock(platform_mutex());
  if (g_holders == 0) xercesc::XMLPlatformUtils::Initialize();
  ++g_holders;
}

void PlatformTerminate() {
  const std::lock_guard<std::mutex> lock(platform_mutex());
  if (g_holders == 0) return;
  if (--g_holders == 0) xercesc::XMLPlatformUtils::Terminate();
}

int PlatformHolders() {
  const std::lock_guard<std::mutex> lock(platform_mutex());
  return g_holders;
}

}  // namespace xmlbind
