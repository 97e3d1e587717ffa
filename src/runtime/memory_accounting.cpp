/*
 * Keeps a singly linked list of recorded blocks behind a sentinel, with running totals of bytes
 * recorded and released. IZavDashPb_Init_memUse builds the sentinel that InsertNode appends behind
 * and DeleteNode searches from; without it both do nothing. Separately, three atomics number
 * allocation calls while armed and pick the one that is to fail.
 */
#include "runtime/memory_accounting.h"

#include <atomic>
#include <cstdlib>

#include "runtime/log.h"

Node* mem_list = nullptr;
Node* mem_list_head = nullptr;
Node* mem_list_tail = nullptr;
uint64_t malloc_mem = 0;
uint64_t free_mem = 0;

namespace {

// Accounting nodes come from the platform allocator, so that they never count themselves.
Node* new_node(void* ptr, uint32_t size) {
  Node* node = static_cast<Node*>(std::calloc(1, sizeof(Node)));
  if (node == nullptr) return nullptr;
  node->ptr = ptr;
  node->size = size;
  return node;
}

unsigned long long as_printed(uint64_t bytes) { return static_cast<unsigned long long>(bytes); }

constexpr uint64_t kOnlyCounting = 0;

std::atomic<bool> g_allocations_armed{false};
std::atomic<uint64_t> g_allocation_calls{0};
std::atomic<uint64_t> g_failing_call{kOnlyCounting};

}  // namespace

namespace zavdash {

void fail_allocation_at(uint64_t failing_call) {
  // Disarmed first and armed last, so that a call finding the flag down is not counted while the
  // other two values change.
  g_allocations_armed.store(false);
  g_allocation_calls.store(0);
  g_failing_call.store(failing_call);
  g_allocations_armed.store(true);
}

void stop_failing_allocations() { g_allocations_armed.store(false); }

uint64_t counted_allocations() { return g_allocation_calls.load(); }

bool allocation_is_to_fail() {
  if (!g_allocations_armed.load(std::memory_order_relaxed)) return false;
  // fetch_add returns the count before this call: with failing_call 3, the third call gets 2 + 1 =
  // 3 and fails. Numbers start at 1, so kOnlyCounting matches none.
  const uint64_t call = g_allocation_calls.fetch_add(1) + 1;
  return call == g_failing_call.load();
}

}  // namespace zavdash

extern "C" {

void IZavDashPb_Init_memUse(void) {
  malloc_mem = 0;
  free_mem = 0;
  DeleteTheList(mem_list);
  mem_list = new_node(nullptr, 0);
  mem_list_head = mem_list;
  mem_list_tail = mem_list;
  if (mem_list == nullptr) {
    DASH_LOG_ERROR("malloc memory fail \n");
    return;
  }
  DASH_LOG_MAIN("init mem use %llu,  mem free %llu\n", as_printed(malloc_mem),
                as_printed(free_mem));
}

void IZavDashPb_Print_memUse(void) {
  DASH_LOG_MAIN("mem use %llu,  mem free %llu\n", as_printed(malloc_mem), as_printed(free_mem));
  DASH_LOG_MAIN("mem used %llu\n", as_printed(malloc_mem - free_mem));
}

void InsertNode(void* ptr, uint32_t size) {
  if (mem_list_tail == nullptr) return;
  Node* node = new_node(ptr, size);
  if (node == nullptr) {
    DASH_LOG_ERROR("error malloc mem use %llu,  mem free %llu\n", as_printed(malloc_mem),
                   as_printed(free_mem));
    return;
  }
  // Linked and counted only once the node exists, so a failed node leaves list and total
  // unchanged.
  mem_list_tail->next = node;
  mem_list_tail = node;
  malloc_mem += size;
}

void DeleteNode(void* ptr) {
  if (mem_list == nullptr) return;
  // Starting at the sentinel gives even the first entry a predecessor to unlink it from, and the
  // sentinel's own null `ptr` is never compared.
  Node* previous = mem_list;
  while (previous->next != nullptr && previous->next->ptr != ptr) previous = previous->next;
  Node* found = previous->next;
  if (found == nullptr) return;
  previous->next = found->next;
  // Without this step the next InsertNode would write through the freed node.
  if (mem_list_tail == found) mem_list_tail = previous;
  free_mem += found->size;
  std::free(found);
}

void TraverseList(void) {
  if (mem_list == nullptr) return;
  for (const Node* node = mem_list->next; node != nullptr; node = node->next)
    DASH_LOG_MAIN("point is %p mem size is %u\n", node->ptr, node->size);
}

void DeleteTheList(Node* sentinel) {
  while (sentinel != nullptr) {
    Node* next = sentinel->next;
    std::free(sentinel);
    sentinel = next;
  }
}
}

namespace zavdash {

void release_memory_accounting() {
  DeleteTheList(mem_list);
  // Cleared so that a later IZavDashPb_Init_memUse does not free the old list again.
  mem_list = nullptr;
  mem_list_head = nullptr;
  mem_list_tail = nullptr;
}

}  // namespace zavdash
