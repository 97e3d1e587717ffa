/* The DRM agent library "libzavdrm.so": holds Marlin and PlayReady licences and talks to licence
 * servers. The module loads it at run time and reaches it only through these five entry points,
 * looked up by name. */
#ifndef ZAVDRM_H
#define ZAVDRM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZAVDRM_LIBRARY_NAME "libzavdrm.so"

#define ZAVDRM_KIND_MARLIN 0u
#define ZAVDRM_KIND_PLAYREADY 2u

/* Items of a set buffer. */
#define ZAVDRM_ITEM_LA_URL 2u
#define ZAVDRM_ITEM_CUSTOMER_DATA 4u
#define ZAVDRM_ITEM_USER_AGENT 7u

/* Events of the notification callback. */
#define ZAVDRM_NFY_EVT_PROCESS_DONE 2u

/* Open answers this for Marlin content without an action token that has no MS3 licence. */
#define ZAVDRM_RESULT_NO_MS3_LICENCE (-6)

#define ZAVDRM_INFO_SIZE 4836
#define ZAVDRM_PROCESS_PARAM_SIZE 72

/* The set and get buffer, always zeroed before use; its words are read by offset. */
typedef struct ZAVDRM_INFO_T {
  uint8_t au1Bytes[ZAVDRM_INFO_SIZE];
} ZAVDRM_INFO_T;

typedef struct ZAVDRM_PROCESS_PARAM_T {
  uint8_t au1Bytes[ZAVDRM_PROCESS_PARAM_SIZE];
} ZAVDRM_PROCESS_PARAM_T;

/* (event, an ignored word, result) -> 0. */
typedef int32_t (*ZAVDRM_NOTIFY_FCT)(uint32_t event, uint32_t reserved, int32_t result);

typedef int32_t (*ZAVDRM_OPEN_FCT)(uint32_t* instance, uint32_t kind, ZAVDRM_NOTIFY_FCT notify);
typedef int32_t (*ZAVDRM_SET_FCT)(uint32_t instance, ZAVDRM_INFO_T* info);
typedef int32_t (*ZAVDRM_PROCESS_FCT)(uint32_t instance, ZAVDRM_PROCESS_PARAM_T* param);
typedef int32_t (*ZAVDRM_GET_FCT)(uint32_t instance, ZAVDRM_INFO_T* info);
typedef int32_t (*ZAVDRM_CLOSE_FCT)(uint32_t instance, uint32_t kind);

int32_t zavDrmOpen(uint32_t* instance, uint32_t kind, ZAVDRM_NOTIFY_FCT notify);
int32_t zavDrmSet(uint32_t instance, ZAVDRM_INFO_T* info);
int32_t zavDrmProcess(uint32_t instance, ZAVDRM_PROCESS_PARAM_T* param);
int32_t zavDrmGet(uint32_t instance, ZAVDRM_INFO_T* info);
int32_t zavDrmClose(uint32_t instance, uint32_t kind);

#ifdef __cplusplus
}
#endif

#endif /* ZAVDRM_H */
