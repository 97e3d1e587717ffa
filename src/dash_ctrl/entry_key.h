// The entry key "%d-%d-%d" that the lookup writes for every entry it answers: the period,
// adaptation-set and representation index of the entry. The back-end hands it back with the
// entry's position and with every in-band event box, so it is read as untrusted text.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace zavdash {

inline constexpr int kEntryKeyFields = 3;

struct EntryKeyFields {
  int period = 0;
  int set = 0;
  int representation = 0;
  int read = 0;  // how many fields, from the first, could be read

  bool complete() const { return read == kEntryKeyFields; }
};

// Reads the fields from the start of `key` as "%d-%d-%d" would: each is a signed decimal number,
// after optional blanks, and they are parted by one '-'. Reading stops at the first field that is
// not there; the fields not read stay 0. A number beyond the range of int is cut to that range.
inline EntryKeyFields parse_entry_key(const char* key) {
  EntryKeyFields parsed;
  int* const fields[kEntryKeyFields] = {&parsed.period, &parsed.set, &parsed.representation};
  if (key == nullptr) return parsed;
  const char* next = key;
  for (int* field : fields) {
    if (field != fields[0] && *next++ != '-') break;
    char* end = nullptr;
    const long value = std::strtol(next, &end, 10);
    if (end == next) break;
    *field = static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
    ++parsed.read;
    next = end;
  }
  return parsed;
}

}  // namespace zavdash
