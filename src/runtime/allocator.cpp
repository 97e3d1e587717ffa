/*
 * Serves zero-filled blocks from the C heap, with a switch that forces failures.
 */
#include "runtime/allocator.h"

#include <cstdlib>

#include "runtime/memory_accounting.h"

extern "C" {

void* IZavDashPb_malloc(uint32_t count) {
  if (zavdash::allocation_is_to_fail()) return nullptr;
  return std::calloc(1, count);
}

void IZavDashPb_free(void* block) { std::free(block); }
}
