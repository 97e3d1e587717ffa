# Warnings and sanitizers shared by every target of the project.
add_compile_options(-Wall -Wextra -Werror)

# Line tables alone take a quarter of the disk of full debug information; stack traces still name
# files and lines.
option(ZAVDASH_LINE_TABLES_ONLY "Limit debug information to line tables" OFF)
if(ZAVDASH_LINE_TABLES_ONLY)
  add_compile_options(-g1)
endif()

set(ZAVDASH_SANITIZE "" CACHE STRING "Sanitizers to build with: address, thread or empty")
if(ZAVDASH_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(ZAVDASH_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ZAVDASH_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZAVDASH_SANITIZE must be address, thread or empty")
endif()
