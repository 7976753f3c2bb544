# Installs the keyline package into a staging prefix, then configures, builds and runs a
# separate project against it, as another team would. Needs no network.
#   cmake -DBUILD_DIR=... -DSTAGING=... -DSOURCE=... -DGENERATOR=... -DCXX=... [-DLINK_FLAGS=...] -P consumer_build.cmake
function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${STAGING})
run_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --component keyline_development --prefix ${STAGING}/prefix)
run_step("configure" ${CMAKE_COMMAND} -S ${SOURCE} -B ${STAGING}/build -G ${GENERATOR}
         -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${STAGING}/prefix
         "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run_step("build" ${CMAKE_COMMAND} --build ${STAGING}/build)
run_step("run" ${STAGING}/build/keyline_consumer)
