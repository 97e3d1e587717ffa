// An MPD and one remote document through the xlink merges. The input is the MPD, a line "@@" and
// the remote document (empty when the line is missing). Every on-load element that the listing
// finds is given the remote document (every third as not downloaded), the on-load merge runs, then
// the on-request merge for the href "remote.xml". A merge that reports success must leave a file
// that loads and lists again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dash_table/records.h"
#include "fuzz_scratch.h"
#include "mpd_builder/xlink_listing.h"
#include "mpd_builder/xlink_merge.h"

namespace zavdash::fuzz {
namespace {

constexpr char kOnRequestHref[] = "remote.xml";
constexpr uint32_t kEntryCapacity = 8;
constexpr uint32_t kNotFetchedEvery = 3;
constexpr uint32_t kDone = 0;

struct Paths {
  std::string mpd = scratch_path("xlink.mpd");
  std::string remote = scratch_path("remote.xml");
};

const Paths& paths() {
  static const Paths fixed;
  return fixed;
}

void copy_text(char* to, size_t capacity, const std::string& text) {
  std::snprintf(to, capacity, "%s", text.c_str());
}

// The listing as the open flow makes it, and the downloads as the fetcher leaves them.
uint32_t list_downloads(IZAV_DASH_XLINK_ENTRY_T* entries, uint32_t* count) {
  *count = kEntryCapacity;
  if (mpeg_dash_get_xlink_onload_href(paths().mpd.c_str(), entries, count) != kDone) return 0;
  for (uint32_t i = 0; i < *count; ++i) {
    entries[i].fetched = i % kNotFetchedEvery == kNotFetchedEvery - 1 ? 0 : 1;
    copy_text(entries[i].local_path, sizeof(entries[i].local_path), paths().remote);
  }
  return *count;
}

// After a merge that reported success the MPD file still loads.
void expect_loadable() {
  IZAV_DASH_XLINK_ENTRY_T entries[kEntryCapacity] = {};
  uint32_t count = kEntryCapacity;
  if (mpeg_dash_get_xlink_onload_href(paths().mpd.c_str(), entries, &count) != kDone) std::abort();
}

void merge_on_load() {
  IZAV_DASH_XLINK_ENTRY_T entries[kEntryCapacity] = {};
  uint32_t count = 0;
  list_downloads(entries, &count);
  if (mpeg_dash_merge_onload_xlink(paths().mpd.c_str(), entries, count) == kDone) expect_loadable();
}

void merge_on_request() {
  IZAV_DASH_XLINK_ENTRY_T entry{};
  copy_text(entry.href, sizeof(entry.href), kOnRequestHref);
  copy_text(entry.local_path, sizeof(entry.local_path), paths().remote);
  entry.fetched = 1;
  if (mpeg_dash_merge_onrequest_xlink(paths().mpd.c_str(), &entry) == kDone) expect_loadable();
}

}  // namespace
}  // namespace zavdash::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zavdash::fuzz::enter_scratch_root();
  zavdash::fuzz::hold_xml_platform();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zavdash::fuzz;
  const TwoDocuments input = split_documents(data, size);
  if (!write_file(paths().mpd, input.first) || !write_file(paths().remote, input.second)) return 0;
  merge_on_load();
  merge_on_request();
  return 0;
}
