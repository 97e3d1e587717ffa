/* The description of one preselection as the application reads it. Valid C and C++; the layout
 * is the application's and is checked below. */
#ifndef ZAVDASH_PRESELECTION_H
#define ZAVDASH_PRESELECTION_H

#include <stddef.h>
#include <stdint.h>

#include "zavdash/layout_check.h"

/* Capacity of each text of the description, terminator included. */
#define IZAV_DASH_PRESELECTION_TEXT_LEN 64

typedef struct IZAV_DASH_PRESELECTION_INFO_T {
  uint32_t u4Tag;
  char au1Id[IZAV_DASH_PRESELECTION_TEXT_LEN];
  char au1Components[IZAV_DASH_PRESELECTION_TEXT_LEN]; /* blank-separated adaptation-set ids */
  char au1Language[IZAV_DASH_PRESELECTION_TEXT_LEN];
  char au1Codec[IZAV_DASH_PRESELECTION_TEXT_LEN];
  uint8_t u1AccessValue; /* the Accessibility value as an integer, low 8 bits */
  char au1AudioChannelConfig[IZAV_DASH_PRESELECTION_TEXT_LEN];
  uint32_t u4RoleType; /* 0 none, 1 main, 2 alternate, 3 supplementary, 4 commentary, 5 dub */
  uint32_t u4SelectionPriority;
} IZAV_DASH_PRESELECTION_INFO_T;

ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PRESELECTION_INFO_T) == 336, "application layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PRESELECTION_INFO_T, au1Id) == 4, "application layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PRESELECTION_INFO_T, au1Components) == 68,
                     "application layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PRESELECTION_INFO_T, au1Language) == 132,
                     "application layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PRESELECTION_INFO_T, au1Codec) == 196,
                     "application layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PRESELECTION_INFO_T, u1AccessValue) == 260,
                     "application layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PRESELECTION_INFO_T, au1AudioChannelConfig) == 261,
                     "application layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PRESELECTION_INFO_T, u4RoleType) == 328,
                     "application layout");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PRESELECTION_INFO_T, u4SelectionPriority) == 332,
                     "application layout");

#endif /* ZAVDASH_PRESELECTION_H */
