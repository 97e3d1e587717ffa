// Each test process runs under a scratch root of its own: ZAVDASH_ROOT points at a new temporary
// directory that holds the module's fixed directories, and is removed when the process ends.
#pragma once

#include <string>

namespace zavdash::test {

// The scratch root of this process (made on first use).
const std::string& scratch_root();

// Writes `text` to the module's level file under the scratch root.
void write_level_file(const std::string& text);

}  // namespace zavdash::test
