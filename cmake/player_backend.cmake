# The player back-end that the module drives through platform/include/zavpb_ctrl.h: the stand-in
# by default. A television build names its own library, as a target of the build or as the path
# of a shared library, e.g. -DZAVDASH_PLAYER_LIBRARY=/opt/tv/lib/libzavpb.so.
set(ZAVDASH_PLAYER_LIBRARY zavpb CACHE STRING
    "The player back-end that the module links against: a target or a library file")

if(NOT TARGET ${ZAVDASH_PLAYER_LIBRARY} AND NOT EXISTS ${ZAVDASH_PLAYER_LIBRARY})
  message(FATAL_ERROR "ZAVDASH_PLAYER_LIBRARY (${ZAVDASH_PLAYER_LIBRARY}) is neither a target "
                      "nor a library file")
endif()

# What the module's folders link for the back-end: the library and the interface it provides.
add_library(zavdash_player_backend INTERFACE)
target_link_libraries(zavdash_player_backend INTERFACE ${ZAVDASH_PLAYER_LIBRARY})
target_include_directories(zavdash_player_backend INTERFACE ${PROJECT_SOURCE_DIR}/platform/include)
