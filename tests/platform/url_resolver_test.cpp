#include "url_resolver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* relative;
  const char* resolved;
};

std::string resolve(const std::string& base, const std::string& relative,
                    uint32_t size = URL_RESOLVER_OUTPUT_SIZE) {
  std::string out(size, 'x');
  if (URIParser_get_url(base.c_str(), relative.c_str(), out.data(), size) == 0) return "(failed)";
  return out.substr(0, out.find('\0'));
}

// The reference examples of the URI standard, against its base "http://a/b/c/d;p?q".
TEST(UrlResolver, ResolvesTheReferenceExamples) {
  const Case cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      // Abnormal examples.
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolve("http://a/b/c/d;p?q", c.relative), c.resolved) << c.relative;
}

TEST(UrlResolver, AnAbsoluteReferenceReplacesTheBase) {
  EXPECT_EQ(resolve("http://origin/dash/manifest.mpd", "https://cdn.example/v/seg-1.m4s"),
            "https://cdn.example/v/seg-1.m4s");
  EXPECT_EQ(resolve("http://origin/dash/manifest.mpd", "video/seg-1.m4s"),
            "http://origin/dash/video/seg-1.m4s");
}

TEST(UrlResolver, ARefusedResultLeavesAnEmptyText) {
  const std::string long_path(URL_RESOLVER_OUTPUT_SIZE, 'p');
  char out[URL_RESOLVER_OUTPUT_SIZE] = "stale";
  EXPECT_EQ(URIParser_get_url("http://a/b/", long_path.c_str(), out, sizeof(out)), 0);
  EXPECT_STREQ(out, "");
  // Exactly full: the text and its NUL fit.
  const std::string fits(URL_RESOLVER_OUTPUT_SIZE - 1 - std::string("http://a/b/").size(), 'p');
  EXPECT_EQ(resolve("http://a/b/", fits).size(), URL_RESOLVER_OUTPUT_SIZE - 1);
  EXPECT_EQ(URIParser_get_url("http://a/b/", "g h", out, sizeof(out)), 0);
}

}  // namespace
