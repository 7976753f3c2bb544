# Builds the keyline library on its own, static or shared, installs it into a staging
# prefix, and builds and runs a program of another project against it twice: through
# find_package(keyline) and through pkg-config. Needs no network.
#   cmake -DPROJECT_ROOT=... -DSTAGING=... -DSOURCE=... -DGENERATOR=... -DCXX=...
#         -DSHARED=ON|OFF -DSANITIZERS=ON|OFF [-DLINK_FLAGS=...] -P package_consumers.cmake
function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  set(step_output "${output}" PARENT_SCOPE)
endfunction()

set(prefix ${STAGING}/prefix)
file(REMOVE_RECURSE ${STAGING})
run_step("configure the library" ${CMAKE_COMMAND} -S ${PROJECT_ROOT} -B ${STAGING}/library -G ${GENERATOR}
         -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=${SHARED}
         -DKEYLINE_TESTS=OFF -DKEYLINE_SANITIZERS=${SANITIZERS} -DCMAKE_INSTALL_LIBDIR=lib)
run_step("build the library" ${CMAKE_COMMAND} --build ${STAGING}/library --target keyline)
run_step("install" ${CMAKE_COMMAND} --install ${STAGING}/library --component keyline_development --prefix ${prefix})

if(SHARED)
  file(GLOB versioned ${prefix}/lib/libkeyline.so.*.*)
  if(NOT versioned OR NOT EXISTS ${prefix}/lib/libkeyline.so.1)
    message(FATAL_ERROR "no libkeyline.so.1 with its version in ${prefix}/lib")
  endif()
  # What the shared library defines for others: the keyline functions and nothing else.
  run_step("list exported symbols" nm -DC --defined-only ${prefix}/lib/libkeyline.so.1)
  string(REPLACE "\n" ";" symbols "${step_output}")
  set(keyline_symbols 0)
  foreach(symbol IN LISTS symbols)
    if(symbol STREQUAL "")
      continue()
    endif()
    if(NOT symbol MATCHES " keyline::")
      message(FATAL_ERROR "libkeyline.so exports more than keyline::\n${step_output}")
    endif()
    math(EXPR keyline_symbols "${keyline_symbols} + 1")
  endforeach()
  if(keyline_symbols EQUAL 0)
    message(FATAL_ERROR "libkeyline.so exports nothing")
  endif()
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
