# Builds the keyline library on its own, static or shared, installs it into a staging
# prefix, and builds and runs a program of another project against it twice: through
# find_package(keyline) and through pkg-config. A shared library must export exactly the
# header's functions; keyline.pc must be relative to itself under the staging prefix and
# hold plain paths under /usr and /usr/local. Needs no network.
#   cmake -DPROJECT_ROOT=... -DSTAGING=... -DSOURCE=... -DGENERATOR=... -DCXX=...
#         -DSHARED=ON|OFF -DSANITIZERS=ON|OFF [-DLINK_FLAGS=...] -P package_consumers.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../install/public_api.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/../install/run_step.cmake)

set(prefix ${STAGING}/prefix)
file(REMOVE_RECURSE ${STAGING})
run_step("configure the library" ${CMAKE_COMMAND} -S ${PROJECT_ROOT} -B ${STAGING}/library -G ${GENERATOR}
         -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=${SHARED}
         -DKEYLINE_TESTS=OFF -DKEYLINE_SANITIZERS=${SANITIZERS} -DCMAKE_INSTALL_LIBDIR=lib)
run_step("build the library" ${CMAKE_COMMAND} --build ${STAGING}/library --target keyline)
run_step("install" ${CMAKE_COMMAND} --install ${STAGING}/library --component keyline_development --prefix ${prefix})

if(SHARED)
  # libkeyline.so.1 belongs to the runtime component, with the programs, which this build
  # leaves out; the library's folder installs its own part of it.
  run_step("install the library's runtime part"
           ${CMAKE_COMMAND} --install ${STAGING}/library/keyline --component keyline_runtime --prefix ${prefix})
  file(GLOB versioned ${prefix}/lib/libkeyline.so.*.*)
  if(NOT versioned OR NOT EXISTS ${prefix}/lib/libkeyline.so.1)
    message(FATAL_ERROR "no libkeyline.so.1 with its version in ${prefix}/lib")
  endif()
  # What the shared library defines for others: the functions of the header, nothing else.
  keyline_check_exports(${prefix}/lib/libkeyline.so.1 ${PROJECT_ROOT}/keyline/keyline.h)
endif()

# Under a staging prefix, keyline.pc is relative to its own place.
file(READ ${prefix}/lib/pkgconfig/keyline.pc pc)
if(NOT pc MATCHES "(^|\n)prefix=\\$\\{pcfiledir\\}/\\.\\./\\.\\.\n")
  message(FATAL_ERROR "keyline.pc under ${prefix} is not relative to itself:\n${pc}")
endif()

run_step("configure the CMake consumer" ${CMAKE_COMMAND} -S ${SOURCE} -B ${STAGING}/cmake-consumer -G ${GENERATOR}
         -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run_step("build the CMake consumer" ${CMAKE_COMMAND} --build ${STAGING}/cmake-consumer)
run_step("run the CMake consumer" ${STAGING}/cmake-consumer/keyline_consumer)

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run_step("pkg-config" pkg-config --cflags --libs keyline)
string(STRIP "${step_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
run_step("build the pkg-config consumer" ${CXX} -std=c++17 ${SOURCE}/main.cpp ${flags} ${link_flags}
         -o ${STAGING}/pkg-config-consumer)
set(ENV{LD_LIBRARY_PATH} ${prefix}/lib)
run_step("run the pkg-config consumer" ${STAGING}/pkg-config-consumer)

# Installed under the system's prefixes (into DESTDIR, as a package is built), keyline.pc
# holds plain paths, so that pkg-config leaves out the system's own folders.
foreach(system_prefix IN ITEMS /usr /usr/local)
  set(destdir ${STAGING}/destdir${system_prefix})
  set(ENV{DESTDIR} ${destdir})
  run_step("install under ${system_prefix}"
           ${CMAKE_COMMAND} --install ${STAGING}/library --component keyline_development --prefix ${system_prefix})
  unset(ENV{DESTDIR})
  set(pc_file ${destdir}${system_prefix}/lib/pkgconfig/keyline.pc)
  file(READ ${pc_file} pc)
  if(NOT pc MATCHES "(^|\n)prefix=${system_prefix}\n" OR pc MATCHES "pcfiledir")
    message(FATAL_ERROR "${pc_file} does not hold plain paths under ${system_prefix}:\n${pc}")
  endif()
endforeach()
set(ENV{PKG_CONFIG_PATH} ${STAGING}/destdir/usr/usr/lib/pkgconfig)
run_step("pkg-config --cflags under /usr" pkg-config --cflags keyline)
string(STRIP "${step_output}" cflags)
run_step("pkg-config --libs under /usr" pkg-config --libs keyline)
string(STRIP "${step_output}" libs)
if(NOT cflags STREQUAL "" OR NOT libs STREQUAL "-lkeyline")
  message(FATAL_ERROR "pkg-config under /usr gives --cflags \"${cflags}\" and --libs \"${libs}\", "
                      "not \"\" and \"-lkeyline\"")
endif()
