// The white and black lists of base URLs of one segment table.
//
// An MPD may offer one level (the MPD, the first period, its first video adaptation set or that
// set's first representation) with several base URLs, each with a DVB priority, weight and
// service location. The table keeps them in two doubly linked lists: the white list of URLs that
// may still be used, in ascending priority, and the black list of those that failed, newest at the
// tail. The white-list head is the URL in use, drawn by weight among the nodes of the best
// priority. A failure moves every node of the failed node's priority or service location to the
// black list, for good; a live update carries the failures over into the new table.
//
// Service locations are compared whole. Priorities are compared as unsigned 64-bit numbers.
//
// No lock: the caller holds the controller mutex, or owns the table outright while building it.
#pragma once

#include <cstdint>

#include "dash_table/records.h"
#include "runtime/export.h"

namespace zavdash {

// Size of the service-location buffers of the queries below: 20 characters and the terminator.
inline constexpr uint32_t kServiceLocationSize = 21;

// Values of IZAV_DASH_TABLE_T::u4Position: the level that supplies the white list.
enum BaseUrlLevel : uint32_t {
  kBaseUrlLevelNone = 0,
  kBaseUrlLevelMpd = 1,
  kBaseUrlLevelPeriod = 2,
  kBaseUrlLevelAdaptationSet = 3,
  kBaseUrlLevelRepresentation = 4,
};

// Moves every node of `new_table`'s white list that shares the priority, or the service location,
// of a node of `old_table`'s black list to the tail of `new_table`'s black list, after a weighted
// pick, and picks again among what remains. Nothing happens when `new_table` has no list level;
// the old black list is read only when `old_table` (null accepted) has a list level. 0 when the new
// white list still has a node (or there is no list), 1 when every new base URL had failed before.
uint32_t carry_over_black_list(const IZAV_DASH_TABLE_T* old_table, IZAV_DASH_TABLE_T& new_table);

// Failover after a failed request for `failed_url` (null or empty: only a fresh weighted pick).
// The first white-list node whose URL names the failed URL gives a priority and a service location
// (an absolute node URL names it when it is a prefix; a relative one also when it follows a slash
// inside it); every white-list node with that priority or location moves to the black list and a
// new head is drawn. A failed URL that names only a black-list node changes nothing.
// 0 a head is in use; 1 the white list was or became empty, or no node of either list names the
// URL; 4 no table.
uint32_t fail_over_base_url(IZAV_DASH_TABLE_T* table, const char* failed_url);

}  // namespace zavdash

extern "C" {

// A new node with copies of the record's URL and service location (each only when not empty), its
// priority and weight; null for a missing record or when memory is short.
IZAV_DASH_BASEURL_NODE_T* IZavDashPb_Table_BaseURLAlloc(const IZAV_DASH_BASEURL_T* record);

// The node's texts and the node; accepts null. Unlinking is the caller's.
void DashPb_Table_freeBaseURLNode(IZAV_DASH_BASEURL_NODE_T* node);

// Inserts `node` before the first node of priority greater than or equal to its own, else at the
// tail; so within one priority the node inserted last comes first.
void DashPb_Table_insertBaseURLByPriority(IZAV_DASH_BASEURL_NODE_T* node,
                                          IZAV_DASH_BASEURL_NODE_T** head,
                                          IZAV_DASH_BASEURL_NODE_T** tail);

// Finds the first level with two or more base URLs, fills the white list from it (leaving out each
// record whose priority and service location match a node of the list at `black_head`) and sets
// u4Position (0 when no level has several). 0 done; 1 out of memory (the nodes inserted so far
// stay, u4Position is left alone); 4 a table without presentation record.
uint32_t IZavDashPb_Table_multiBaseURLInit(const IZAV_DASH_BASEURL_NODE_T* black_head,
                                           IZAV_DASH_TABLE_T* table);

// The weighted pick: draws a node of the head's priority group in proportion to its weight and
// moves it to the head. 0 done (also for a group of one or a weight sum of 0); 1 an empty list.
uint32_t DashPb_Table_arrangeBaseURL(IZAV_DASH_BASEURL_NODE_T** head,
                                     IZAV_DASH_BASEURL_NODE_T** tail);

// The operations below take a handle and work on its current table.

// fail_over_base_url() on the handle's table (none for a handle of 4 or more).
uint32_t IZavDashPb_Table_handleBaseUrl(uint32_t handle, const char* failedUrl);

// `*out` receives the URL of the white-list head (not a copy). 0, or 1 for an empty list, no table
// or no `out`.
uint32_t DashPb_Table_getBaseURL(uint32_t handle, const char** out);

// The URL of the white-list head (not a copy), or null without a table or with an empty list.
ZAVDASH_EXPORT const char* IZavDashPb_Table_GetHeadBaseUrl(uint32_t handle);

// Copies the service location in use into `out` (kServiceLocationSize bytes, at most 20
// characters, always terminated): the white-list head's when the list has nodes (nothing when the
// head has none), else the first one found on the first base URL of the MPD, the first period, its
// first video adaptation set and that set's first representation. 0 found (or taken from the
// head); 1 none, no table or no `out`.
uint32_t IZavDashPb_Table_getCurrentServiceLocation(uint32_t handle, char* out);

// As IZavDashPb_Table_getCurrentServiceLocation(), but the location of the base URL that failed
// last comes first, while the black list has nodes.
uint32_t IZavDashPb_Table_getCurrentErrorServiceLocation(uint32_t handle, char* out);
}
