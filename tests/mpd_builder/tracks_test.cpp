// The track records below a period, built from MPD text: adaptation sets sorted by kind,
// representations with their attributes and segments, and preselections from elements and from
// descriptors. Records are released through the table, so the sanitizer sees any left unowned.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "dash_table/record_memory.h"
#include "mpd_builder/preselections.h"
#include "mpd_builder/presentation.h"
#include "mpd_parser/parsed_mpd.h"
#include "runtime/allocator.h"
#include "runtime/console_capture.h"

namespace zavdash::test {
namespace {

// A Representation without segment information, inside an AdaptationSet with `attributes`.
std::string set_with(const std::string& attributes, const std::string& body = "") {
  // `body` lands before the Representation, so descriptors and channel configurations passed in it
  // belong to the set and not to the representation. The bandwidth is there because a
  // Representation without one makes the whole build fail.
  return "<AdaptationSet " + attributes + ">" + body +
         "<Representation id=\"r\" bandwidth=\"1000\"/></AdaptationSet>";
}

// These fragments end without a space, so whatever a test appends has to begin with one, as in
// kAudio + " id=\"7\"".
const std::string kVideo = "mimeType=\"video/mp4\"";
const std::string kAudio = "mimeType=\"audio/mp4\" codecs=\"mp4a.40.2\"";
// application/mp4 alone does not tell subtitles from other media, so contentType and codecs go
// along with it.
const std::string kText = "mimeType=\"application/mp4\" contentType=\"text\" codecs=\"stpp\"";
// A descriptor of this scheme holds the tag, a comma and the component ids in its value: "7,9 3"
// stands for tag 7 with components 9 and 3.
const std::string kPreselectionScheme = "urn:mpeg:dash:preselection:2016";

// table_ owns the whole record tree. build() parses the text into the inherited parser_ and fills
// table_->ptMpd from it, and the accessors hand out references into that tree. Those references,
// and any string read through them, end with fresh_record() or TearDown().
class TracksTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    // Both blocks come from the library's own allocator because the table release function frees
    // them later. Memory from new or from the stack must not be hung into this tree.
    table_ = static_cast<IZAV_DASH_TABLE_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_TABLE_T)));
    // A failed ASSERT leaves SetUp at once, so the next line cannot write through a null table,
    // and GoogleTest then skips the test body.
    ASSERT_NE(table_, nullptr);
    table_->ptMpd = static_cast<IZAV_DASH_MPD_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_MPD_T)));
    ASSERT_NE(table_->ptMpd, nullptr);
  }
  void TearDown() override {
    // One call releases the table with everything build() attached to it, so tests free nothing
    // themselves. The base class is torn down last, in the reverse order of SetUp.
    IZavDashPb_Table_freeByPtr(table_);
    ParserTest::TearDown();
  }
  // Releases the record built so far and starts from a zeroed one.
  void fresh_record() {
    // build() writes into the same table_->ptMpd each time, so a test that builds more than once
    // calls this before each build. Otherwise the next build would start from a record that
    // already holds pointers. In the failure loops it also releases records whose build stopped
    // halfway.
    IZavDashPb_Table_freeByPtr(table_);
    table_ = static_cast<IZAV_DASH_TABLE_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_TABLE_T)));
    table_->ptMpd = static_cast<IZAV_DASH_MPD_T*>(IZavDashPb_malloc(sizeof(IZAV_DASH_MPD_T)));
  }

  // Builds an MPD of one Period with `attributes` around `sets`; `log` receives the output.
  uint32_t build(const std::string& sets, const std::string& attributes = "",
                 std::string* log = nullptr) {
    // EXPECT and not ASSERT, because ASSERT only works in functions returning void. After a failed
    // parse the build still runs, and the message shows which sets were at fault.
    EXPECT_EQ(parse(static_mpd(period_with(attributes, sets))), kParsed) << sets;
    uint32_t result = 0;
    // The output is captured even when nobody asked for it, which keeps expected error lines out
    // of the test log. `result` is set inside the lambda, so it is valid only after
    // console_output_of has returned. `log` is overwritten, not appended to.
    const std::string output = console_output_of(
        [&] { result = mpeg_dash_create_segment_table(table_->ptMpd, &parser_); });
    if (log != nullptr) *log = output;
    return result;
  }
  const IZAV_DASH_PERIOD_T& period() const {
    // Call this only after a build that gave kPresentationBuilt, which the tests ASSERT first: the
    // check reports a missing period but does not return. build() writes exactly one Period, so
    // the head of the list is the one meant.
    EXPECT_NE(table_->ptMpd->ptPeriods, nullptr);
    return *table_->ptMpd->ptPeriods;
  }
  const IZAV_DASH_REPRESENTATION_T& first_video_representation() const {
    // The same condition holds here: the MPD needs a video set with at least one Representation,
    // as the check on the size does not stop the access below it.
    EXPECT_GT(period().u4VideoAdaptationSetSize, 0u);
    return period().ptVideoAdaptationSets[0].ptRepresentations[0];
  }

  IZAV_DASH_TABLE_T* table_ = nullptr;
};

// The kinds are interleaved on purpose. The audio sets stand first and fourth in the document, yet
// must end up side by side in the audio array and in document order.
TEST_F(TracksTest, SortsAdaptationSetsByKindInDocumentOrder) {
  ASSERT_EQ(build(set_with(kAudio + " id=\"7\" group=\"2\" lang=\"en\"") +
                  set_with(kVideo + " subsegmentAlignment=\"true\"") +
                  set_with(kText + " lang=\"de\" subsegmentAlignment=\"1\"") +
                  set_with(kAudio + " lang=\"fr\" audioSamplingRate=\"48000\"") +
                  set_with("mimeType=\"image/jpeg\" contentType=\"image\"")),
            kPresentationBuilt);
  const IZAV_DASH_PERIOD_T& p = period();
  EXPECT_EQ(p.u4VideoAdaptationSetSize, 1u);
  EXPECT_EQ(p.u4AudioAdaptationSetSize, 2u);
  EXPECT_EQ(p.u4SubtitleAdaptationSetSize, 2u);  // images count among the subtitles
  EXPECT_EQ(p.u4ThumbnailAdaptationSetSize, 0u);

  const IZAV_DASH_ADAPTATIONSET_T& first_audio = p.ptAudioAdaptationSets[0];
  // u4AdaptIndex counts within the kind: the second audio set gets 1, although it is the fourth
  // set of the Period.
  EXPECT_EQ(first_audio.u4AdaptIndex, 0u);
  EXPECT_EQ(first_audio.i4AdaptId, 7);
  EXPECT_EQ(first_audio.i4Group, 2);
  EXPECT_STREQ(first_audio.pu1Lang, "en");
  EXPECT_STREQ(first_audio.pu1MimeType, "audio/mp4");
  EXPECT_STREQ(first_audio.pulCodecs, "mp4a.40.2");
  const IZAV_DASH_ADAPTATIONSET_T& second_audio = p.ptAudioAdaptationSets[1];
  EXPECT_EQ(second_audio.u4AdaptIndex, 1u);
  // A missing id or group is -1, which keeps it apart from an explicit 0.
  EXPECT_EQ(second_audio.i4AdaptId, -1);
  EXPECT_EQ(second_audio.i4Group, -1);
  // The sampling rate stays text, so it is compared as a string.
  EXPECT_STREQ(second_audio.pulaudioSamplingRate, "48000");

  // "true" on the video set arrives as 1. The subtitle set says "1", which means the same in XML
  // Schema, and still gets 0 below, because the flag is not carried over for subtitles.
  EXPECT_EQ(p.ptVideoAdaptationSets[0].fgSubsegmentAlignment, 1u);
  const IZAV_DASH_ADAPTATIONSET_T& subtitle = p.ptSubtitleAdaptationSets[0];
  EXPECT_EQ(subtitle.fgSubsegmentAlignment, 0u);
  EXPECT_STREQ(subtitle.pu1Lang, "de");
  EXPECT_EQ(subtitle.pu1MimeType, nullptr);  // subtitles carry no MIME type or codecs
  EXPECT_EQ(subtitle.pulCodecs, nullptr);

  // The three main kinds default to their first set, while thumbnails default to -1, meaning none.
  EXPECT_EQ(p.i4DefaultVideoIdx, 0);
  EXPECT_EQ(p.i4DefaultAudioIdx, 0);
  EXPECT_EQ(p.i4DefaultSubtitleIdx, 0);
  EXPECT_EQ(p.i4DefaultThumbnailIdx, -1);
}

// The audio default is 0 even though the array is null and its size 0. Code that uses a default
// index has to look at the size of that kind first.
TEST_F(TracksTest, DefaultsAreSetEvenForMissingKinds) {
  ASSERT_EQ(build(set_with(kVideo)), kPresentationBuilt);
  EXPECT_EQ(period().u4AudioAdaptationSetSize, 0u);
  EXPECT_EQ(period().ptAudioAdaptationSets, nullptr);
  EXPECT_EQ(period().i4DefaultAudioIdx, 0);
}

// An attribute that is present but empty is an error, while leaving lang out is fine, as other
// tests here do. Matching the log line proves that the build failed for the reason named and not
// for some other one.
TEST_F(TracksTest, FailsOnEmptyOrMissingValues) {
  const struct {
    const char* name;
    std::string sets;
    const char* line;
  } cases[] = {
      {"empty lang", set_with(kVideo + " lang=\"\""), "copy string error"},
      {"empty channel configuration",
       set_with(kAudio, "<AudioChannelConfiguration schemeIdUri=\"urn:x\" value=\"\"/>"),
       "copy string error"},
      {"no bandwidth", "<AdaptationSet " + kVideo + "><Representation id=\"r\"/></AdaptationSet>",
       "Bandwidth is not exist, parser error!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_record();
    std::string log;
    EXPECT_EQ(build(c.sets, "", &log), kPresentationFailed);
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
  }
}

// There are three situations: a value on the set, a value of its own on representation a, and an
// element without @value on representation b.
TEST_F(TracksTest, ReadsChannelConfigurationOnBothLevels) {
  ASSERT_EQ(build("<AdaptationSet " + kAudio +
                  "><AudioChannelConfiguration schemeIdUri=\"urn:x\" value=\"2\"/>"
                  "<Representation id=\"a\" bandwidth=\"64000\">"
                  "<AudioChannelConfiguration schemeIdUri=\"urn:x\" value=\"6\"/></Representation>"
                  "<Representation id=\"b\" bandwidth=\"32000\">"
                  "<AudioChannelConfiguration schemeIdUri=\"urn:x\"/></Representation>"
                  "</AdaptationSet>"),
            kPresentationBuilt);
  const IZAV_DASH_ADAPTATIONSET_T& audio = period().ptAudioAdaptationSets[0];
  EXPECT_STREQ(audio.pu1AudioChannelConfiguration, "2");
  ASSERT_EQ(audio.u4RepresentationSize, 2u);
  EXPECT_STREQ(audio.ptRepresentations[0].pu1AudioChannelConfiguration, "6");
  // The element without @value leaves null. It neither takes over the set's "2" nor fails the
  // build, whereas value="" does fail it.
  EXPECT_EQ(audio.ptRepresentations[1].pu1AudioChannelConfiguration, nullptr);
  EXPECT_EQ(audio.ptRepresentations[1].u4RepIndex, 1u);
}

TEST_F(TracksTest, FillsRepresentationAttributes) {
  ASSERT_EQ(build("<AdaptationSet " + kVideo +
                  " maxPlayoutRate=\"2\" startWithSAP=\"1\">"
                  "<Representation id=\"a\" bandwidth=\"3000000\" width=\"1920\" "
                  "height=\"1080\" sar=\"16:9\">"
                  "<SupplementalProperty schemeIdUri=\"urn:dvb:dash:highest_temporal_id:2017\" "
                  "value=\"3\"/></Representation>"
                  "<Representation id=\"b\" bandwidth=\"500\" maxPlayoutRate=\"4\" "
                  "startWithSAP=\"2\"/></AdaptationSet>" +
                  set_with(kAudio)),
            kPresentationBuilt);
  const IZAV_DASH_ADAPTATIONSET_T& video = period().ptVideoAdaptationSets[0];
  const IZAV_DASH_REPRESENTATION_T& a = video.ptRepresentations[0];
  EXPECT_EQ(a.u8Bandwidth, 3000000u);
  EXPECT_EQ(a.u4Width, 1920u);
  EXPECT_EQ(a.u4Height, 1080u);
  // The aspect ratio is packed into one number, width in the upper 16 bits and height in the
  // lower: 16:9 gives 16 * 65536 + 9 = 1048585.
  EXPECT_EQ(a.u4Sar, (16u << 16) | 9u);
  // Representation a names neither a playout rate nor a SAP type, so both come from the set.
  // Representation b below overrides both with its own.
  EXPECT_DOUBLE_EQ(a.dMaxPlayoutRate, 2.0);
  EXPECT_EQ(a.i4StartWithSAP, 1);
  EXPECT_EQ(a.u4HighestTemporalId, 3u);
  const IZAV_DASH_REPRESENTATION_T& b = video.ptRepresentations[1];
  EXPECT_DOUBLE_EQ(b.dMaxPlayoutRate, 4.0);
  EXPECT_EQ(b.i4StartWithSAP, 2);
  // Without a descriptor of its own, b has the same value as its set. The test compares the two
  // fields because nothing in the MPD states a number for the set.
  EXPECT_EQ(b.u4HighestTemporalId, video.u4HighestTemporalId);
  // A missing sar is 0, a value that no valid ratio packs to.
  EXPECT_EQ(b.u4Sar, 0u);
  const IZAV_DASH_REPRESENTATION_T& audio = period().ptAudioAdaptationSets[0].ptRepresentations[0];
  // With the attributes on neither level, the rate falls back to normal speed and the SAP type to
  // -1.
  EXPECT_DOUBLE_EQ(audio.dMaxPlayoutRate, 1.0);
  EXPECT_EQ(audio.i4StartWithSAP, -1);
}

// A ratio needs exactly two parts, neither of them empty. One part, three parts or an empty half
// fail at the split; "a:9" splits well and fails only when its first half is turned into a number,
// hence the other log line.
TEST_F(TracksTest, RefusesMalformedAspectRatios) {
  const struct {
    const char* sar;
    const char* line;
  } cases[] = {
      {"16:9:1", "split sar to int error "}, {"16", "split sar to int error "},
      {"16:", "split sar to int error "},    {":9", "split sar to int error "},
      {"a:9", "convert sar to int error "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sar);
    // Each case expects a failed build, so each starts from a new record.
    fresh_record();
    std::string log;
    EXPECT_EQ(
        build("<AdaptationSet " + kVideo + "><Representation id=\"r\" bandwidth=\"1\" sar=\"" +
                  c.sar + "\"/></AdaptationSet>",
              "", &log),
        kPresentationFailed);
    EXPECT_NE(log.find(c.line), std::string::npos);
  }
}

TEST_F(TracksTest, SpansThePeriodWithOneSegmentWithoutSegmentInformation) {
  // The fractions are there to show the rounding. The start of 12.7 s becomes 12 and the duration
  // of 30.5 s becomes 31, so the start loses its fraction while the duration goes up to a whole
  // second.
  ASSERT_EQ(build(set_with(kVideo), "start=\"PT12.7S\" duration=\"PT30.5S\""), kPresentationBuilt);
  const IZAV_DASH_REPRESENTATION_T& r = first_video_representation();
  ASSERT_NE(r.ptMediaUrls, nullptr);
  // The current position starts at the head of the list.
  EXPECT_EQ(r.ptCurMediaUrl, r.ptMediaUrls);
  EXPECT_EQ(r.ptMediaUrls->u8StartTime, 12u);
  EXPECT_EQ(r.ptMediaUrls->u8Duration, 31u);
  // Nothing in the MPD names a media address, so the single segment carries times only. With a
  // time scale of 1 they are whole seconds.
  EXPECT_EQ(r.ptMediaUrls->pu1Url, nullptr);
  EXPECT_EQ(r.ptMediaUrls->ptNext, nullptr);
  EXPECT_EQ(r.u4TimeScale, 1u);
  EXPECT_EQ(r.ptInitUrl, nullptr);
}

// The template stands on the set and the Representation has none, so everything checked here was
// inherited.
TEST_F(TracksTest, BuildsSegmentsFromTheInheritedTemplate) {
  ASSERT_EQ(build("<AdaptationSet " + kVideo +
                      "><SegmentTemplate timescale=\"1000\" duration=\"2000\" startNumber=\"1\" "
                      "initialization=\"init_$RepresentationID$.mp4\" media=\"s_$Number$.m4s\"/>"
                      "<Representation id=\"r\" bandwidth=\"1000\"/></AdaptationSet>",
                  "duration=\"PT10S\""),
            kPresentationBuilt);
  const IZAV_DASH_REPRESENTATION_T& r = first_video_representation();
  EXPECT_EQ(r.u4TimeScale, 1000u);
  ASSERT_NE(r.ptInitUrl, nullptr);
  EXPECT_STREQ(r.ptInitUrl->pu1Url, "init_r.mp4");
  size_t count = 0;
  for (const IZAV_DASH_SEGMENT_T* s = r.ptMediaUrls; s != nullptr; s = s->ptNext) ++count;
  // Each segment lasts 2000 / 1000 = 2 s, so the Period of 10 s holds five. startNumber makes the
  // first of them number 1.
  EXPECT_EQ(count, 5u);
  // The count check does not stop the test, so the head is asserted before it is read.
  ASSERT_NE(r.ptMediaUrls, nullptr);
  EXPECT_STREQ(r.ptMediaUrls->pu1Url, "s_1.m4s");
}

TEST_F(TracksTest, CopiesPreselectionElements) {
  ASSERT_EQ(build(set_with(kAudio + " id=\"1\"") + set_with(kAudio + " id=\"2\"") +
                  "<Preselection id=\"p1\" tag=\"5\" preselectionComponents=\"1 2\" lang=\"en\" "
                  "codecs=\"ac-4\" selectionPriority=\"3\">"
                  "<Accessibility schemeIdUri=\"urn:x\" value=\"1\"/>"
                  "<AudioChannelConfiguration schemeIdUri=\"urn:x\"/></Preselection>"
                  "<Preselection id=\"p2\" preselectionComponents=\"2\"/>"),
            kPresentationBuilt);
  const IZAV_DASH_PERIOD_T& p = period();
  ASSERT_EQ(p.u4PreselectionSize, 2u);
  const IZAV_DASH_PRESELECTION_T& first = p.ptPreselections[0];
  EXPECT_EQ(first.u4Tag, 5u);
  EXPECT_STREQ(first.pu1Id, "p1");
  // The component list stays as written, ids separated by spaces. It is not resolved to sets in
  // this field.
  EXPECT_STREQ(first.pu1Components, "1 2");
  EXPECT_STREQ(first.pu1Lang, "en");
  EXPECT_STREQ(first.pu1Codecs, "ac-4");
  EXPECT_STREQ(first.pu1Accessibility, "1");
  EXPECT_EQ(first.pu1AudioChannelConfiguration, nullptr);  // a child without @value
  EXPECT_EQ(first.u4SelectionPriority, 3u);
  // A Preselection without a tag gets 0.
  EXPECT_EQ(p.ptPreselections[1].u4Tag, 0u);
  EXPECT_STREQ(p.ptPreselections[1].pu1Id, "p2");
}

TEST_F(TracksTest, BuildsPreselectionsFromAudioDescriptors) {
  // Id 9 belongs to no set and must be passed over. The second descriptor has no value at all and
  // must yield neither a record nor an error.
  const std::string descriptor = "<EssentialProperty schemeIdUri=\"" + kPreselectionScheme +
                                 "\" value=\"7,9 3\"/>"
                                 "<EssentialProperty schemeIdUri=\"" +
                                 kPreselectionScheme +
                                 "\"/>"
                                 "<AudioChannelConfiguration schemeIdUri=\"urn:x\" value=\"6\"/>"
                                 "<Role schemeIdUri=\"urn:mpeg:dash:role:2011\" value=\"main\"/>";
  ASSERT_EQ(build(set_with(kAudio + " id=\"3\" lang=\"en\" selectionPriority=\"4\"", descriptor) +
                  set_with(kAudio + " id=\"4\" lang=\"fr\"")),
            kPresentationBuilt);
  const IZAV_DASH_PERIOD_T& p = period();
  // The flag sits on the set that carries the descriptor.
  EXPECT_EQ(p.ptAudioAdaptationSets[0].fgPreselEssential, 1u);
  ASSERT_EQ(p.u4PreselectionSize, 1u);
  const IZAV_DASH_PRESELECTION_T& record = p.ptPreselections[0];
  // The value is cut at the comma: 7 becomes the tag and "9 3" the components.
  EXPECT_EQ(record.u4Tag, 7u);
  // A descriptor has no id to copy, so this first record is given "0".
  EXPECT_STREQ(record.pu1Id, "0");
  EXPECT_STREQ(record.pu1Components, "9 3");
  // Component 9 is skipped, so the language, codecs, channels and role come from set 3. Set 4 is
  // not named in the descriptor and contributes nothing.
  EXPECT_STREQ(record.pu1Lang, "en");
  EXPECT_STREQ(record.pu1Codecs, "mp4a.40.2");
  EXPECT_STREQ(record.pu1AudioChannelConfiguration, "6");
  EXPECT_STREQ(record.pu1Role, "main");
  EXPECT_EQ(record.u4SelectionPriority, 4u);
}

// Two components that both carry a language: the first one's stays.
TEST_F(TracksTest, KeepsTheFirstComponentValue) {
  // The order of the component list decides, not that of the document. "4 3" puts set 4 first
  // although it stands second in the Period, so its "fr" and "ac-4" win over the values of set 3.
  const std::string descriptor =
      "<EssentialProperty schemeIdUri=\"" + kPreselectionScheme + "\" value=\"1,4 3\"/>";
  ASSERT_EQ(build(set_with(kAudio + " id=\"3\" lang=\"en\"", descriptor) +
                  set_with("mimeType=\"audio/mp4\" codecs=\"ac-4\" id=\"4\" lang=\"fr\"")),
            kPresentationBuilt);
  const IZAV_DASH_PRESELECTION_T& record = period().ptPreselections[0];
  EXPECT_STREQ(record.pu1Lang, "fr");
  EXPECT_STREQ(record.pu1Codecs, "ac-4");
}

TEST_F(TracksTest, PreselectionElementsReplaceDescriptorRecords) {
  const std::string descriptor =
      "<EssentialProperty schemeIdUri=\"" + kPreselectionScheme + "\" value=\"7,3\"/>";
  ASSERT_EQ(build(set_with(kAudio + " id=\"3\"", descriptor) +
                  "<Preselection id=\"only\" preselectionComponents=\"3\"/>"),
            kPresentationBuilt);
  // The descriptor alone would have given a record with tag 7. One record and not two shows that
  // elements replace such records instead of joining them.
  ASSERT_EQ(period().u4PreselectionSize, 1u);
  EXPECT_STREQ(period().ptPreselections[0].pu1Id, "only");
}

// "7" has no comma to cut at. "7," has one, but leaves an empty component list that cannot be
// copied.
TEST_F(TracksTest, FailsOnMalformedPreselectionValues) {
  const struct {
    const char* value;
    const char* line;
  } cases[] = {
      {"7", "There's no ',' in essential value! "},
      {"7,", "copy string error! "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    fresh_record();
    std::string log;
    EXPECT_EQ(build(set_with(kAudio + " id=\"3\"", "<EssentialProperty schemeIdUri=\"" +
                                                       kPreselectionScheme + "\" value=\"" +
                                                       c.value + "\"/>"),
                    "", &log),
              kPresentationFailed);
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    // The second line reports the preselection step as a whole, after the line for the exact
    // cause. Either value fails the entire presentation.
    EXPECT_NE(log.find("setup preselect failed! "), std::string::npos);
  }
}

TEST(PreselectionComponentsTest, MapsIdsToAudioRecords) {
  IZAV_DASH_ADAPTATIONSET_T audio[3] = {};
  // Two records share id 3, so the cases can show that the lookup stops at the first one.
  audio[0].i4AdaptId = 3;
  audio[1].i4AdaptId = 5;
  audio[2].i4AdaptId = 3;
  const struct {
    const char* components;
    std::list<uint32_t> indexes;
  } cases[] = {
      {"9 5", {1}},          // an id without a record is skipped
      {"3 5 3", {0, 1, 0}},  // the first record of an id, as often as named
      {"x 3", {}},           // reading stops at the first token that is not a number
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.components);
    // The result holds positions in the array, not ids: "9 5" gives 1, the position of id 5. The
    // last argument is the length of the array.
    EXPECT_EQ(mpeg_dash_mapprecomponent(c.components, audio, 3), c.indexes);
  }
}

// A role or accessibility is named only when its bit stands alone. 0x104 combines 0x100 and 0x4,
// each of which has a name, and yields neither; 0x80 is a single bit without a name.
TEST(PreselectionComponentsTest, NamesOnlySingleRoleBits) {
  const struct {
    uint64_t bits;
    const char* role;
    const char* accessibility;
  } cases[] = {
      {0x4, "main", nullptr}, {0x40, "dub", nullptr},    {0x100, nullptr, "1"},
      {0x200, nullptr, "2"},  {0x104, nullptr, nullptr}, {0x80, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    IZAV_DASH_ADAPTATIONSET_T audio{};
    audio.u8RoleFlags = c.bits;
    IZAV_DASH_PRESELECTION_T record{};
    // The component list holds index 0, and &audio serves as an array of one set.
    ASSERT_EQ(mpeg_dash_ConstructPreSelectInfo({0}, &audio, &record), 0u);
    // Null and the empty string count as equal here, since EXPECT_STREQ would otherwise tell them
    // apart.
    EXPECT_STREQ(record.pu1Role != nullptr ? record.pu1Role : "", c.role != nullptr ? c.role : "");
    EXPECT_STREQ(record.pu1Accessibility != nullptr ? record.pu1Accessibility : "",
                 c.accessibility != nullptr ? c.accessibility : "");
    // The record itself is on the stack, so only the strings hanging from it are released, not the
    // record.
    IZavDashPb_Table_free_Preselection(&record);
  }
}

TEST_F(TracksTest, ReadsTheSubtitleFontDownload) {
  const std::string font = "urn:dvb:dash:fontdownload:2014";
  // The dvb: prefix must be declared for the document to be well-formed, and the set is the
  // nearest place that these helpers can reach.
  const std::string dvb = " xmlns:dvb=\"urn:dvb:dash:dash-extensions:2014-1\"";
  ASSERT_EQ(build(set_with(kVideo) +
                  set_with(kText + dvb, "<EssentialProperty schemeIdUri=\"" + font +
                                            "\" value=\"1\" dvb:url=\"http://f/a.woff\" "
                                            "dvb:fontFamily=\"A\" dvb:mimeType=\"font/woff\"/>") +
                  set_with(kText + dvb, "<SupplementalProperty schemeIdUri=\"" + font +
                                            "\" value=\"1\" dvb:url=\"http://f/b.woff\" "
                                            "dvb:fontFamily=\"B\" dvb:mimeType=\"font/woff\"/>")),
            kPresentationBuilt);
  const IZAV_DASH_ADAPTATIONSET_T* subtitles = period().ptSubtitleAdaptationSets;
  ASSERT_EQ(period().u4SubtitleAdaptationSetSize, 2u);
  // The kind tells which descriptor brought the font: 1 for an EssentialProperty, 2 for a
  // SupplementalProperty, 0 for a set without a font.
  EXPECT_EQ(subtitles[0].u4FontKind, 1u);
  ASSERT_NE(subtitles[0].ptSubtitleFont, nullptr);
  EXPECT_STREQ(subtitles[0].ptSubtitleFont->pu1FontUrl, "http://f/a.woff");
  EXPECT_EQ(subtitles[1].u4FontKind, 2u);
  ASSERT_NE(subtitles[1].ptSubtitleFont, nullptr);
  EXPECT_STREQ(subtitles[1].ptSubtitleFont->pu1FontFamily, "B");
  EXPECT_EQ(period().ptVideoAdaptationSets[0].u4FontKind, 0u);
}

}  // namespace
}  // namespace zavdash::test
