// The module as the framework sees it: a library loaded by path, its descriptor, and the
// operations of its table. Nothing else of the module is used.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "zavdash/dash_module.h"

namespace dashplay {

// Slots of the operation table that dashplay calls.
enum Slot : uint32_t {
  kSlotInit = 0,
  kSlotTerminate = 1,
  kSlotOpen = 2,
  kSlotClose = 3,
  kSlotPlay = 6,
  kSlotPause = 7,
  kSlotSeek = 8,
  kSlotStop = 9,
  kSlotGetAudioTrackNumber = 12,
  kSlotSetAudioTrack = 13,
  kSlotGetSubtitleTrackNumber = 14,
  kSlotSetSubtitleTrack = 15,
  kSlotGetPlaybackState = 17,
  kSlotGetVideoStreamNum = 21,
  kSlotGetStreamQuality = 24,
  kSlotGetVideoStreamResolution = 25,
  kSlotSetVideoTrack = 33,
  kSlotGetVideoInfo = 36,
  kSlotGetpbHandle = 39,
  kSlotGetVideoTrackNumber = 41,
  kSlotGetPreSelectTrackNumber = 42,
  kSlotGetAudioCurIndex = 43,
  kSlotGetPreselectCurIndex = 44,
  kSlotGetSubtitleCurIndex = 45,
  kSlotGetVideoCurIndex = 46,
  kSlotGetAudioInfoIdx = 47,
  kSlotGetSubtitleInfoIdx = 48,
  kSlotGetVideoCodecs = 49,
  kSlotGetAudioCodec = 51,
  kSlotGetPreselection = 52,
  kSlotSetPreSelectTrack = 53,
  kSlotGetAudioLabelSizeByIdx = 61,
  kSlotGetAudioLabelByIdx = 62,
  kSlotGetPeriodID = 77,
};

class Module {
 public:
  // Loads the library; throws std::runtime_error with a plain sentence when it cannot.
  explicit Module(const std::string& path);
  ~Module();  // leaves the library loaded
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // The operation of `slot` as the function type of `Operation`, e.g.
  //   module.method<decltype(&IZavDashPb_Ctrl_Open)>(kSlotOpen)(...);
  // Null when the table leaves the slot empty.
  template <typename Operation>
  Operation method(Slot slot) const {
    return reinterpret_cast<Operation>(methods_[slot]);
  }

 private:
  void* library_ = nullptr;
  const IZAV_DASH_MODULE_METHOD_T* methods_ = nullptr;
};

// zavdash.so beside dashplay's own folder: <prefix>/bin/dashplay finds <prefix>/lib/zavdash.so.
std::string default_module_path();

}  // namespace dashplay
