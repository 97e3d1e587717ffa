// The messages that the module has posted to its control queue, read back by a test that runs no
// control thread.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/message_queue.h"

namespace zavdash::test {

// The ids of the messages queued so far, oldest first; they leave the queue. A marker message ends
// the reading, so that nothing blocks.
inline std::vector<int32_t> queued_messages() {
  constexpr int32_t kMarker = 0x7fff;
  const IZavDashPb_MSG_T marker{kMarker, 0};
  IZavDashPb_MSGSND(0, &marker);
  std::vector<int32_t> ids;
  for (IZavDashPb_MSG_T message{};
       IZavDashPb_MSGRCV(0, &message, 0) == 0 && message.msgtype != kMarker;)
    ids.push_back(message.msgtype);
  return ids;
}

}  // namespace zavdash::test
