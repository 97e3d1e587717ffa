// Role words and role bits: what the Role of an adaptation set or a preselection is worth.
#pragma once

#include <cstdint>

#include "dash_table/track_roles.h"
#include "runtime/export.h"

namespace zavdash {

// Role type codes of the preselection description.
enum RoleType : uint32_t {
  kRoleTypeNone = 0,
  kRoleTypeMain = 1,
  kRoleTypeAlternate = 2,
  kRoleTypeSupplementary = 3,
  kRoleTypeCommentary = 4,
  kRoleTypeDub = 5,
};

// Points of a role in the audio choice: the role bits taken as a whole must be exactly one role
// bit, so a role together with an accessibility bit earns nothing.
uint32_t role_bits_score(uint64_t roleFlags);
// Points of a Role value text, compared exactly and case-sensitively; none for no text.
uint32_t role_text_score(const char* role);

}  // namespace zavdash

extern "C" {

// The role type code of a Role text, lower-casing the text in place. A text matches a keyword
// when it begins it ("alt" is alternate); the empty text is main; none or no match gives 0.
ZAVDASH_EXPORT uint32_t IZavDashPb_Table_MapRoleType(char* role);
}
