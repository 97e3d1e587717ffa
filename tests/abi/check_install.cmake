# `cmake --install` of the build: the whole installation holds the module, its headers and the
# platform's stand-ins; the module component alone, as a television build installs it, leaves the
# stand-ins out; and a C99 program compiles against the installed headers with no other path.
#   cmake -DBUILD=dir -DPREFIX=dir -DLIBDIR=lib -DINCLUDEDIR=include -DC_COMPILER=cc
#         -DPROGRAM=framework_view.c -P check_install.cmake
cmake_minimum_required(VERSION 3.25)

function(install_into prefix)
  file(REMOVE_RECURSE ${prefix})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} ${ARGN}
                  OUTPUT_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install ${ARGN} into ${prefix} failed")
  endif()
endfunction()

function(expect_files prefix present)
  foreach(file IN LISTS ARGN)
    if(EXISTS ${prefix}/${file} AND NOT present)
      message(FATAL_ERROR "${prefix}/${file} is installed, and should not be")
    elseif(NOT EXISTS ${prefix}/${file} AND present)
      message(FATAL_ERROR "${prefix}/${file} is not installed")
    endif()
  endforeach()
endfunction()

set(module_files ${LIBDIR}/zavdash.so ${INCLUDEDIR}/zavdash/dash_module.h
                 ${INCLUDEDIR}/zavdash/layout_check.h ${INCLUDEDIR}/zavdash/app_events.h)
set(standin_files ${LIBDIR}/libzavpb.so ${LIBDIR}/liburi_resolver.so ${LIBDIR}/libzavdrm.so
                  ${INCLUDEDIR}/zavdash_platform/zavpb_ctrl.h)

install_into(${PREFIX}/whole)
expect_files(${PREFIX}/whole TRUE ${module_files} ${standin_files})

install_into(${PREFIX}/television --component module)
expect_files(${PREFIX}/television TRUE ${module_files})
expect_files(${PREFIX}/television FALSE ${standin_files})

execute_process(COMMAND ${C_COMPILER} -std=c99 -pedantic -Wall -Wextra -Werror
                        -I${PREFIX}/television/${INCLUDEDIR} -c ${PROGRAM}
                        -o ${PREFIX}/framework_view.o
                RESULT_VARIABLE result ERROR_VARIABLE diagnostics)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed headers do not compile as C99:\n${diagnostics}")
endif()
