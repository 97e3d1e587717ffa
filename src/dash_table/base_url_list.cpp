/*
 * Keeps a table's base URLs on two linked lists and steers playback to the one at the head of the
 * white list. IZavDashPb_Table_multiBaseURLInit() picks one level and inserts its records by
 * priority; DashPb_Table_arrangeBaseURL() then draws a head by weight, and a failure moves nodes
 * to the black list and draws again. Nodes are moved between the lists without being freed, so a
 * URL handed out stays readable after a failover. The carry-over into a new table depends on
 * u4Position, which has to be set before it runs.
 */
#include "dash_table/base_url_list.h"

#include <cstring>

#include "dash_table/record_memory.h"
#include "dash_table/table.h"
#include "dash_table/url_join.h"
#include "runtime/allocator.h"
#include "runtime/bounded_copy.h"
#include "runtime/log.h"
#include "runtime/random.h"

namespace zavdash {
namespace {

constexpr uint32_t kDone = 0;
constexpr uint32_t kFailed = 1;
constexpr uint32_t kInvalidArgument = 4;
// A level with a single base URL makes no list, as a failure would leave nothing to switch to.
constexpr uint32_t kMinimumListSize = 2;
constexpr char kTableGoneText[] = "current table is NULL, maybe the table had been destroied!\n";

// Holds references to the table's own pointers, not copies: assigning list.head or list.tail in
// the helpers below rewrites the table, even through a const NodeList. The pointers it is built
// from must outlive it.
struct NodeList {
  IZAV_DASH_BASEURL_NODE_T*& head;
  IZAV_DASH_BASEURL_NODE_T*& tail;
};

NodeList white_list(IZAV_DASH_TABLE_T& table) {
  return {table.ptWhiteListHead, table.ptWhiteListTail};
}

NodeList black_list(IZAV_DASH_TABLE_T& table) {
  return {table.ptBlackListHead, table.ptBlackListTail};
}

const char* printable(const char* text) { return text != nullptr ? text : ""; }

bool is_empty(const char* text) { return text == nullptr || text[0] == '\0'; }

// Two missing texts do not count as the same text. Base URLs without a service location thus do
// not share one, and the failure of such a URL spreads by priority alone.
bool same_text(const char* left, const char* right) {
  return left != nullptr && right != nullptr && std::strcmp(left, right) == 0;
}

// The size includes the terminator, so memcpy brings it along. The text must not be null; the
// caller owns the copy, which is null when memory is short.
char* copy_text(const char* text) {
  const size_t size = std::strlen(text) + 1;
  char* const copy = static_cast<char*>(IZavDashPb_malloc(static_cast<uint32_t>(size)));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

// A missing neighbour means that the node sits at that end, so the list's own pointer takes the
// change; removing the sole node sets head and tail to null. The node must be on this very list,
// or the ends of the wrong list are rewritten.
void unlink(IZAV_DASH_BASEURL_NODE_T* node, NodeList list) {
  if (node->ptPrev != nullptr) {
    node->ptPrev->ptNext = node->ptNext;
  } else {
    list.head = node->ptNext;
  }
  if (node->ptNext != nullptr) {
    node->ptNext->ptPrev = node->ptPrev;
  } else {
    list.tail = node->ptPrev;
  }
  node->ptPrev = nullptr;
  node->ptNext = nullptr;
}

// Overwrites both links, so a node has to leave its former list first. On an empty list the node
// becomes head and tail at once.
void append(IZAV_DASH_BASEURL_NODE_T* node, NodeList list) {
  node->ptPrev = list.tail;
  node->ptNext = nullptr;
  if (list.tail != nullptr) {
    list.tail->ptNext = node;
  } else {
    list.head = node;
  }
  list.tail = node;
}

void push_front(IZAV_DASH_BASEURL_NODE_T* node, NodeList list) {
  node->ptPrev = nullptr;
  node->ptNext = list.head;
  if (list.head != nullptr) {
    list.head->ptPrev = node;
  } else {
    list.tail = node;
  }
  list.head = node;
}

// The array of base URLs of one level, as a view.
struct LevelUrls {
  uint32_t count;
  const IZAV_DASH_BASEURL_T* records;
  // A count without an array is taken as no base URLs, so true also means that the records may be
  // read.
  bool has_several() const { return records != nullptr && count >= kMinimumListSize; }
};

// The first level with several base URLs. A missing period, video adaptation set or
// representation ends the search.
uint32_t find_list_level(const IZAV_DASH_MPD_T& mpd, LevelUrls& urls) {
  // `urls` is set before each test, so it belongs to the level that is returned; with
  // kBaseUrlLevelNone it shows the level looked at last and must not be used. With one base URL on
  // the MPD and three on the period, the period wins and the MPD's one stays out of the list.
  urls = {mpd.u4BaseUrlSize, mpd.ptBaseUrls};
  if (urls.has_several()) return kBaseUrlLevelMpd;
  const IZAV_DASH_PERIOD_T* const period = mpd.ptPeriods;
  if (period == nullptr) return kBaseUrlLevelNone;
  urls = {period->u4BaseUrlSize, period->ptBaseUrls};
  if (urls.has_several()) return kBaseUrlLevelPeriod;
  if (period->u4VideoAdaptationSetSize == 0 || period->ptVideoAdaptationSets == nullptr) {
    return kBaseUrlLevelNone;
  }
  const IZAV_DASH_ADAPTATIONSET_T& video = period->ptVideoAdaptationSets[0];
  urls = {video.u4BaseUrlSize, video.ptBaseUrls};
  if (urls.has_several()) return kBaseUrlLevelAdaptationSet;
  if (video.u4RepresentationSize == 0 || video.ptRepresentations == nullptr) {
    return kBaseUrlLevelNone;
  }
  const IZAV_DASH_REPRESENTATION_T& representation = video.ptRepresentations[0];
  urls = {representation.u4BaseUrlSize, representation.ptBaseUrls};
  if (urls.has_several()) return kBaseUrlLevelRepresentation;
  return kBaseUrlLevelNone;
}

// Both the priority and the service location must match, which is narrower than the failover's
// test, where either is enough. A record without a service location is therefore not held back
// here.
bool failed_before(const IZAV_DASH_BASEURL_T& record, const IZAV_DASH_BASEURL_NODE_T* black_head) {
  for (const IZAV_DASH_BASEURL_NODE_T* node = black_head; node != nullptr; node = node->ptNext) {
    if (node->u8Priority == record.u8Priority &&
        same_text(node->pu1ServiceLocation, record.pu1ServiceLocation)) {
      return true;
    }
  }
  return false;
}

// Whether the failed request went to this base URL. The player reports relative base URLs already
// resolved against the MPD's location, so a relative one counts when it starts a path step.
bool names_base_url(const char* failed_url, const char* base_url) {
  // An empty base URL would be a prefix of every text, so it is ruled out before the comparison.
  if (is_empty(base_url)) return false;
  const size_t length = std::strlen(base_url);
  if (std::strncmp(failed_url, base_url, length) == 0) return true;
  if (is_absolute_url(base_url)) return false;
  // The search goes on one character after a refused hit, so that a hit inside a path step does
  // not hide a later good one. For the base "video/", a failed URL with "/myvideo/1.mp4" is
  // refused because a 'y' stands before the hit, while one with "/video/1.mp4" is accepted.
  for (const char* found = std::strstr(failed_url, base_url); found != nullptr;
       found = std::strstr(found + 1, base_url)) {
    if (found > failed_url && found[-1] == '/') return true;
  }
  return false;
}

// Walks from the head, so in the white list the URL in use is tried first when several nodes fit
// the failed URL.
IZAV_DASH_BASEURL_NODE_T* find_named(IZAV_DASH_BASEURL_NODE_T* head, const char* failed_url) {
  for (IZAV_DASH_BASEURL_NODE_T* node = head; node != nullptr; node = node->ptNext) {
    if (names_base_url(failed_url, node->pu1Url)) return node;
  }
  return nullptr;
}

// Moves every white-list node of `priority` or of `location` (null: no location matches) to the
// tail of the black list, in white-list order.
template <typename LogRemoval>
void black_list_matching(IZAV_DASH_TABLE_T& table, uint64_t priority, const char* location,
                         LogRemoval log_removal) {
  IZAV_DASH_BASEURL_NODE_T* node = table.ptWhiteListHead;
  while (node != nullptr) {
    // Fetched before the move, because unlink() and append() rewrite the node's links and the walk
    // would otherwise end or stray into the black list.
    IZAV_DASH_BASEURL_NODE_T* const next = node->ptNext;
    // Either match is enough. With priority 1 and location "a", the nodes (1, a), (1, b) and (2,
    // a) move and (3, c) stays.
    if (node->u8Priority == priority || same_text(node->pu1ServiceLocation, location)) {
      log_removal(*node);
      unlink(node, white_list(table));
      append(node, black_list(table));
    }
    node = next;
  }
}

uint32_t pick_head(IZAV_DASH_TABLE_T& table) {
  return DashPb_Table_arrangeBaseURL(&table.ptWhiteListHead, &table.ptWhiteListTail);
}

// A uniform draw below `weight_sum`; 0 when the random device fails.
uint64_t draw_pick_value(uint64_t weight_sum) {
  uint32_t random_value = 0;
  if (IZavDashPb_get_random_number(&random_value, sizeof(random_value)) != 1) random_value = 0;
  // `weight_sum` is the divisor and must not be 0; the pick returns earlier in that case. With a
  // sum of 4, a random value of 10 gives 2, and the result lies between 0 and 3.
  const uint64_t pick_value = random_value % weight_sum;
  DASH_LOG_MAIN_AS("DashPb_Table_arrangeBaseURL", "Randem num is: %d, wight sum is: %llu.\n",
                   static_cast<int>(pick_value), static_cast<unsigned long long>(weight_sum));
  return pick_value;
}

IZAV_DASH_TABLE_T* table_of(uint32_t handle) {
  // A handle out of range looks like one without a table, so callers need a single null test.
  return handle < kHandleCount ? dash_url_table[handle] : nullptr;
}

const char* first_record_location(uint32_t count, const IZAV_DASH_BASEURL_T* records) {
  return count > 0 && records != nullptr ? records[0].pu1ServiceLocation : nullptr;
}

// The service location on the first base URL of the MPD, the first period, its first video
// adaptation set and that set's first representation, in that order; null for none.
const char* first_level_location(const IZAV_DASH_MPD_T& mpd) {
  const char* location = first_record_location(mpd.u4BaseUrlSize, mpd.ptBaseUrls);
  const IZAV_DASH_PERIOD_T* const period = mpd.ptPeriods;
  // When the period is missing, `location` is still null here, so one return serves both the find
  // and the dead end. The two returns below work the same way.
  if (location != nullptr || period == nullptr) return location;
  location = first_record_location(period->u4BaseUrlSize, period->ptBaseUrls);
  if (location != nullptr || period->u4VideoAdaptationSetSize == 0 ||
      period->ptVideoAdaptationSets == nullptr) {
    return location;
  }
  const IZAV_DASH_ADAPTATIONSET_T& video = period->ptVideoAdaptationSets[0];
  location = first_record_location(video.u4BaseUrlSize, video.ptBaseUrls);
  if (location != nullptr || video.u4RepresentationSize == 0 ||
      video.ptRepresentations == nullptr) {
    return location;
  }
  const IZAV_DASH_REPRESENTATION_T& representation = video.ptRepresentations[0];
  return first_record_location(representation.u4BaseUrlSize, representation.ptBaseUrls);
}

void copy_location(const char* location, char* out) {
  // Passes the fixed size, not the size of the caller's buffer, so `out` must really have
  // kServiceLocationSize bytes.
  copy_bounded(out, kServiceLocationSize, location);
}

constexpr char kCurrentLocationName[] = "IZavDashPb_Table_getCurrentServiceLocation";

// The location in use, without the closing line of a success.
bool find_current_location(const IZAV_DASH_TABLE_T& table, char* out) {
  if (out == nullptr) {
    DASH_LOG_ERROR_AS(kCurrentLocationName, "Invalid param, URL is NULL.\n");
    return false;
  }
  if (table.ptWhiteListHead != nullptr) {
    DASH_LOG_MAIN_AS(kCurrentLocationName, "Dlist is not empty.\n");
    copy_location(table.ptWhiteListHead->pu1ServiceLocation, out);
    return true;
  }
  if (table.ptMpd == nullptr) {
    DASH_LOG_ERROR_AS(kCurrentLocationName,
                      "current mpd is NULL, maybe the table had been destroied!\n");
    return false;
  }
  const char* const location = first_level_location(*table.ptMpd);
  // `out` has not been written on this path, so callers must not print it after a failure.
  if (location == nullptr) return false;
  copy_location(location, out);
  return true;
}

}  // namespace

uint32_t carry_over_black_list(const IZAV_DASH_TABLE_T* old_table, IZAV_DASH_TABLE_T& new_table) {
  if (new_table.u4Position == kBaseUrlLevelNone) return kDone;
  // This pick is final when the old table has no failures to hand on. Otherwise another one
  // follows after the walk, as the head may be among the nodes that move.
  pick_head(new_table);
  if (old_table == nullptr || old_table->u4Position == kBaseUrlLevelNone ||
      old_table->ptBlackListHead == nullptr) {
    return kDone;
  }
  // Each round searches what the earlier ones left in the white list. The old table is only read;
  // the nodes that move are the new table's own.
  for (const IZAV_DASH_BASEURL_NODE_T* failed = old_table->ptBlackListHead; failed != nullptr;
       failed = failed->ptNext) {
    black_list_matching(new_table, failed->u8Priority, failed->pu1ServiceLocation,
                        [](const IZAV_DASH_BASEURL_NODE_T& node) {
                          DASH_LOG_MAIN_AS("IZavDashPb_Table_update",
                                           "Remove Priority is %llu, URL is: %s.\n",
                                           static_cast<unsigned long long>(node.u8Priority),
                                           printable(node.pu1Url));
                        });
  }
  if (new_table.ptWhiteListHead == nullptr) return kFailed;
  pick_head(new_table);
  return kDone;
}

uint32_t fail_over_base_url(IZAV_DASH_TABLE_T* table, const char* failed_url) {
  constexpr char kName[] = "IZavDashPb_Table_handleBaseUrl";
  if (table == nullptr) {
    DASH_LOG_ERROR_AS(kName, kTableGoneText);
    return kInvalidArgument;
  }
  if (table->ptWhiteListHead == nullptr) {
    DASH_LOG_ERROR_AS(kName, "Base URL list is empty.\n");
    return kFailed;
  }
  if (is_empty(failed_url)) return pick_head(*table);
  const IZAV_DASH_BASEURL_NODE_T* const named = find_named(table->ptWhiteListHead, failed_url);
  if (named == nullptr) {
    // Reached when an earlier failure has already moved the node, for instance with two requests
    // to the same base URL under way. Answering "done" keeps the late report from costing the
    // present head its place.
    if (find_named(table->ptBlackListHead, failed_url) != nullptr) return kDone;
    DASH_LOG_ERROR_AS(kName, "no base URL names the failed URL %s\n", failed_url);
    return kFailed;
  }
  // The node moves during the walk, so its values are taken first.
  const uint64_t priority = named->u8Priority;
  // Points into the node and is no copy; it stays valid through the walk because moving a node
  // does not free its texts.
  const char* const location = named->pu1ServiceLocation;
  DASH_LOG_MAIN_AS(kName, "Find out: delete Priority is %llu, delete_pu1ServiceLocation is: %s\n",
                   static_cast<unsigned long long>(priority), printable(location));
  black_list_matching(*table, priority, location, [&](const IZAV_DASH_BASEURL_NODE_T& node) {
    DASH_LOG_MAIN_AS(kName, "Remove Priority is %llu, service_location:%s, URL is: %s.\n",
                     static_cast<unsigned long long>(node.u8Priority),
                     printable(node.pu1ServiceLocation), printable(node.pu1Url));
  });
  // The nodes that remain are still in ascending priority, so this pick draws from the best group
  // left.
  if (table->ptWhiteListHead != nullptr) return pick_head(*table);
  DASH_LOG_MAIN_AS(kName, "all of Base URLs had been removed .\n");
  return kFailed;
}

}  // namespace zavdash

using zavdash::NodeList;

extern "C" {

IZAV_DASH_BASEURL_NODE_T* IZavDashPb_Table_BaseURLAlloc(const IZAV_DASH_BASEURL_T* record) {
  if (record == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return nullptr;
  }
  auto* const node =
      static_cast<IZAV_DASH_BASEURL_NODE_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_BASEURL_NODE_T)));
  // `copied` carries the first failure through the remaining steps: once it is false no further
  // step runs, and the one cleanup below releases what was made. That cleanup also runs with a
  // null node when the first allocation fails.
  bool copied = node != nullptr;
  if (copied && !zavdash::is_empty(record->pu1Url)) {
    node->pu1Url = zavdash::copy_text(record->pu1Url);
    copied = node->pu1Url != nullptr;
  }
  if (copied && !zavdash::is_empty(record->pu1ServiceLocation)) {
    node->pu1ServiceLocation = zavdash::copy_text(record->pu1ServiceLocation);
    copied = node->pu1ServiceLocation != nullptr;
  }
  if (!copied) {
    zavdash::free_base_url_node(node);
    DASH_LOG_ERROR("malloc memory fail \n");
    return nullptr;
  }
  node->u8Priority = record->u8Priority;
  node->u8Weight = record->u8Weight;
  return node;
}

void DashPb_Table_freeBaseURLNode(IZAV_DASH_BASEURL_NODE_T* node) {
  zavdash::free_base_url_node(node);
}

void DashPb_Table_insertBaseURLByPriority(IZAV_DASH_BASEURL_NODE_T* node,
                                          IZAV_DASH_BASEURL_NODE_T** head,
                                          IZAV_DASH_BASEURL_NODE_T** tail) {
  if (node == nullptr || head == nullptr || tail == nullptr) return;
  // Built on the caller's own pointers, so an insertion at either end also updates `*head` and
  // `*tail`.
  const NodeList list{*head, *tail};
  // The walk stops at the first node whose priority is not lower. Inserting a 2 into 1, 2, 3 stops
  // at the old 2 and goes before it; inserting a 4 runs off the end and appends, as does an empty
  // list.
  IZAV_DASH_BASEURL_NODE_T* after = *head;
  while (after != nullptr && after->u8Priority < node->u8Priority) after = after->ptNext;
  if (after == nullptr) {
    zavdash::append(node, list);
  } else if (after->ptPrev == nullptr) {
    zavdash::push_front(node, list);
  } else {
    node->ptPrev = after->ptPrev;
    node->ptNext = after;
    after->ptPrev->ptNext = node;
    after->ptPrev = node;
  }
}

uint32_t IZavDashPb_Table_multiBaseURLInit(const IZAV_DASH_BASEURL_NODE_T* black_head,
                                           IZAV_DASH_TABLE_T* table) {
  if (table == nullptr || table->ptMpd == nullptr) {
    DASH_LOG_ERROR("invalid param\n");
    return zavdash::kInvalidArgument;
  }
  zavdash::LevelUrls urls{};
  const uint32_t level = zavdash::find_list_level(*table->ptMpd, urls);
  if (level == zavdash::kBaseUrlLevelNone) {
    table->u4Position = zavdash::kBaseUrlLevelNone;
    return zavdash::kDone;
  }
  for (uint32_t i = 0; i < urls.count; i++) {
    if (zavdash::failed_before(urls.records[i], black_head)) continue;
    IZAV_DASH_BASEURL_NODE_T* const node = IZavDashPb_Table_BaseURLAlloc(&urls.records[i]);
    if (node == nullptr) return zavdash::kFailed;
    DashPb_Table_insertBaseURLByPriority(node, &table->ptWhiteListHead, &table->ptWhiteListTail);
  }
  // Set last, and also when each record was left out as failed before, so a level other than none
  // does not promise that the white list has a head.
  table->u4Position = level;
  return zavdash::kDone;
}

uint32_t DashPb_Table_arrangeBaseURL(IZAV_DASH_BASEURL_NODE_T** head,
                                     IZAV_DASH_BASEURL_NODE_T** tail) {
  if (head == nullptr || tail == nullptr || *head == nullptr) {
    DASH_LOG_ERROR("White list is empty!! \n");
    return zavdash::kFailed;
  }
  const NodeList list{*head, *tail};
  const uint64_t priority = list.head->u8Priority;
  uint32_t group_size = 0;
  uint64_t weight_sum = 0;
  // Relies on the ascending order: the best priority group is the run at the front, and the loop
  // may stop at the first other priority.
  for (const IZAV_DASH_BASEURL_NODE_T* node = list.head;
       node != nullptr && node->u8Priority == priority; node = node->ptNext) {
    group_size++;
    weight_sum += node->u8Weight;
  }
  // A sum of 0 would be a division by zero in the draw, and a group of one offers no choice; both
  // keep the present head.
  if (group_size == 1 || weight_sum == 0) return zavdash::kDone;
  const uint64_t pick_value = zavdash::draw_pick_value(weight_sum);
  uint64_t running_sum = 0;
  IZAV_DASH_BASEURL_NODE_T* chosen = list.head;
  for (; chosen != nullptr; chosen = chosen->ptNext) {
    // Weights 1, 2 and 1 give running sums 1, 3 and 4: a draw of 0 takes the first node, 1 or 2
    // the second, 3 the third. A node of weight 0 adds nothing and so cannot be the one that
    // passes the draw.
    running_sum += chosen->u8Weight;
    if (running_sum > pick_value) break;
  }
  if (chosen == nullptr || chosen == list.head) return zavdash::kDone;
  // The chosen node moves within its own priority group, so the list stays sorted, as insertion
  // and the next pick require.
  zavdash::unlink(chosen, list);
  zavdash::push_front(chosen, list);
  return zavdash::kDone;
}

uint32_t IZavDashPb_Table_handleBaseUrl(uint32_t handle, const char* failedUrl) {
  return zavdash::fail_over_base_url(zavdash::table_of(handle), failedUrl);
}

uint32_t DashPb_Table_getBaseURL(uint32_t handle, const char** out) {
  const IZAV_DASH_TABLE_T* const table = zavdash::table_of(handle);
  if (table == nullptr || out == nullptr || table->ptWhiteListHead == nullptr) {
    DASH_LOG_ERROR("White list is empty!! \n");
    return zavdash::kFailed;
  }
  *out = table->ptWhiteListHead->pu1Url;
  return zavdash::kDone;
}

const char* IZavDashPb_Table_GetHeadBaseUrl(uint32_t handle) {
  const IZAV_DASH_TABLE_T* const table = zavdash::table_of(handle);
  if (table == nullptr) {
    DASH_LOG_ERROR(zavdash::kTableGoneText);
    return nullptr;
  }
  if (table->ptWhiteListHead == nullptr) {
    DASH_LOG_ERROR("Base URL list is empty! \n");
    return nullptr;
  }
  // Points at the node's text. After a failover the text is still there but may no longer be the
  // head's, so callers have to ask again.
  const char* const url = table->ptWhiteListHead->pu1Url;
  DASH_LOG_INFO("HeadBaseUrl is(%s)\n", zavdash::printable(url));
  return url;
}

uint32_t IZavDashPb_Table_getCurrentServiceLocation(uint32_t handle, char* out) {
  const IZAV_DASH_TABLE_T* const table = zavdash::table_of(handle);
  if (table == nullptr) return zavdash::kFailed;
  if (!zavdash::find_current_location(*table, out)) {
    DASH_LOG_MAIN("There has no service location.\n");
    return zavdash::kFailed;
  }
  DASH_LOG_MAIN("Current service location is: %s.\n", out);
  return zavdash::kDone;
}

uint32_t IZavDashPb_Table_getCurrentErrorServiceLocation(uint32_t handle, char* out) {
  const IZAV_DASH_TABLE_T* const table = zavdash::table_of(handle);
  if (table == nullptr) {
    DASH_LOG_INFO("dash_url_table[u1TableIdx] == NULL\n");
    return zavdash::kFailed;
  }
  // The tail is the last node that the latest failover moved. A null `out` goes to the other
  // branch, where find_current_location() logs and refuses it.
  if (out != nullptr && table->ptBlackListTail != nullptr) {
    DASH_LOG_INFO("blist is not empty.\n");
    zavdash::copy_location(table->ptBlackListTail->pu1ServiceLocation, out);
  } else if (!zavdash::find_current_location(*table, out)) {
    DASH_LOG_MAIN("There has no service location.\n");
    return zavdash::kFailed;
  }
  DASH_LOG_MAIN("Current service location is: %s.\n", out);
  return zavdash::kDone;
}

}  // extern "C"
