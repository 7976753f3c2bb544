# The public header, as another project compiles it: under C++14 it stops with its own
# message; under C++17 and C++20 it compiles with the warnings a careful user turns on.
#   cmake -DCXX=... -DINCLUDE_DIRECTORIES=... -DWORK=... -P header_standard.cmake
cmake_minimum_required(VERSION 3.25)
set(source ${WORK}/uses_keyline_header.cpp)
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${source} [=[
#include <keyline/keyline.h>

int main() { return keyline::is_valid(keyline::Scheme::mod10_standard, "12345674") ? 0 : 1; }
]=])
set(include_flags "")
foreach(directory IN LISTS INCLUDE_DIRECTORIES)
  list(APPEND include_flags "-I${directory}")
endforeach()

set(message "keyline/keyline.h needs C++17 or later")
set(warnings -Wall -Wextra -Wpedantic -Werror)
# Each case: the standard, whether it compiles.
foreach(case IN ITEMS "c++14|no" "c++17|yes" "c++20|yes")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 standard)
  list(GET case 1 compiles)
  execute_process(COMMAND ${CXX} -std=${standard} ${warnings} ${include_flags} -fsyntax-only ${source}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(compiles)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "keyline/keyline.h does not compile cleanly with -std=${standard} ${warnings}:\n${output}")
    endif()
  else()
    string(FIND "${output}" "${message}" found)
    if(result EQUAL 0 OR found EQUAL -1)
      message(FATAL_ERROR "with -std=${standard}, keyline/keyline.h does not stop with \"${message}\" "
                          "(status ${result}):\n${output}")
    endif()
  endif()
endforeach()
