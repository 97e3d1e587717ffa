// The one routine with which the builder copies a parsed string into a record field.
#pragma once

#include <cstdint>
#include <string>

// Copies `source` into the field at `target` as a new NUL-terminated block of the module allocator,
// owned by the record. 0 copied; 3 when the target is null, the source empty or the field already
// set, or when memory is short. On failure the field is left as it was, so an empty attribute never
// becomes an empty string and a field once set is never overwritten.
uint32_t mpeg_dash_copy_string(const std::string& source, char** target);
