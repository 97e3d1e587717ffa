// The map from three-letter language codes, as the application asks for a language, to the
// two-letter codes that adaptation sets and preselections carry.
#pragma once

#include <cstddef>

#include "runtime/export.h"

namespace zavdash {

struct LanguageCodeRow {
  const char* key;   // three letters
  const char* code;  // two letters
};

// The rows in search order; the first row whose key begins the asked text wins.
extern const LanguageCodeRow kLanguageCodes[];
extern const size_t kLanguageCodeCount;

}  // namespace zavdash

extern "C" {

// The two-letter code (constant text) for a text that begins with a three-letter key of the map,
// compared case-sensitively, so "eng" and "eng-GB" give "en" while "en" and "ENG" give none.
// None for no text or no row.
ZAVDASH_EXPORT const char* IZavDashPb_Table_MapPreLanguage(const char* language);
}
