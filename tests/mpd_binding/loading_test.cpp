// Loading refuses what could pull outside content in or take the process down, and fails on
// every parse error.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "mpd_binding/binding_fixture.h"
#include "mpd_binding/errors.h"
#include "mpd_binding/xml_platform.h"
#include "mpd_binding/xml_reader.h"

namespace zavdash::test {
namespace {

using MPDSchema::CMPDSchema;

// The caught error's text is the result, so an empty string stands for a load that succeeded. Only
// CXmlException is caught; an exception of another type leaves the helper and fails the calling
// test. The loaded document is a discarded temporary, so it is destroyed before the return and the
// holder counts checked later don't include it.
std::string load_error(const std::string& path) {
  try {
    CMPDSchema::LoadFromFile(path);
  } catch (const xmlbind::CXmlException& error) {
    return error.GetInfo();
  }
  return "";
}

// Each level expands to ten of the one before: a million expansions in all.
std::string entity_bomb() {
  // Entity a is written out here as ten characters, which is why the loop starts at level 1. Each
  // of b to f then holds ten references to the level before, so the single &f; in the body stands
  // for 100,000 copies of a, or 1,000,000 characters, from a document of only a few hundred bytes.
  std::string text = "<!DOCTYPE MPD [<!ENTITY a \"aaaaaaaaaa\">";
  const std::string names = "abcdef";
  for (std::size_t level = 1; level < names.size(); ++level) {
    std::string references;
    for (int i = 0; i < 10; ++i) references += std::string("&") + names[level - 1] + ";";
    text += std::string("<!ENTITY ") + names[level] + " \"" + references + "\">";
  }
  return text + "]><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\">&f;</MPD>";
}

TEST(Loading, DocumentTypesAndEntitiesAreRefusedAndNothingIsPulledIn) {
  const std::string secret = write_scratch_file("secret.txt", "TOP-SECRET");
  // In the second and third cases the MPD declares no leak entity itself; the name gets a meaning
  // only if this file is fetched. A load that read it would go on to secret.txt, which lies beside
  // it.
  const std::string dtd = write_scratch_file("outer.dtd", "<!ENTITY leak SYSTEM \"secret.txt\">");
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"entity.mpd", "<!DOCTYPE MPD [<!ENTITY leak SYSTEM \"file://" + secret +
                         "\">]><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\">&leak;</MPD>"},
      {"dtd.mpd", "<!DOCTYPE MPD SYSTEM \"file://" + dtd +
                      "\"><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\">&leak;</MPD>"},
      {"parameter.mpd", "<!DOCTYPE MPD [<!ENTITY % p SYSTEM \"file://" + dtd +
                            "\"> %p;]><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\">&leak;</MPD>"},
      {"expansion.mpd", entity_bomb()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = load_error(write_scratch_file(c.name, c.text));
    EXPECT_NE(error, "");
    // Failing is not enough: the message goes to the caller too, so it must not quote what the
    // entity points to.
    EXPECT_EQ(error.find("TOP-SECRET"), std::string::npos);
  }
}

TEST(Loading, ParseErrorsFailTheLoad) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"truncated", "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\"><Period><AdaptationSet>"},
      {"mismatched", "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\"><Period></MPD>"},
      {"unbound prefix", "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\"><x:Period/></MPD>"},
      {"empty", ""},
      {"not xml", "MPD"},
      // Refused by the library itself, whose own error must not outlive the load's hold.
      {"bad version", "<?xml version=\"1.\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(load_error(write_scratch_file("bad.mpd", c.text)), "");
  }
  // A load that fails must give back its hold on the platform just as a destroyed document does.
  // One hold leaked by any case above would still be counted here.
  EXPECT_EQ(xmlbind::PlatformHolders(), 0);
}

TEST(Loading, VeryDeepNestingFailsCleanly) {
  // The document is balanced and well formed, so depth is the only ground for refusing it. Looking
  // for "deeper" in the message makes sure the depth limit stopped it and not some other error.
  const std::size_t depth = 100000;
  std::string text = "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\">";
  for (std::size_t i = 0; i < depth; ++i) text += "<a>";
  for (std::size_t i = 0; i < depth; ++i) text += "</a>";
  text += "</MPD>";
  EXPECT_NE(load_error(write_scratch_file("deep.mpd", text)).find("deeper"), std::string::npos);

  std::string within = "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\">";
  // The count starts at 1 because the root takes the first level, so the innermost open element
  // sits at exactly kMaxElementDepth. The closed sibling written at every level proves that an
  // empty element gives its level back: if it did not, the running depth would pass the limit
  // about halfway down.
  for (std::size_t i = 1; i < xmlbind::kMaxElementDepth; ++i) within += "<a/><a>";
  for (std::size_t i = 1; i < xmlbind::kMaxElementDepth; ++i) within += "</a>";
  within += "</MPD>";
  EXPECT_EQ(load_error(write_scratch_file("within.mpd", within)), "");
}

// Empty and open elements count alike, the root included.
TEST(Loading, DocumentsOfTooManyElementsFail) {
  const std::string path = write_scratch_file(
      "many.mpd", "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\"><Period><a/></Period><b/></MPD>");
  // Calls LoadXmlFile directly because LoadFromFile, as used in load_error, takes no limits. It
  // reports in the same way: the error's text, or an empty string on success.
  const auto error_with_limit = [&](std::size_t elements) {
    try {
      xmlbind::LoadXmlFile(path, xmlbind::Namespaces::kOn, xmlbind::LoadLimits{elements});
    } catch (const xmlbind::CXmlException& error) {
      return error.GetInfo();
    }
    return std::string();
  };
  // The file holds four elements: MPD, Period, a and b. The limit is inclusive, so 4 lets the file
  // through and 3 refuses it.
  EXPECT_EQ(error_with_limit(4), "");
  EXPECT_NE(error_with_limit(3).find("more than 3 elements"), std::string::npos);
  EXPECT_EQ(load_error(path), "");
  EXPECT_EQ(xmlbind::PlatformHolders(), 0);
}

TEST(Loading, OnlyLocalFilesAreRead) {
  EXPECT_NE(load_error(scratch_root() + "/missing.mpd"), "");
  // A URL is a file name like any other: there is no such file.
  EXPECT_NE(load_error("http://127.0.0.1:9/manifest.mpd"), "");
}

TEST(Loading, LoadedDocumentsKeepThePlatformStarted) {
  // The counts below are absolute, so a hold left by an earlier test in the same process would
  // spoil them all; the test stops here in that case.
  ASSERT_EQ(xmlbind::PlatformHolders(), 0);
  xmlbind::PlatformInitialize();
  CMPDSchema document = load_text("<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\"/>");
  // One hold belongs to the explicit call above and one to the document.
  EXPECT_EQ(xmlbind::PlatformHolders(), 2);
  // The instance that started the platform stops first; the document still reads.
  xmlbind::PlatformTerminate();
  EXPECT_EQ(xmlbind::PlatformHolders(), 1);
  EXPECT_TRUE(document.MPD().exists());
  document.DestroyDocument();
  EXPECT_EQ(xmlbind::PlatformHolders(), 0);
  // The last hold went with the document, so this load has to start the platform again from
  // nothing and then release it.
  EXPECT_EQ(load_error(scratch_root() + "/t.mpd"), "");
  EXPECT_EQ(xmlbind::PlatformHolders(), 0);
}

TEST(Loading, ThreadsLoadAndReleaseSideBySide) {
  const std::string path = write_scratch_file(
      "shared.mpd", "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\"><Period/></MPD>");
  std::vector<std::thread> threads;
  // One slot for each thread, so no two threads write the same int and no lock is needed. The
  // vector is never resized while they run.
  std::vector<int> periods(4, 0);
  for (std::size_t t = 0; t < periods.size(); ++t) {
    // The index is captured by value because the loop changes it while the thread runs; the path
    // and the totals outlive the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        // Each round loads its own document and releases it at the end of the round. No outer hold
        // is kept, so the platform may stop and start again while other threads are in the middle
        // of a load.
        CMPDSchema document = CMPDSchema::LoadFromFile(path);
        const MPDSchema::CMPDtype mpd = document.MPD().first();
        periods[t] += static_cast<int>(mpd.Period().count());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // The file has one Period, so 50 rounds add up to 50. The slots may be read only after the joins
  // above.
  for (const int count : periods) EXPECT_EQ(count, 50);
  EXPECT_EQ(xmlbind::PlatformHolders(), 0);
}

}  // namespace
}  // namespace zavdash::test
