# Installs a build's runtime component alone into a staging prefix and checks it as a
# distribution's runtime package: exactly the two programs, their man pages and, in a
# shared build, libkeyline.so.1 with its fully versioned file; nothing to build against.
# The programs must run without LD_LIBRARY_PATH and find the library inside the prefix,
# where it was installed and again after the prefix is moved.
#   cmake -DBUILD=... -DSTAGING=... -DSHARED=ON|OFF -DVERSION=... -DBINDIR=... -DLIBDIR=...
#         -DMANDIR=... -DHEADER=.../keyline/keyline.h -P runtime_install.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/public_api.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

file(REMOVE_RECURSE "${STAGING}")
file(MAKE_DIRECTORY "${STAGING}")
run_step("install the runtime component"
         ${CMAKE_COMMAND} --install "${BUILD}" --component keyline_runtime --prefix "${STAGING}/prefix")

# What the runtime package holds, and nothing else.
set(expected
  "${BINDIR}/keyline-check"
  "${BINDIR}/keyline-verify"
  "${MANDIR}/man1/keyline-check.1"
  "${MANDIR}/man1/keyline-verify.1")
if(SHARED)
  list(APPEND expected "${LIBDIR}/libkeyline.so.1" "${LIBDIR}/libkeyline.so.${VERSION}")
endif()
file(GLOB_RECURSE installed RELATIVE "${STAGING}/prefix" LIST_DIRECTORIES false "${STAGING}/prefix/*")
list(SORT expected)
list(SORT installed)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed_text "${installed}")
  string(REPLACE ";" "\n  " expected_text "${expected}")
  message(FATAL_ERROR "the runtime component holds\n  ${installed_text}\ninstead of\n  ${expected_text}")
endif()

file(WRITE "${STAGING}/passing.txt" "12345674\n79927398714\n")
file(WRITE "${STAGING}/failing.txt" "12345674\n12345675\n")

# Each run: program, its arguments (separated by commas), the exit status and a pattern
# that its output must match.
set(runs
  "keyline-check|--version|0|^keyline-check \\(keyline\\) ${VERSION}\n"
  "keyline-check|--status,-s,mod10,${STAGING}/passing.txt|0|^$"
  "keyline-check|--status,-s,mod10,${STAGING}/failing.txt|1|^$"
  "keyline-check|-s,mod10,${STAGING}/failing.txt|1|12345675"
  # Without a terminal it says so and exits with 2: it was loaded and ran.
  "keyline-verify||2|standard input and output must be a terminal")

function(check_programs prefix)
  foreach(run IN LISTS runs)
    string(REPLACE "|" ";" fields "${run}")
    list(GET fields 0 program)
    list(GET fields 1 arguments)
    list(GET fields 2 status)
    list(GET fields 3 pattern)
    string(REPLACE "," ";" arguments "${arguments}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
                            "${prefix}/${BINDIR}/${program}" ${arguments}
                    INPUT_FILE /dev/null RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result STREQUAL status OR NOT output MATCHES "${pattern}")
      message(FATAL_ERROR "${prefix}/${BINDIR}/${program} ${arguments}: status ${result}, "
                          "expected ${status} and output matching \"${pattern}\":\n${output}")
    endif()
  endforeach()

  # Each program finds libkeyline.so.1 in this prefix, or needs none in a static build.
  foreach(program IN ITEMS keyline-check keyline-verify)
    run_step("ldd ${program}" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ldd "${prefix}/${BINDIR}/${program}")
    if(SHARED)
      # "libkeyline.so.1 => /prefix/bin/../lib/libkeyline.so.1 (0x...)"
      set(loaded "")
      if(step_output MATCHES "libkeyline\\.so\\.1 => ([^ \t\n]+)")
        cmake_path(NORMAL_PATH CMAKE_MATCH_1 OUTPUT_VARIABLE loaded)
      endif()
      if(NOT loaded STREQUAL "${prefix}/${LIBDIR}/libkeyline.so.1")
        message(FATAL_ERROR "${program} does not load the library from ${prefix}/${LIBDIR}:\n${step_output}")
      endif()
    elseif(step_output MATCHES "libkeyline")
      message(FATAL_ERROR "${program} of a static build needs a shared libkeyline:\n${step_output}")
    endif()
  endforeach()
endfunction()

check_programs("${STAGING}/prefix")
file(RENAME "${STAGING}/prefix" "${STAGING}/moved")
check_programs("${STAGING}/moved")

if(SHARED)
  keyline_check_exports("${STAGING}/moved/${LIBDIR}/libkeyline.so.1" "${HEADER}")
endif()
