// The module allocator: every record and string of the module comes from it, zero-filled, and
// goes back through it. Safe on any thread.
#pragma once

#include <cstdint>

#include "runtime/export.h"

extern "C" {

// A zero-filled block of `count` bytes, or null when memory is exhausted.
ZAVDASH_EXPORT void* IZavDashPb_malloc(uint32_t count);
// Releases a block of IZavDashPb_malloc; null is accepted.
ZAVDASH_EXPORT void IZavDashPb_free(void* block);
}
