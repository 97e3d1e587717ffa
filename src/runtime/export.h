// Marks what the module exports; everything else stays hidden.
#pragma once

#define ZAVDASH_EXPORT __attribute__((visibility("default")))
