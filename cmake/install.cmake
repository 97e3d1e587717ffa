# `cmake --install` puts the module and the headers that the framework compiles against in the
# "module" component, and the platform's stand-ins with their interfaces in "platform_standins",
# which a television build leaves out: cmake --install <build> --component module.
include(GNUInstallDirs)

if(TARGET zavdash_module)
  install(TARGETS zavdash_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT module)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/zavdash
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT module)

foreach(standin zavpb uri_resolver zavdrm)
  if(TARGET ${standin})
    install(TARGETS ${standin} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
            COMPONENT platform_standins)
  endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/include/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zavdash_platform COMPONENT platform_standins)
