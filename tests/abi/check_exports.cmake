# The module's interface as its loader sees it: the symbols that zavdash.so defines in its dynamic
# table are exactly those of the list, and the module needs the player back-end that the build
# names.
#   cmake -DNM=nm -DREADELF=readelf -DMODULE=zavdash.so -DEXPECTED=list -DPLAYER=libzavpb.so
#         -P check_exports.cmake
cmake_minimum_required(VERSION 3.25)

function(read_expected_names out)
  file(STRINGS ${EXPECTED} lines REGEX "^[^#]")
  list(SORT lines)
  set(${out} ${lines} PARENT_SCOPE)
endfunction()

function(read_defined_names out)
  execute_process(COMMAND ${NM} -D --defined-only --format=posix ${MODULE}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} cannot read ${MODULE}")
  endif()
  string(REGEX REPLACE "([^ \n]+) [^\n]*\n" "\\1;" names "${listing}")
  list(SORT names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The name under which a library is needed: its SONAME, or its file name when it has none.
function(read_needed_name library out)
  get_filename_component(name ${library} NAME)
  execute_process(COMMAND ${READELF} -d ${library} OUTPUT_VARIABLE dynamic)
  if(dynamic MATCHES "\\(SONAME\\)[^[]*\\[([^]]+)\\]")
    set(name ${CMAKE_MATCH_1})
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

read_expected_names(expected)
read_defined_names(defined)
set(missing ${expected})
list(REMOVE_ITEM missing ${defined})
set(unexpected ${defined})
list(REMOVE_ITEM unexpected ${expected})
if(missing OR unexpected)
  list(JOIN missing "\n  " missing_text)
  list(JOIN unexpected "\n  " unexpected_text)
  message(FATAL_ERROR "zavdash.so does not export what it should.\n"
                      "Missing:\n  ${missing_text}\nNot meant to be exported:\n  ${unexpected_text}")
endif()

read_needed_name(${PLAYER} player)
execute_process(COMMAND ${READELF} -d ${MODULE} OUTPUT_VARIABLE module_dynamic)
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]]+\\]" needed_lines "${module_dynamic}")
set(needed "")
foreach(line IN LISTS needed_lines)
  string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" library "${line}")
  list(APPEND needed ${library})
endforeach()
if(NOT player IN_LIST needed)
  message(FATAL_ERROR "zavdash.so needs ${needed}, not the player back-end ${player}")
endif()
list(LENGTH expected count)
message(STATUS "zavdash.so exports the ${count} names of the list and needs ${player}")
