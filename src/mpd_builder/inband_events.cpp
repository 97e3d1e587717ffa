/*
 * Builds an array of in-band event records inside a holder that frees it on every early exit,
 * exceptions included. The caller's outputs are written only after the last record is filled, so
 * they never show a partial array. Each text is copied into its record separately, and the first
 * copy that fails ends the build.
 */
#include "mpd_builder/inband_events.h"

#include <string>

#include "dash_table/record_memory.h"
#include "mpd_builder/copy_string.h"
#include "runtime/allocator.h"
#include "runtime/log.h"

namespace {

constexpr uint32_t kDone = 0;
constexpr uint32_t kFailed = 3;

// Owns the array under construction: releases its texts and the array unless it is handed out.
class PendingEvents {
 public:
  // Takes ownership of `events`; null is allowed and leaves the destructor nothing to do.
  PendingEvents(IZAV_DASH_INBANDEVENT_T* events, uint32_t count) : events_(events), count_(count) {}
  // A copy would free the same array a second time.
  PendingEvents(const PendingEvents&) = delete;
  PendingEvents& operator=(const PendingEvents&) = delete;
  ~PendingEvents() {
    if (events_ == nullptr) return;
    // Covers all records, filled or not, and comes before the array is freed, because the texts
    // are reachable only through it.
    for (uint32_t i = 0; i < count_; ++i) IZavDashPb_Table_free_InbandEvent(&events_[i]);
    IZavDashPb_free(events_);
  }
  IZAV_DASH_INBANDEVENT_T* get() const { return events_; }
  IZAV_DASH_INBANDEVENT_T* release() {
    IZAV_DASH_INBANDEVENT_T* const events = events_;
    // Disarms the destructor, which makes the caller the sole owner.
    events_ = nullptr;
    return events;
  }

 private:
  IZAV_DASH_INBANDEVENT_T* events_;
  uint32_t count_;
};

bool copy_scheme(const MPDSchema::CDescriptorType& stream, IZAV_DASH_INBANDEVENT_T& event) {
  if (!stream.schemeIdUri().exists()) return true;
  std::string scheme;
  try {
    scheme = stream.schemeIdUri().value();
  } catch (...) {  // the binding's error or its text conversion's
    MPD_LOG_INFO("receive inbandevent stream uri fail \n");
    return false;
  }
  if (mpeg_dash_copy_string(scheme, &event.pu1SchemeIdUri) != kDone) {
    MPD_LOG_INFO("Copy InbandEventStream schemeIdUri error\n");
    return false;
  }
  return true;
}

bool fill_event(const MPDSchema::CDescriptorType& stream, IZAV_DASH_INBANDEVENT_T& event) {
  if (!copy_scheme(stream, event)) return false;
  // An absent attribute skips the copy, so only a present one can fail.
  if (stream.value().exists() &&
      mpeg_dash_copy_string(stream.value().value(), &event.pu1Value) != kDone) {
    MPD_LOG_INFO("Copy InbandEventStream value2 error\n");
    return false;
  }
  if (stream.id().exists() && mpeg_dash_copy_string(stream.id().value(), &event.pu1Id) != kDone) {
    MPD_LOG_INFO("Copy InbandEventStream id error\n");
    return false;
  }
  return true;
}

}  // namespace

uint32_t mpeg_dash_create_inbandEvent(const MPDSchema::CRepresentationBaseType* view,
                                      IZAV_DASH_INBANDEVENT_T** events, uint32_t* count) {
  if (view == nullptr || events == nullptr || count == nullptr) {
    MPD_LOG_ERROR("invalid parameter\n");
    return kFailed;
  }
  const auto streams = view->InbandEventStream();
  const uint32_t stream_count = static_cast<uint32_t>(streams.count());
  MPD_LOG_MAIN("eventCount=%d\n", static_cast<int>(stream_count));
  if (stream_count == 0) {
    *events = nullptr;
    *count = 0;
    return kDone;
  }
  // Computed in 64 bits because the allocator takes a 32-bit size: a larger product would be cut
  // to a block too small for the records. Such a count yields null and is reported as lack of
  // memory.
  const uint64_t bytes = uint64_t{stream_count} * sizeof(IZAV_DASH_INBANDEVENT_T);
  PendingEvents pending(bytes > UINT32_MAX ? nullptr
                                           : static_cast<IZAV_DASH_INBANDEVENT_T*>(
                                                 IZavDashPb_malloc(static_cast<uint32_t>(bytes))),
                        stream_count);
  if (pending.get() == nullptr) {
    MPD_LOG_ERROR("no enough memory\n");
    return kFailed;
  }
  for (uint32_t i = 0; i < stream_count; ++i) {
    // Returning here runs the destructor of `pending`, which releases the records filled so far.
    if (!fill_event(streams[i], pending.get()[i])) return kFailed;
  }
  *count = stream_count;
  *events = pending.release();
  return kDone;
}
