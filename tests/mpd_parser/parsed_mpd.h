// What the tests of the parser facade and the Period building share: small MPD texts written to
// files under the scratch root, and a parser instance that lives for one test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "mpd_parser/mpd.h"
#include "mpd_parser/mpd_parser.h"
#include "runtime/paths.h"

namespace zavdash::test {

inline constexpr char kLiveProfile[] = "urn:mpeg:dash:profile:isoff-live:2011";

// One AdaptationSet with one Representation addressed by number, as most tests need one.
inline constexpr char kVideoSet[] =
    "<AdaptationSet mimeType=\"video/mp4\"><SegmentTemplate media=\"v_$Number$.m4s\" "
    "duration=\"2\" startNumber=\"1\"/><Representation id=\"v\" bandwidth=\"1000\"/>"
    "</AdaptationSet>";

// An MPD element with `attributes` (which must include @profiles, @type and the timing that the
// case needs) around `body`.
inline std::string mpd_text(const std::string& attributes, const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" " +
         attributes + ">" + body + "</MPD>\n";
}

// A static live-profile MPD of 600 s around `periods`.
inline std::string static_mpd(const std::string& periods) {
  return mpd_text(std::string("profiles=\"") + kLiveProfile +
                      "\" type=\"static\" mediaPresentationDuration=\"PT600S\"",
                  periods);
}

inline std::string period_with(const std::string& attributes, const std::string& content) {
  return "<Period " + attributes + ">" + content + "</Period>";
}

// Writes `text` to a file of the download directory and gives its path.
inline std::string write_mpd_file(const std::string& text, const std::string& name = "test.mpd") {
  const std::string path = rooted_path(kDownloadDirectory) + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

// A parser instance for one test: initialised first, destroyed at the end.
class ParserTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(parser_.init(), 1u); }
  void TearDown() override { EXPECT_EQ(parser_.destory(), 1u); }

  uint32_t parse(const std::string& text) {
    std::string path = write_mpd_file(text);
    return parser_.parser(path);
  }
  const MPDSchema::CMPDtype_ex& tree() const { return *parser_.mpd_ex; }

  MPDParser parser_;
};

}  // namespace zavdash::test
