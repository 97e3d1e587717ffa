// The completion slot that Marlin and MS3 flows wait on, filled by the agent's callback.
#pragma once

#include <cstdint>
#include <mutex>

namespace zavdash {

// The turn of a Marlin or MS3 flow, held from its open to its close: they share the slot, so they
// run one after another. Waiting for the turn ends, untaken, when the handle's DRM work is
// cancelled after `epoch` or the DRM thread stops.
class MarlinTurn {
 public:
  MarlinTurn(uint32_t handle, uint32_t epoch);
  ~MarlinTurn();
  MarlinTurn(const MarlinTurn&) = delete;
  MarlinTurn& operator=(const MarlinTurn&) = delete;
  bool taken() const { return taken_; }

 private:
  bool taken_ = false;
};

// How many flows wait for the turn now.
uint32_t marlin_turn_waiters();

// Empties the slot before a processing starts, so that a completion arriving before the wait
// begins is kept.
void begin_completion();
// Waits until the completion arrives (true, `*result` set) or the handle's DRM work is cancelled
// after `epoch` or the DRM thread stops (false).
bool wait_for_completion(uint32_t handle, uint32_t epoch, int32_t* result);
// Sets or clears the mark that ends every wait (Terminate).
void stop_waits(bool stopping);

}  // namespace zavdash
