/*
 * One table ties each role word to its type code, its role bit and its points. Both scoring
 * functions and the mapping of a Role text walk it from the top and take the first row that fits.
 */
#include "dash_table/audio_roles.h"

#include <cctype>
#include <cstring>

namespace zavdash {
namespace {

struct RoleRow {
  const char* word;
  uint32_t type;
  uint64_t bit;
  uint32_t points;
};

constexpr RoleRow kRoles[] = {
    {"main", kRoleTypeMain, DASH_ROLE_BIT_MAIN, 100},
    {"alternate", kRoleTypeAlternate, DASH_ROLE_BIT_ALTERNATE, 99},
    {"supplementary", kRoleTypeSupplementary, DASH_ROLE_BIT_SUPPLEMENTARY, 98},
    {"commentary", kRoleTypeCommentary, DASH_ROLE_BIT_COMMENTARY, 97},
    {"dub", kRoleTypeDub, DASH_ROLE_BIT_DUB, 96},
};

}  // namespace

uint32_t role_bits_score(uint64_t roleFlags) {
  for (const RoleRow& row : kRoles) {
    if (roleFlags == row.bit) return row.points;
  }
  return 0;
}

uint32_t role_text_score(const char* role) {
  if (role == nullptr) return 0;
  for (const RoleRow& row : kRoles) {
    if (std::strcmp(role, row.word) == 0) return row.points;
  }
  return 0;
}

}  // namespace zavdash

extern "C" uint32_t IZavDashPb_Table_MapRoleType(char* role) {
  if (role == nullptr) return zavdash::kRoleTypeNone;
  if (role[0] == '\0') return zavdash::kRoleTypeMain;
  for (char* c = role; *c != '\0'; c++) {
    *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  const size_t length = std::strlen(role);
  for (const zavdash::RoleRow& row : zavdash::kRoles) {
    // Compares just as many characters as the text has: "co" gives commentary, while "mainly"
    // fails at the terminator of "main". The words all begin with different letters, so a text can
    // fit one row at most.
    if (std::strncmp(row.word, role, length) == 0) return row.type;
  }
  return zavdash::kRoleTypeNone;
}
