// The main() of every test program: the tests run under a scratch root that is removed at the end,
// whatever GoogleTest was asked to do (run, list, filter).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "support/scratch_root.h"

int main(int argc, char** argv) {
  const std::string& root = zavdash::test::scratch_root();
  testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return result;
}
