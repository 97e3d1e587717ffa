// The XML library's process-wide start and stop. The library keeps global state that its
// Initialize and Terminate set up and tear down without any lock of their own, so every start and
// stop of the module goes through these calls, which serialise them and count the holders: the
// library is started by the first holder and stopped when the last one lets go. Every loaded
// document holds the platform for as long as it lives, so that a parser instance that terminates
// early cannot pull the library away from a document that another instance still reads.
#pragma once

namespace xmlbind {

// Starts the library on the first call; later calls only count. Raises the library's own
// exception when the start fails (the count is then unchanged). Safe on any thread.
void PlatformInitialize();

// Drops one count; the last one stops the library. A call without a matching start is ignored.
void PlatformTerminate();

// The number of holders now (for tests and checks).
int PlatformHolders();

// Holds the platform for its own lifetime.
class PlatformHold {
 public:
  PlatformHold() { PlatformInitialize(); }
  ~PlatformHold() { PlatformTerminate(); }
  PlatformHold(const PlatformHold&) : PlatformHold() {}
  PlatformHold& operator=(const PlatformHold&) { return *this; }
};

}  // namespace xmlbind
