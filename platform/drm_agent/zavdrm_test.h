/* Test controls of the DRM agent's stand-in. A test links the library (the module's dlopen by
 * name then finds the same copy), sets how the agent answers, runs the module, and reads back what
 * the agent was given and what it noticed. The agent holds no licence of its own: the licence data
 * that a get returns are the ones a test gave it. */
#ifndef ZAVDRM_TEST_H
#define ZAVDRM_TEST_H

#include <stddef.h>
#include <stdint.h>

#include "zavdrm.h"

#ifdef __cplusplus
extern "C" {
#endif

/* How a Marlin or MS3 processing completes. */
typedef enum ZAVDRM_TEST_COMPLETION {
  ZAVDRM_TEST_COMPLETE_AT_ONCE = 0,    /* from the agent's thread, maybe before the caller waits */
  ZAVDRM_TEST_COMPLETE_ON_RELEASE = 1, /* when zavdrm_test_release_completion is called */
  ZAVDRM_TEST_COMPLETE_NEVER = 2
} ZAVDRM_TEST_COMPLETION;

/* Forgets every instance, setting and record; instances still open are counted as leaked first. */
void zavdrm_test_reset(void);

/* PlayReady processing answers, taken in turn from `results`, the last one repeating (0 unless
 * set). */
void zavdrm_test_set_playready_process_results(const int32_t* results, size_t count);
/* The recent result and initiator type that a get for them reports. */
void zavdrm_test_set_recent(uint32_t result, uint32_t initiator);

/* Marlin and MS3: how and with which result a processing completes, and the content URL an MS3
 * processing writes (null: none). */
void zavdrm_test_set_completion(ZAVDRM_TEST_COMPLETION how, int32_t result);
void zavdrm_test_set_content_url(const char* url);
void zavdrm_test_release_completion(void);

/* While held, a get for the recent result (the validity of an instance) waits until it is let
 * go. */
void zavdrm_test_hold_queries(int hold);

/* The licence data that a get on a zeroed buffer returns for an instance of `kind`. */
void zavdrm_test_set_licence(uint32_t kind, const ZAVDRM_INFO_T* licence);

/* An instance that the application opened and hands to the module, reported valid or not. */
uint32_t zavdrm_test_application_instance(uint32_t kind, int valid);

typedef struct ZAVDRM_TEST_COUNTS {
  uint32_t opened;
  uint32_t closed;
  uint32_t open_now;           /* opened, not yet closed (the application's excluded) */
  uint32_t double_closes;      /* a close of an instance that was not open */
  uint32_t application_closes; /* a close of an application's instance */
  uint32_t leaked;             /* open at a reset */
  uint32_t processed[3];       /* by kind: [0] Marlin, [2] PlayReady */
  uint32_t waiting_completions;
  uint32_t waiting_queries; /* gets for the recent result held by zavdrm_test_hold_queries */
} ZAVDRM_TEST_COUNTS;
ZAVDRM_TEST_COUNTS zavdrm_test_counts(void);

/* What the agent was last given: the bytes of a set item (2, 4 or 7), the last action token, the
 * last PlayReady header. Each copies at most `size` bytes and gives the whole length. */
size_t zavdrm_test_last_item(uint32_t item, char* out, size_t size);
size_t zavdrm_test_last_token(char* out, size_t size);
size_t zavdrm_test_last_header(uint8_t* out, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* ZAVDRM_TEST_H */
