/* Compile-time checks of the fixed layouts, the same in C++, in C11 and in C99. Records that hold
 * pointers are checked on the 32-bit television only (ZAVDASH_POINTER_LAYOUT_CHECK); the others on
 * every target. */
#ifndef ZAVDASH_LAYOUT_CHECK_H
#define ZAVDASH_LAYOUT_CHECK_H

#include <stdint.h>

#if defined(__cplusplus)
#define ZAVDASH_LAYOUT_CHECK(condition, text) static_assert(condition, text)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define ZAVDASH_LAYOUT_CHECK(condition, text) _Static_assert(condition, text)
#else
/* C99 has no static assertion: a false condition declares an array of negative size. Each check
 * needs a name of its own, and C99 refuses a typedef declared twice. */
#define ZAVDASH_LAYOUT_CHECK_NAME(count) zavdash_layout_check_##count
#define ZAVDASH_LAYOUT_CHECK_AT(count, condition) \
  typedef char ZAVDASH_LAYOUT_CHECK_NAME(count)[(condition) ? 1 : -1]
#define ZAVDASH_LAYOUT_CHECK_COUNTED(count, condition) ZAVDASH_LAYOUT_CHECK_AT(count, condition)
#define ZAVDASH_LAYOUT_CHECK(condition, text) ZAVDASH_LAYOUT_CHECK_COUNTED(__COUNTER__, condition)
#endif

#if UINTPTR_MAX == 0xFFFFFFFFu
#define ZAVDASH_POINTER_LAYOUT_CHECK(condition, text) ZAVDASH_LAYOUT_CHECK(condition, text)
#else
#define ZAVDASH_POINTER_LAYOUT_CHECK(condition, text) ZAVDASH_LAYOUT_CHECK(1, text)
#endif

#endif /* ZAVDASH_LAYOUT_CHECK_H */
