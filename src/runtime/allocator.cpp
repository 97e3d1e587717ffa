#include "runtime/allocator.h"

#include <cstdlib>

extern "C" {

void* IZavDashPb_malloc(uint32_t count) { return std::calloc(1, count); }

void IZavDashPb_free(void* block) { std::free(block); }
}
