/*
 * Builds table records by hand, from single segments up to a whole table, and hands them to the
 * release functions. The builders nest: a table holds periods, these hold adaptation sets, and
 * those hold representations with segments, DRM parts and texts, each in an allocation of its own.
 * Some releases free the record they are given, while others only empty it because it is an
 * element of an array, and the tests free such blocks themselves. Correct ownership therefore
 * shows mainly in what the sanitizer does not report, with explicit checks for cleared fields,
 * stack use and log output.
 */
#include "dash_table/record_memory.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "runtime/allocator.h"
#include "runtime/log.h"
#include "support/scratch_root.h"
#include "support/table_records.h"

// Leaks and stray accesses are reported by the address sanitizer build, so most tests here only
// build records the way the table builder does and release them.

namespace zavdash::test {
namespace {

// Puts each new segment in front, so the list is built without walking it, even for 100000
// entries. A length of 0 gives null.
IZAV_DASH_SEGMENT_T* segment_list(uint32_t length) {
  IZAV_DASH_SEGMENT_T* head = nullptr;
  for (uint32_t i = 0; i < length; i++) {
    IZAV_DASH_SEGMENT_T* const segment = IZavDashPb_Table_calloc_Segment();
    segment->pu1Url = owned("video/seg-$Number$.m4s");
    segment->ptNext = head;
    head = segment;
  }
  return head;
}

IZAV_DASH_BASEURL_T* base_urls(uint32_t count) {
  IZAV_DASH_BASEURL_T* const urls = IZavDashPb_Table_calloc_BaseUrl(count);
  for (uint32_t i = 0; i < count; i++) {
    // The order follows the fields of the record; the three texts are separate allocations that a
    // release has to free one by one.
    urls[i] = {owned("http://cdn.example/"), owned("0-99"), 1, 1, owned("cdn")};
  }
  return urls;
}

IZAV_DASH_INBANDEVENT_T* inband_events(uint32_t count) {
  IZAV_DASH_INBANDEVENT_T* const events = zeroed<IZAV_DASH_INBANDEVENT_T>(count);
  for (uint32_t i = 0; i < count; i++) {
    events[i] = {owned("urn:mpeg:dash:event:2012"), owned("1"), owned("7")};
  }
  return events;
}

IZAV_DASH_SUBTITLEFONT_T* font() {
  IZAV_DASH_SUBTITLEFONT_T* const record = zeroed<IZAV_DASH_SUBTITLEFONT_T>();
  *record = {owned("urn:dvb:dash:fontdownload:2014"), owned("1"), owned("font.woff"),
             owned("Tiresias"), owned("application/font-woff")};
  return record;
}

// All ids share one block of count * kContentIdSize bytes, addressed as rows of fixed width.
// Releasing a part's ids is thus a single free, however many there are.
void add_marlin_ids(IZAV_DASH_MARLIN_DRM_T& part, uint32_t count) {
  part.u4ContentIdSize = count;
  part.pau1ContentIds =
      static_cast<char(*)[kContentIdSize]>(IZavDashPb_malloc(count * kContentIdSize));
  for (uint32_t i = 0; i < count; i++) std::strcpy(part.pau1ContentIds[i], "urn:marlin:cid");
}

// Three ContentProtection parts: Marlin with two ids, PlayReady, Marlin with three ids.
IZAV_DASH_DRM_T* drm_with_three_parts() {
  IZAV_DASH_DRM_T* const drm = IZavDashPb_Table_calloc_DRM();
  drm->eDrmKind = 2;
  drm->u4ContentProtectionSize = 3;
  // Both arrays have one slot per ContentProtection part, and a part uses the same index in each.
  // Marlin slot 1 and PlayReady slots 0 and 2 stay zeroed, so a release must step over gaps and go
  // on to the end.
  drm->ptMarlin = IZavDashPb_Table_calloc_Marlin_DRM(3);
  drm->ptPlayReady20 = IZavDashPb_Table_calloc_PlayReady20_DRM(3);
  add_marlin_ids(drm->ptMarlin[0], 2);
  add_marlin_ids(drm->ptMarlin[2], 3);
  drm->ptPlayReady20[1].u4HeaderLen = 16;
  drm->ptPlayReady20[1].pu1Header = zeroed<uint8_t>(16);
  return drm;
}

void fill_representation(IZAV_DASH_REPRESENTATION_T& representation) {
  representation.u4BaseUrlSize = 2;
  representation.ptBaseUrls = base_urls(2);
  representation.ptInitUrl = segment_list(1);
  representation.ptIndexUrls = segment_list(1);
  // The current pointers refer into the lists and own nothing. Freeing through them as well would
  // release a segment twice.
  representation.ptCurIndexUrl = representation.ptIndexUrls;
  representation.ptMediaUrls = segment_list(3);
  // Points at the middle of three segments, so the release meets a current pointer that is not the
  // list head.
  representation.ptCurMediaUrl = representation.ptMediaUrls->ptNext;
  representation.ptBitstreamSwitchingUrl = segment_list(1);
  representation.ptDrm = drm_with_three_parts();
  representation.pu1AudioChannelConfiguration = owned("2");
  representation.u4InbandEventSize = 2;
  representation.ptInbandEvents = inband_events(2);
  representation.ptSubtitleFont = font();
}

void fill_adaptation_set(IZAV_DASH_ADAPTATIONSET_T& adaptationSet) {
  adaptationSet.pu1AudioChannelConfiguration = owned("2");
  adaptationSet.pu1Lang = owned("en");
  adaptationSet.u4BaseUrlSize = 1;
  adaptationSet.ptBaseUrls = base_urls(1);
  // Counts are set together with their arrays because a release can learn the array length only
  // from them.
  adaptationSet.u4RepresentationSize = 2;
  adaptationSet.ptRepresentations = IZavDashPb_Table_calloc_Representation(2);
  fill_representation(adaptationSet.ptRepresentations[0]);
  fill_representation(adaptationSet.ptRepresentations[1]);
  adaptationSet.ptDrm = drm_with_three_parts();
  adaptationSet.pu1MimeType = owned("audio/mp4");
  adaptationSet.pulCodecs = owned("mp4a.40.2");
  adaptationSet.pulaudioSamplingRate = owned("48000");
  adaptationSet.pulframeRate = owned("25");
  adaptationSet.u4InbandEventSize = 1;
  adaptationSet.ptInbandEvents = inband_events(1);
  adaptationSet.ptSubtitleFont = font();
  // These flags own no memory; they are set so that a test can see the release reset them.
  adaptationSet.fgPreselSupplemental = 1;
  adaptationSet.fgPreselEssential = 1;
}

IZAV_DASH_ADAPTATIONSET_T* adaptation_sets(uint32_t count) {
  IZAV_DASH_ADAPTATIONSET_T* const sets = IZavDashPb_Table_calloc_AdaptationSet(count);
  for (uint32_t i = 0; i < count; i++) fill_adaptation_set(sets[i]);
  return sets;
}

IZAV_DASH_EVENTSTREAM_T* event_streams(uint32_t count) {
  IZAV_DASH_EVENTSTREAM_T* const streams = zeroed<IZAV_DASH_EVENTSTREAM_T>(count);
  for (uint32_t i = 0; i < count; i++) {
    streams[i].pu1SchemeIdUri = owned("urn:scte:scte35:2014:xml+bin");
    streams[i].pu1Value = owned("1");
    // Only the first of the two events gets a message, so the release also meets an event without
    // one.
    streams[i].u4EventSize = 2;
    streams[i].ptEvents = zeroed<IZAV_DASH_EVENT_T>(2);
    streams[i].ptEvents[0].pu1Message = owned("<Signal/>");
  }
  return streams;
}

IZAV_DASH_PRESELECTION_T* preselections(uint32_t count) {
  IZAV_DASH_PRESELECTION_T* const records = IZavDashPb_Table_calloc_Preselection(count);
  for (uint32_t i = 0; i < count; i++) {
    // The 7 and the closing 1 are plain numbers; the seven texts between them are owned by the
    // record.
    records[i] = {
        7,          owned("0"), owned("3 4"), owned("en"), owned("ac-4"), owned("1"), owned("main"),
        owned("2"), 1};
  }
  return records;
}

// A period with every owned field filled.
IZAV_DASH_PERIOD_T* full_period() {
  IZAV_DASH_PERIOD_T* const period = IZavDashPb_Table_calloc_Period();
  // One video, two audio, one subtitle and one thumbnail set make 5 adaptation sets. With 2
  // representations each and 6 segments per representation, a period holds 60 segments.
  period->u4BaseUrlSize = 2;
  period->ptBaseUrls = base_urls(2);
  period->u4VideoAdaptationSetSize = 1;
  period->ptVideoAdaptationSets = adaptation_sets(1);
  period->u4AudioAdaptationSetSize = 2;
  period->ptAudioAdaptationSets = adaptation_sets(2);
  period->u4SubtitleAdaptationSetSize = 1;
  period->ptSubtitleAdaptationSets = adaptation_sets(1);
  period->u4ThumbnailAdaptationSetSize = 1;
  period->ptThumbnailAdaptationSets = adaptation_sets(1);
  period->u4PreselectionSize = 2;
  period->ptPreselections = preselections(2);
  period->u4EventStreamSize = 2;
  period->ptEventStreams = event_streams(2);
  period->pu1XlinkHref = owned("http://cdn.example/period.xml");
  return period;
}

IZAV_DASH_BASEURL_NODE_T* list_node(const char* url) {
  IZAV_DASH_BASEURL_NODE_T* const node = zeroed<IZAV_DASH_BASEURL_NODE_T>();
  node->pu1Url = owned(url);
  node->pu1ServiceLocation = owned("cdn");
  return node;
}

// Takes the table's own head and tail fields by reference. An empty list has a null tail, and then
// the node becomes the head as well; otherwise it is linked behind the old tail.
void append_node(IZAV_DASH_BASEURL_NODE_T*& head, IZAV_DASH_BASEURL_NODE_T*& tail,
                 IZAV_DASH_BASEURL_NODE_T* node) {
  // Must read the tail before it is moved to the new node, or the node would point back at itself.
  node->ptPrev = tail;
  (tail != nullptr ? tail->ptNext : head) = node;
  tail = node;
}

IZAV_DASH_TABLE_T* full_table(uint32_t white_nodes, uint32_t black_nodes) {
  IZAV_DASH_TABLE_T* const table = zeroed<IZAV_DASH_TABLE_T>();
  IZAV_DASH_MPD_T* const presentation = zeroed<IZAV_DASH_MPD_T>();
  presentation->u4BaseUrlSize = 3;
  presentation->ptBaseUrls = base_urls(3);
  presentation->ptPeriods = full_period();
  // A second period shows that the release follows ptNext and does not stop at the first.
  presentation->ptPeriods->ptNext = full_period();
  presentation->pu1UTCTimingUrl = owned("http://time.example/");
  presentation->pu1ReportingUrl = owned("http://report.example/");
  table->ptMpd = presentation;
  for (uint32_t i = 0; i < white_nodes; i++) {
    append_node(table->ptWhiteListHead, table->ptWhiteListTail, list_node("http://a.example/"));
  }
  for (uint32_t i = 0; i < black_nodes; i++) {
    append_node(table->ptBlackListHead, table->ptBlackListTail, list_node("http://b.example/"));
  }
  return table;
}

// Runs `work` on a thread whose stack is far too small for a release that recursed along a list.
void run_on_small_stack(const std::function<void()>& work) {
  // 262144 bytes: recursion over 100000 segments would need 1600000 even with frames of only 16
  // bytes.
  constexpr size_t kStackBytes = 256 * 1024;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStackBytes);
  pthread_t thread;
  // Captures nothing, so that it converts to the plain function pointer pthread_create takes. The
  // work arrives through the void pointer, which cannot carry const; hence the const_cast at the
  // call.
  const auto body = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)),
            0);
  // The thread uses `work` and the caller's locals by reference, so it has to end before this
  // function returns.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  // Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice
  // in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// The allocators return different record types. Wrapping them as functions returning void* lets
// one loop test them all, with the record size carried alongside.
struct CountedAllocator {
  const char* name;
  std::function<void*(uint32_t)> allocate;
  size_t record_bytes;
};

TEST(RecordAllocation, CountedAllocatorsGiveZeroFilledArraysAndRefuseEmptyOrOversizedCounts) {
  const CountedAllocator allocators[] = {
      {"AdaptationSet", IZavDashPb_Table_calloc_AdaptationSet, sizeof(IZAV_DASH_ADAPTATIONSET_T)},
      {"Representation", IZavDashPb_Table_calloc_Representation,
       sizeof(IZAV_DASH_REPRESENTATION_T)},
      {"BaseUrl", IZavDashPb_Table_calloc_BaseUrl, sizeof(IZAV_DASH_BASEURL_T)},
      {"Preselection", IZavDashPb_Table_calloc_Preselection, sizeof(IZAV_DASH_PRESELECTION_T)},
      {"Marlin_DRM", IZavDashPb_Table_calloc_Marlin_DRM, sizeof(IZAV_DASH_MARLIN_DRM_T)},
      {"PlayReady20_DRM", IZavDashPb_Table_calloc_PlayReady20_DRM,
       sizeof(IZAV_DASH_PLAYREADY20_DRM_T)},
  };
  constexpr uint32_t kCount = 3;
  for (const CountedAllocator& allocator : allocators) {
    SCOPED_TRACE(allocator.name);
    EXPECT_EQ(allocator.allocate(0), nullptr);
    // A count of 4294967295 must give null and not a block too small for that many records.
    EXPECT_EQ(allocator.allocate(std::numeric_limits<uint32_t>::max()), nullptr);
    const auto* const bytes = static_cast<const unsigned char*>(allocator.allocate(kCount));
    ASSERT_NE(bytes, nullptr);
    // Reading every byte of all three records also proves the block is large enough.
    const size_t size = kCount * allocator.record_bytes;
    EXPECT_EQ(std::count(bytes, bytes + size, 0), static_cast<std::ptrdiff_t>(size));
    IZavDashPb_free(const_cast<unsigned char*>(bytes));
  }
}

TEST(RecordRelease, LongListsAreReleasedInConstantStack) {
  constexpr uint32_t kSegments = 100000;
  constexpr uint32_t kMessages = 10000;
  IZAV_DASH_REPRESENTATION_T* const representation = IZavDashPb_Table_calloc_Representation(1);
  representation->ptMediaUrls = segment_list(kSegments);
  // A current pointer into the long list has to be cleared with it, or it would be left pointing
  // at freed memory.
  representation->ptCurMediaUrl = representation->ptMediaUrls;
  IZAV_DASH_INBANDEVENTMSG_T* messages = nullptr;
  for (uint32_t i = 0; i < kMessages; i++) {
    IZAV_DASH_INBANDEVENTMSG_T* const message = zeroed<IZAV_DASH_INBANDEVENTMSG_T>();
    message->ptNext = messages;
    messages = message;
  }

  // Both releases share one small stack. 10000 messages would exceed it too if each took a frame
  // of 32 bytes.
  run_on_small_stack([&] {
    IZavDashPb_Table_free_Representation(representation);
    IZavDashPb_Table_free_InbandEventMsg(messages);
  });

  // The representation itself survives its release, emptied, and is freed below. The messages need
  // no such step, since their release takes the whole list.
  EXPECT_EQ(representation->ptMediaUrls, nullptr);
  EXPECT_EQ(representation->ptCurMediaUrl, nullptr);
  IZavDashPb_free(representation);
}

// The builder gives a record its URL in the record's own block; a list may mix such records with
// ones whose URL has a block of its own, and each URL is released exactly once.
TEST(RecordRelease, SegmentsWithTheirUrlInTheirOwnBlockAreReleasedWithIt) {
  const std::string url = "v1/86398000.m4s";
  // Only 2 of the 15 characters are asked for, and the source has no terminator there, so the copy
  // must end "v1" itself.
  IZAV_DASH_SEGMENT_T* const inline_url = allocate_segment_with_url(url.data(), 2);
  ASSERT_NE(inline_url, nullptr);
  EXPECT_STREQ(inline_url->pu1Url, "v1");
  IZAV_DASH_SEGMENT_T* const without_url = allocate_segment_with_url(nullptr, 0);
  ASSERT_NE(without_url, nullptr);
  EXPECT_EQ(without_url->pu1Url, nullptr);
  inline_url->ptNext = without_url;
  // The list now has five records: inline URL, no URL, two with a URL block of their own, and
  // inline again. The release has to decide for each record and not once per list.
  without_url->ptNext = segment_list(2);
  without_url->ptNext->ptNext->ptNext = allocate_segment_with_url(url.data(), url.size());
  // The source has just 15 characters, so this length must be refused before anything is copied.
  EXPECT_EQ(allocate_segment_with_url(url.data(), std::numeric_limits<uint32_t>::max()), nullptr);
  IZavDashPb_Table_free_Segment(inline_url);
}

// The builder stops at its first failure: counts may already be set while arrays are missing or
// only partly filled.
TEST(RecordRelease, HalfBuiltRecordsAreReleased) {
  IZAV_DASH_PERIOD_T* const period = IZavDashPb_Table_calloc_Period();
  // The release must look at the pointer as well as the count, as walking four entries of a null
  // array would crash.
  period->u4BaseUrlSize = 4;  // the base-URL array was never allocated
  period->u4AudioAdaptationSetSize = 2;
  period->u4VideoAdaptationSetSize = 3;
  period->ptVideoAdaptationSets = IZavDashPb_Table_calloc_AdaptationSet(3);
  // Only the first of three sets is filled; the other two are zeroed and must pass through the
  // same release.
  IZAV_DASH_ADAPTATIONSET_T& video = period->ptVideoAdaptationSets[0];
  video.pu1Lang = owned("en");
  video.u4RepresentationSize = 2;
  video.ptRepresentations = IZavDashPb_Table_calloc_Representation(2);
  IZAV_DASH_REPRESENTATION_T& representation = video.ptRepresentations[0];
  representation.u4BaseUrlSize = 2;
  representation.ptBaseUrls = IZavDashPb_Table_calloc_BaseUrl(2);
  // The second base URL keeps null texts, as if building had stopped between the two.
  representation.ptBaseUrls[0].pu1Url = owned("http://cdn.example/");
  representation.ptInitUrl = segment_list(1);
  representation.u4InbandEventSize = 1;  // the in-band array failed
  representation.ptDrm = IZavDashPb_Table_calloc_DRM();
  representation.ptDrm->u4ContentProtectionSize = 2;  // both part arrays failed
  period->u4PreselectionSize = 1;
  period->u4EventStreamSize = 2;
  period->ptEventStreams = zeroed<IZAV_DASH_EVENTSTREAM_T>(2);
  period->ptEventStreams[0].pu1SchemeIdUri = owned("urn:example:events");
  period->ptEventStreams[0].u4EventSize = 3;  // the event array failed
  period->pu1XlinkHref = owned("http://cdn.example/remote.xml");

  // Frees the period record too, so nothing is left for the test to free.
  IZavDashPb_Table_free_Period(period);
  IZavDashPb_Table_free_Period(nullptr);
  // A table without a presentation and with empty lists still has its own block to release.
  IZavDashPb_Table_freeByPtr(zeroed<IZAV_DASH_TABLE_T>());
}

TEST(RecordRelease, DrmReleasesEveryContentProtectionPart) {
  // Marlin ids sit in parts 0 and 2. A release that handled only the first part, or stopped at the
  // empty one, would leak the three ids of the last.
  IZavDashPb_Table_free_DRM(drm_with_three_parts());
  IZavDashPb_Table_free_DRM(nullptr);
}

TEST(RecordRelease, ReleasesThatKeepTheRecordLeaveItEmpty) {
  IZAV_DASH_ADAPTATIONSET_T* const adaptationSet = adaptation_sets(1);
  // Empties the set but keeps the record, because sets live in arrays that are freed as one block.
  IZavDashPb_Table_free_AdaptationSet(adaptationSet);
  EXPECT_EQ(adaptationSet->fgPreselSupplemental, 0);
  EXPECT_EQ(adaptationSet->fgPreselEssential, 0);
  EXPECT_EQ(adaptationSet->ptRepresentations, nullptr);
  EXPECT_EQ(adaptationSet->u4RepresentationSize, 0u);
  EXPECT_EQ(adaptationSet->pulCodecs, nullptr);
  // Works because the first call cleared pointers and counts together.
  IZavDashPb_Table_free_AdaptationSet(adaptationSet);  // nothing is freed twice
  IZavDashPb_free(adaptationSet);

  IZAV_DASH_INBANDEVENT_T* const inbandEvent = inband_events(1);
  IZavDashPb_Table_free_InbandEvent(inbandEvent);
  EXPECT_EQ(inbandEvent->pu1SchemeIdUri, nullptr);
  EXPECT_EQ(inbandEvent->pu1Value, nullptr);
  EXPECT_EQ(inbandEvent->pu1Id, nullptr);
  IZavDashPb_free(inbandEvent);
}

// Raises the log level for the test, since the list messages are read from the output, and sets
// level 4 afterwards because the level outlives the test.
class FreeByPtrTest : public ::testing::Test {
 protected:
  void SetUp() override { set_level("5\n"); }
  void TearDown() override { set_level("4\n"); }
  static void set_level(const char* level) {
    write_level_file(level);
    // Writing the file alone changes nothing in the running process; the level takes effect when
    // it is read again.
    IZavDashPb_read_loglevel();
  }
};

TEST_F(FreeByPtrTest, ReleasesAWholeTableAndLogsEachListNode) {
  IZAV_DASH_TABLE_T* const table = full_table(2, 1);

  // Capturing starts after the table is built, so only output of the release is counted.
  testing::internal::CaptureStdout();
  const uint32_t result = IZavDashPb_Table_freeByPtr(table);
  const std::string output = testing::internal::GetCapturedStdout();

  EXPECT_EQ(result, 0u);
  // Two white nodes and one black node give three lines that carry the function name.
  EXPECT_EQ(count_of(output, "Main:[IZavDashPb_Table_freeByPtr]"), 3u) << output;
  EXPECT_EQ(count_of(output, "] Free white list.\n"), 2u) << output;
  EXPECT_EQ(count_of(output, "] Free black list.\n"), 1u) << output;
  // The last white message comes before the first black one, so the white list is released
  // completely first.
  EXPECT_LT(output.rfind("Free white list."), output.find("Free black list.")) << output;
  EXPECT_EQ(IZavDashPb_Table_freeByPtr(nullptr), 0u);
}

}  // namespace
}  // namespace zavdash::test
