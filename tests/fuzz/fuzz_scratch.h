// What the harnesses that hand files to the module share: a scratch root that the module's fixed
// paths and every file of the harness go under, and a log quiet enough not to slow the runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zavdash::fuzz {

// Makes the scratch root, a fresh folder under ZAVDASH_ROOT, else TMPDIR, else /tmp; points
// ZAVDASH_ROOT at it; and leaves only error lines, dropped, in the log. Call once, from
// LLVMFuzzerInitialize. The root is removed when the process exits normally.
void enter_scratch_root();

// Keeps the XML library started for the whole run, as the parser instances of a running module
// keep it; starting and stopping it for every input would take most of the run.
void hold_xml_platform();

// The path of `name` inside the scratch root.
std::string scratch_path(const char* name);

// An input of two documents: the first, a line "@@" and the second. Without that line the whole
// input is the first document and the second is absent.
struct TwoDocuments {
  std::string_view first;
  std::string_view second;
  bool has_second = false;
};
TwoDocuments split_documents(const uint8_t* data, size_t size);

// Replaces the file at `path` by `size` bytes of `data`; false when it cannot be written.
bool write_file(const std::string& path, const uint8_t* data, size_t size);
bool write_file(const std::string& path, std::string_view bytes);

}  // namespace zavdash::fuzz
