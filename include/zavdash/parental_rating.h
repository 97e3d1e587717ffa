/* The DVB parental rating of a period, and the handle's rating record that the application gets
 * by pointer with the parental rating event. Both are read by byte offset. */
#ifndef ZAVDASH_PARENTAL_RATING_H
#define ZAVDASH_PARENTAL_RATING_H

#include <stddef.h>
#include <stdint.h>

#include "zavdash/layout_check.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct IZAV_DASH_PARENTALRATING_T {
  char rating_scheme[32]; /* an empty first character: no rating */
  char rating_name[32];
  uint32_t rating_age;
  uint32_t rating_label;
  char rating_region[8];
} IZAV_DASH_PARENTALRATING_T;
ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PARENTALRATING_T) == 80, "rating block size");

typedef struct IZAV_DASH_PB_PARENTAL_INFO_T {
  uint8_t au1Reserved0[64];
  uint8_t parental_denied; /* the last check refused the rating */
  uint8_t au1Reserved1[3];
  uint32_t parental_rating_present; /* the last check found a rating */
  IZAV_DASH_PARENTALRATING_T rating;
  uint8_t au1Reserved2[240];
} IZAV_DASH_PB_PARENTAL_INFO_T;
ZAVDASH_LAYOUT_CHECK(sizeof(IZAV_DASH_PB_PARENTAL_INFO_T) == 392, "rating record size");
ZAVDASH_LAYOUT_CHECK(offsetof(IZAV_DASH_PB_PARENTAL_INFO_T, rating) == 72, "rating record block");

#ifdef __cplusplus
}
#endif

#endif /* ZAVDASH_PARENTAL_RATING_H */
