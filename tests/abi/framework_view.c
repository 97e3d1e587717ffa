/* The module as a framework written in C sees it: the public headers compile as C99 on their own
 * (their layout checks included), and the loaded module offers its descriptor and operation table,
 * starts and stops, and is unloaded for real (no part of its file stays mapped), and can be loaded
 * again, and started once more.
 *   framework_view MODULE AGENT   exit status 0 when every check holds */
#define _XOPEN_SOURCE 700 /* realpath */

#include <dlfcn.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zavdash/app_events.h"
#include "zavdash/dash_module.h"
#include "zavdash/events.h"
#include "zavdash/parental_rating.h"
#include "zavdash/preselection.h"
#include "zavdash/track_records.h"

enum { kInitSlot = 0, kTerminateSlot = 1, kEmptySlot = 59, kLoadRounds = 2, kMapLineBytes = 8192 };

typedef uint32_t (*module_life_operation)(void);

static int failures = 0;

static void check(int holds, const char* what) {
  if (!holds) {
    fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

static int reserved_words_are_zero(const IZAV_DASH_MODULE_INFO_T* info) {
  size_t word;
  for (word = 0; word < sizeof(info->au4Reserved) / sizeof(info->au4Reserved[0]); ++word) {
    if (info->au4Reserved[word] != 0) return 0;
  }
  return 1;
}

static int only_the_empty_slot_is_null(const IZAV_DASH_MODULE_METHOD_T* table) {
  int slot;
  for (slot = 0; slot < IZAV_DASH_MODULE_METHOD_COUNT; ++slot) {
    if ((table[slot] == NULL) != (slot == kEmptySlot)) return 0;
  }
  return 1;
}

/* The descriptor is found by name; the table that it points to is the exported one. */
static const IZAV_DASH_MODULE_INFO_T* check_descriptor(void* module) {
  const IZAV_DASH_MODULE_INFO_T* info =
      (const IZAV_DASH_MODULE_INFO_T*)dlsym(module, "DASH_MODULE_INFO");
  const void* table = dlsym(module, "Dash_Module_Methods");
  check(info != NULL, "the descriptor is exported");
  if (info == NULL) return NULL;
  check(info->u4Version == IZAV_DASH_MODULE_INFO_VERSION, "descriptor version");
  check(info->pu1Name != NULL && strcmp(info->pu1Name, "zavdash.so") == 0, "descriptor name");
  check(table != NULL && (const void*)info->ptMethods == table, "descriptor points at the table");
  check(reserved_words_are_zero(info), "descriptor reserved words are 0");
  check(only_the_empty_slot_is_null(info->ptMethods), "every slot but 59 holds an operation");
  return info;
}

/* True when a line of the process's memory map names the file `path` (a resolved path). */
static int is_mapped(const char* path) {
  char line[kMapLineBytes];
  int found = 0;
  FILE* maps = fopen("/proc/self/maps", "r");
  if (maps == NULL) return 0;
  while (!found && fgets(line, sizeof line, maps) != NULL) {
    /* Address, permissions, offset, device and inode hold no slash; the file name begins at one. */
    char* name = strchr(line, '/');
    if (name == NULL) continue;
    name[strcspn(name, "\n")] = '\0';
    found = strcmp(name, path) == 0;
  }
  fclose(maps);
  return found;
}

static void check_start_and_stop(const IZAV_DASH_MODULE_METHOD_T* table) {
  const module_life_operation init = (module_life_operation)table[kInitSlot];
  const module_life_operation terminate = (module_life_operation)table[kTerminateSlot];
  check(init() == IZAV_DASH_PB_ERROR_CODE_OK, "Init answers 0");
  check(terminate() == IZAV_DASH_PB_ERROR_CODE_OK, "Terminate answers 0");
}

/* One round of a framework's use: load, start, stop, unload. Terminate joins every thread of the
 * module, so the unload takes its file out of the process, and the next round maps it afresh. */
static void load_start_stop_unload(const char* module_path, const char* mapped_path) {
  const IZAV_DASH_MODULE_INFO_T* info;
  void* module = dlopen(module_path, RTLD_NOW | RTLD_LOCAL);
  check(module != NULL, "the module loads");
  if (module == NULL) {
    fprintf(stderr, "%s\n", dlerror());
    return;
  }
  check(is_mapped(mapped_path), "the loaded module is in the memory map");
  info = check_descriptor(module);
  if (info != NULL) check_start_and_stop(info->ptMethods);
  check(dlclose(module) == 0, "the module unloads");
  check(!is_mapped(mapped_path), "the unloaded module is gone from the memory map");
}

int main(int argc, char** argv) {
  int round;
  char* mapped_path;
  if (argc != 3) {
    fprintf(stderr, "usage: %s MODULE AGENT\n", argv[0]);
    return 2;
  }
  /* The module opens the agent by name; a television has it on the library path. */
  if (dlopen(argv[2], RTLD_NOW | RTLD_GLOBAL) == NULL) {
    fprintf(stderr, "the DRM agent does not load: %s\n", dlerror());
    return 2;
  }
  mapped_path = realpath(argv[1], NULL);
  if (mapped_path == NULL) {
    fprintf(stderr, "no module at %s\n", argv[1]);
    return 2;
  }
  for (round = 0; round < kLoadRounds && failures == 0; ++round)
    load_start_stop_unload(argv[1], mapped_path);
  free(mapped_path);
  return failures == 0 ? 0 : 1;
}
