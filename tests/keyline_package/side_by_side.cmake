# The shared and the static library installed into one prefix, as a distribution's -dev
# package holds them: find_package(keyline) gives the shared one, COMPONENTS static the
# static one, COMPONENTS shared the shared one.
#   cmake -DPROJECT_ROOT=... -DSTAGING=... -DSOURCE=... -DGENERATOR=... -DCXX=...
#         -DSANITIZERS=ON|OFF [-DLINK_FLAGS=...] -P side_by_side.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../install/run_step.cmake)

set(prefix ${STAGING}/prefix)
file(REMOVE_RECURSE ${STAGING})
foreach(kind IN ITEMS shared static)
  set(shared OFF)
  if(kind STREQUAL "shared")
    set(shared ON)
  endif()
  run_step("configure the ${kind} library" ${CMAKE_COMMAND} -S ${PROJECT_ROOT} -B ${STAGING}/${kind} -G ${GENERATOR}
           -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=${shared}
           -DKEYLINE_TESTS=OFF -DKEYLINE_SANITIZERS=${SANITIZERS} -DCMAKE_INSTALL_LIBDIR=lib)
  run_step("build the ${kind} library" ${CMAKE_COMMAND} --build ${STAGING}/${kind} --target keyline)
  run_step("install the ${kind} library"
           ${CMAKE_COMMAND} --install ${STAGING}/${kind} --component keyline_development --prefix ${prefix})
endforeach()
run_step("install the shared library's runtime part"
         ${CMAKE_COMMAND} --install ${STAGING}/shared/keyline --component keyline_runtime --prefix ${prefix})
foreach(file IN ITEMS lib/libkeyline.a lib/libkeyline.so lib/cmake/keyline/keyline-shared-targets.cmake
                      lib/cmake/keyline/keyline-static-targets.cmake)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the two installs left no ${prefix}/${file}")
  endif()
endforeach()

# The consumer asking for each kind, or for none; whether it needs libkeyline.so.1 tells
# which library it was linked with.
foreach(case IN ITEMS "default:shared" "shared:shared" "static:static")
  string(REPLACE ":" ";" case "${case}")
  list(GET case 0 asked)
  list(GET case 1 expected)
  set(kind_argument "")
  if(NOT asked STREQUAL "default")
    set(kind_argument "-DKEYLINE_KIND=${asked}")
  endif()
  set(consumer ${STAGING}/consumer-${asked})
  run_step("configure the consumer (${asked})" ${CMAKE_COMMAND} -S ${SOURCE} -B ${consumer} -G ${GENERATOR}
           -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}"
           ${kind_argument})
  run_step("build the consumer (${asked})" ${CMAKE_COMMAND} --build ${consumer})
  run_step("run the consumer (${asked})" ${consumer}/keyline_consumer)
  run_step("readelf -d the consumer (${asked})" readelf -d ${consumer}/keyline_consumer)
  if(expected STREQUAL "shared" AND NOT step_output MATCHES "NEEDED[^\n]*libkeyline\\.so\\.1")
    message(FATAL_ERROR "the consumer asking for ${asked} is not linked with libkeyline.so.1:\n${step_output}")
  elseif(expected STREQUAL "static" AND step_output MATCHES "libkeyline")
    message(FATAL_ERROR "the consumer asking for the static library needs a shared one:\n${step_output}")
  endif()
endforeach()
