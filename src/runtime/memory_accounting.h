// Memory accounting: a list of recorded blocks and two byte counters, reset at initialisation and
// printed at termination and on each table update. The module's own allocations are never recorded,
// so unless an outside caller records blocks the totals stay 0.
//
// No lock: the list is touched only by initialisation, termination and the table update, which the
// controller serialises.
#pragma once

#include <cstdint>

#include "runtime/export.h"

extern "C" {

// One recorded block. The first node of the list is a zeroed sentinel.
struct Node {
  void* ptr;
  uint32_t size;
  Node* next;
};

// The sentinel, also the head; the tail is the sentinel while the list is empty. All null before
// the first IZavDashPb_Init_memUse.
extern Node* mem_list;
extern Node* mem_list_head;
extern Node* mem_list_tail;
// Bytes recorded as allocated and as released.
extern uint64_t malloc_mem;
extern uint64_t free_mem;

// Resets both counters and replaces the list by a fresh sentinel.
void IZavDashPb_Init_memUse(void);
// Logs both counters and the bytes still in use.
void IZavDashPb_Print_memUse(void);
// Records `size` bytes at `ptr` as allocated. Records nothing before the list exists.
ZAVDASH_EXPORT void InsertNode(void* ptr, uint32_t size);
// Records the first entry for `ptr` as released and forgets it; nothing when there is none.
ZAVDASH_EXPORT void DeleteNode(void* ptr);
// Logs every recorded entry, in order.
ZAVDASH_EXPORT void TraverseList(void);
// Releases every entry after `sentinel`, then the sentinel; null is accepted.
void DeleteTheList(Node* sentinel);
}

namespace zavdash {

// Releases the list with its sentinel, so that a module unloaded after Terminate leaves nothing.
void release_memory_accounting();

}  // namespace zavdash

namespace zavdash {

// Failure paths are tested by making each allocation fail in turn. Not exported from the module;
// while nothing is armed, IZavDashPb_malloc pays one relaxed atomic load.
//
// From now on IZavDashPb_malloc counts its calls on every thread, and call `failing_call`
// (counted from 1) answers null as if memory were short; 0 only counts.
void fail_allocation_at(uint64_t failing_call);
// Ends the counting and the failing; the count stays readable.
void stop_failing_allocations();
// The calls of IZavDashPb_malloc since the last fail_allocation_at.
uint64_t counted_allocations();
// Asked by IZavDashPb_malloc on each call: true when this call is the one to fail.
bool allocation_is_to_fail();

}  // namespace zavdash
