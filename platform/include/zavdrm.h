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

/* An address inside a buffer takes a pointer's width: the words after it move on a 64-bit
 * machine, where the television's 32-bit layout would overlap them. */
#if UINTPTR_MAX == 0xFFFFFFFFu
#define ZAVDRM_POINTER_BYTES 4
#else
#define ZAVDRM_POINTER_BYTES 8
#endif

/* ---- The info buffer of zavDrmSet and zavDrmGet --------------------------------------------- */
#define ZAVDRM_INFO_VERSION 2u
#define ZAVDRM_INFO_VERSION_OFFSET 0
#define ZAVDRM_INFO_ITEM_OFFSET 4
#define ZAVDRM_INFO_POINTER_OFFSET 8 /* set: the item's bytes */
#define ZAVDRM_INFO_LENGTH_OFFSET (ZAVDRM_INFO_POINTER_OFFSET + ZAVDRM_POINTER_BYTES)
/* A get with this item asks for the recent result and initiator type. */
#define ZAVDRM_GET_RECENT_RESULT 7u
#define ZAVDRM_RECENT_RESULT_OFFSET 8
#define ZAVDRM_RECENT_INITIATOR_OFFSET 12
/* The recent initiator type of an instance that holds a valid licence context. */
#define ZAVDRM_INITIATOR_VALID_INSTANCE 3u
/* Recent results of a PlayReady processing: no licence, or an expired one. */
#define ZAVDRM_PR_LICENCE_NOT_FOUND 0x8004C013u
#define ZAVDRM_PR_LICENCE_EXPIRED 0x8004C009u

/* Licence data: a get on a zeroed buffer. The kind word says which layout follows. */
#define ZAVDRM_LICENCE_KIND_OFFSET 0
#define ZAVDRM_PR_KEY_LENGTH_OFFSET 140
#define ZAVDRM_PR_KEY_TYPE_OFFSET 144
#define ZAVDRM_PR_KEY_RECORD_OFFSET 148
#define ZAVDRM_PR_KEY_RECORD_SIZE 864
#define ZAVDRM_MARLIN_ENTRIES_OFFSET 5
#define ZAVDRM_MARLIN_ENTRY_SIZE 273 /* u8 valid, char content id[256], u8 key id[16] */
#define ZAVDRM_MARLIN_CONTENT_ID_SIZE 256
#define ZAVDRM_MARLIN_KEY_ID_SIZE 16
#define ZAVDRM_MARLIN_ENTRY_CAPACITY 17
#define ZAVDRM_MARLIN_COUNT_OFFSET 4646

/* ---- The process block of zavDrmProcess ------------------------------------------------------ */
#define ZAVDRM_PROCESS_KIND_OFFSET 0 /* PlayReady: ZAVDRM_KIND_PLAYREADY */
#define ZAVDRM_PROCESS_MODE_OFFSET 8
#define ZAVDRM_PROCESS_MODE_PLAYREADY_HEADER 1u
#define ZAVDRM_PROCESS_MODE_MS3 3u
#define ZAVDRM_PR_HEADER_LENGTH_OFFSET 16
#define ZAVDRM_PR_HEADER_POINTER_OFFSET 20
#define ZAVDRM_MARLIN_TOKEN_LENGTH_OFFSET 12
#define ZAVDRM_MARLIN_TOKEN_POINTER_OFFSET 16
/* Written by the agent: non-zero when licence data can be fetched. */
#define ZAVDRM_MARLIN_LICENCE_READY_OFFSET \
  (ZAVDRM_MARLIN_TOKEN_POINTER_OFFSET + ZAVDRM_POINTER_BYTES)
/* MS3: the address of the caller's URL buffer, into which the agent writes the content URL; the
 * agent sets the address to 0 when it has none. */
#define ZAVDRM_MS3_URL_POINTER_OFFSET 16
#define ZAVDRM_MS3_URL_SIZE 1024

/* Completion results of the notification callback for MS3 content without licence data. */
#define ZAVDRM_RESULT_MS3_NO_LICENCE_DATA (-1000)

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
