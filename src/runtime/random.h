// Random bytes from the system's random device. Safe on any thread.
#pragma once

#include <cstdint>

extern "C" {

// Fills `buf` with `len` bytes in one read of the device. 1 when all `len` bytes were read, else 0
// (the buffer may then hold part of them).
uint32_t IZavDashPb_get_random_number(void* buf, uint32_t len);
}
