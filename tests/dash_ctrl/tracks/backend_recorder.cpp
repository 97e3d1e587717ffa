// These definitions stand in front of the stand-in's own: the program's symbols are found before
// those of the shared library, which each one reaches again through RTLD_NEXT.
#include "backend_recorder.h"

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <mutex>

#include "dash_ctrl/controller_lock.h"
#include "zavpb_ctrl.h"

namespace zavdash::test {
namespace {

// Notes back-end calls for tests to compare with what they expect. A wrapper at the bottom passes
// its arguments to note(), then calls the function of the same name that next() looks up and
// returns its result; IZavPb_Ctrl_Get first tries answer_key(), which serves keys set through
// play_entry_key(). The calls, the keys and the under-lock count live in one shared instance,
// guarded by its own mutex. A test sets keys and clears old calls, runs an operation, then reads a
// copy of the list.
struct Recorder {
  std::mutex mutex;
  std::vector<BackendCall> calls;
  std::map<uint32_t, std::string> keys;
  int under_lock = 0;
};

Recorder& recorder() {
  static Recorder instance;
  return instance;
}

void note(BackendCall call) {
  // Asked before r.mutex is taken, so controller code is not entered with the recorder's mutex
  // held. r.mutex is free again before the wrapper forwards, so a call blocked in the back-end
  // does not stop other threads from recording.
  const bool locked = controller_held_by_this_thread();
  Recorder& r = recorder();
  const std::lock_guard<std::mutex> lock(r.mutex);
  if (locked) ++r.under_lock;
  r.calls.push_back(std::move(call));
}

template <typename Function>
Function next(const char* name) {
  // dlsym gives an untyped address, so Function has to match the exported signature; the compiler
  // cannot check it.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

uint32_t stream_of_key_item(uint32_t item) {
  if (item == IZAV_PB_CTRL_GET_VIDEO_ENTRY_KEY) return IZAV_PB_CTRL_STREAM_VIDEO;
  if (item == IZAV_PB_CTRL_GET_AUDIO_ENTRY_KEY) return IZAV_PB_CTRL_STREAM_AUDIO;
  if (item == IZAV_PB_CTRL_GET_SUBTITLE_ENTRY_KEY) return IZAV_PB_CTRL_STREAM_SUBTITLE;
  return 0;
}

// True with the key copied when the test set one for the item's stream.
bool answer_key(uint32_t item, void* value, uint32_t size) {
  Recorder& r = recorder();
  const std::lock_guard<std::mutex> lock(r.mutex);
  const auto key = r.keys.find(stream_of_key_item(item));
  // Size 0 has to be turned away here, because size - 1 below would wrap to a huge length.
  if (key == r.keys.end() || key->second.empty() || size == 0) return false;
  // Keeps one byte for the terminator: "0-0-1" read into 4 bytes is cut to "0-0".
  const size_t length = std::min<size_t>(key->second.size(), size - 1);
  std::memcpy(value, key->second.data(), length);
  static_cast<char*>(value)[length] = '\0';
  return true;
}

}  // namespace

std::vector<BackendCall> recorded_calls() {
  Recorder& r = recorder();
  const std::lock_guard<std::mutex> lock(r.mutex);
  return r.calls;
}

void forget_calls() {
  Recorder& r = recorder();
  const std::lock_guard<std::mutex> lock(r.mutex);
  // The keys and under_lock stay, so calls_under_lock() goes on counting across this.
  r.calls.clear();
}

void play_entry_key(uint32_t streamType, const std::string& key) {
  Recorder& r = recorder();
  const std::lock_guard<std::mutex> lock(r.mutex);
  r.keys[streamType] = key;
}

int calls_under_lock() {
  Recorder& r = recorder();
  const std::lock_guard<std::mutex> lock(r.mutex);
  return r.under_lock;
}

}  // namespace zavdash::test

using zavdash::test::next;
using zavdash::test::note;

extern "C" {

int32_t IZavPb_Ctrl_Get(uint32_t pbHandle, uint32_t item, void* value, uint32_t size) {
  // Noted before the key is answered, so a read that the test serves itself is in the list too.
  note({"Get", {item}, ""});
  if (zavdash::test::answer_key(item, value, size)) return 0;
  using Get = int32_t (*)(uint32_t, uint32_t, void*, uint32_t);
  return next<Get>("IZavPb_Ctrl_Get")(pbHandle, item, value, size);
}

int32_t IZavPb_Ctrl_DASH_Set(uint32_t pbHandle, uint32_t code) {
  note({"DASH_Set", {code}, ""});
  return next<int32_t (*)(uint32_t, uint32_t)>("IZavPb_Ctrl_DASH_Set")(pbHandle, code);
}

int32_t IZavPb_Ctrl_SetAudTrack(uint32_t pbHandle, uint16_t track) {
  note({"SetAudTrack", {track}, ""});
  return next<int32_t (*)(uint32_t, uint16_t)>("IZavPb_Ctrl_SetAudTrack")(pbHandle, track);
}

int32_t IZavPb_Ctrl_SetVidTrack(uint32_t pbHandle, uint16_t track) {
  note({"SetVidTrack", {track}, ""});
  return next<int32_t (*)(uint32_t, uint16_t)>("IZavPb_Ctrl_SetVidTrack")(pbHandle, track);
}

int32_t IZavPb_Ctrl_SetSubtitleShowHide(uint32_t pbHandle, uint8_t show) {
  note({"SetSubtitleShowHide", {show}, ""});
  return next<int32_t (*)(uint32_t, uint8_t)>("IZavPb_Ctrl_SetSubtitleShowHide")(pbHandle, show);
}

int32_t IZavPb_Ctrl_Set(uint32_t pbHandle, uint32_t type, void* value, uint32_t* size) {
  std::string text;
  // value is read as a font structure for this type only; other types are noted with an empty
  // text.
  if (type == IZAV_PB_CTRL_SET_TYPE_ADD_SUBTITLE_FONT && value != nullptr)
    text = static_cast<const IZAV_PB_CTRL_SUBTITLE_FONT_T*>(value)->au1Url;
  note({"Set", {type, size != nullptr ? *size : 0}, text});
  using Set = int32_t (*)(uint32_t, uint32_t, void*, uint32_t*);
  return next<Set>("IZavPb_Ctrl_Set")(pbHandle, type, value, size);
}

int32_t IZavPb_Ctrl_SetAc4Attr(uint32_t pbHandle, const IZAV_PB_CTRL_AC4_ATTR_T* attr) {
  note({"SetAc4Attr", {attr->u4Kind, attr->u4PreselectionTag, attr->u4Reserved}, ""});
  using SetAc4Attr = int32_t (*)(uint32_t, const IZAV_PB_CTRL_AC4_ATTR_T*);
  return next<SetAc4Attr>("IZavPb_Ctrl_SetAc4Attr")(pbHandle, attr);
}

int32_t IZavPb_Ctrl_SetMpeghAction(uint32_t pbHandle, const char* action, uint32_t size) {
  // The text is copied up to its terminator, while the size is the caller's own figure and may
  // count the terminator.
  note({"SetMpeghAction", {size}, action});
  using SetMpeghAction = int32_t (*)(uint32_t, const char*, uint32_t);
  return next<SetMpeghAction>("IZavPb_Ctrl_SetMpeghAction")(pbHandle, action, size);
}

int32_t IZavPb_Ctrl_SetMultiStreamInfo(uint32_t pbHandle,
                                       const IZAV_PB_CTRL_MULTI_STREAM_INFO_T* info) {
  // The three index slots are noted whatever u4Count says, so a test also sees what the unused
  // ones hold.
  note({"SetMultiStreamInfo",
        {info->u4Kind, info->u4Count, info->ai4AudioIndex[0], info->ai4AudioIndex[1],
         info->ai4AudioIndex[2]},
        ""});
  using SetMultiStreamInfo = int32_t (*)(uint32_t, const IZAV_PB_CTRL_MULTI_STREAM_INFO_T*);
  return next<SetMultiStreamInfo>("IZavPb_Ctrl_SetMultiStreamInfo")(pbHandle, info);
}
}
