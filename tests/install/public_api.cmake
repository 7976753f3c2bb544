# keyline_check_exports(<shared library> <header>)
#   Fails unless the library defines for others exactly the functions that the header
#   declares KEYLINE_API, in the keyline namespace, each name as often as it is declared
#   there (its overloads): no internal function, no instance of a standard template, no
#   public function missing; each under the version node KEYLINE_<major>.
function(keyline_check_exports library header)
  file(STRINGS "${header}" declarations REGEX "^[ \t]*KEYLINE_API ")
  set(declared "")
  foreach(declaration IN LISTS declarations)
    if(NOT declaration MATCHES "([A-Za-z_][A-Za-z0-9_]*)\\(")
      message(FATAL_ERROR "no function name in ${header}: ${declaration}")
    endif()
    list(APPEND declared "keyline::${CMAKE_MATCH_1}")
  endforeach()
  if(NOT declared)
    message(FATAL_ERROR "${header} declares no KEYLINE_API function")
  endif()

  execute_process(COMMAND nm -DC --defined-only "${library}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE listing)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm -DC --defined-only ${library} failed (${result}):\n${listing}")
  endif()
  string(REPLACE "\n" ";" symbols "${listing}")
  set(defined "")
  foreach(symbol IN LISTS symbols)
    # The version node itself: "0000000000000000 A KEYLINE_1".
    if(symbol STREQUAL "" OR symbol MATCHES " A KEYLINE_[0-9]+$")
      continue()
    endif()
    # "0000000000001a30 T keyline::verify(keyline::Scheme, std::basic_string_view<...>)"
    string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${symbol}")
    string(REGEX REPLACE "\\(.*" "" name "${name}")
    list(APPEND defined "${name}")
  endforeach()

  # Each of them under the version node of the library's major version, the number its
  # file name ends in: "0000000000001a30 g    DF .text  0000000000000005  KEYLINE_1   keyline::version()".
  string(REGEX MATCH "[0-9]+$" major "${library}")
  execute_process(COMMAND objdump -TC "${library}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE table ERROR_VARIABLE table)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump -TC ${library} failed (${result}):\n${table}")
  endif()
  string(REPLACE "\n" ";" table_lines "${table}")
  set(versioned 0)
  foreach(line IN LISTS table_lines)
    if(line MATCHES " keyline::" AND NOT line MATCHES "\\*UND\\*")
      if(NOT line MATCHES " KEYLINE_${major} +keyline::")
        message(FATAL_ERROR "${library} exports a symbol without the version node KEYLINE_${major}:\n${line}")
      endif()
      math(EXPR versioned "${versioned} + 1")
    endif()
  endforeach()
  list(LENGTH declared declared_count)
  if(NOT versioned EQUAL declared_count)
    message(FATAL_ERROR "${library}: ${versioned} symbols under KEYLINE_${major}, ${declared_count} declared:\n${table}")
  endif()

  list(SORT declared)
  list(SORT defined)
  if(NOT declared STREQUAL defined)
    string(REPLACE ";" "\n  " declared_text "${declared}")
    message(FATAL_ERROR "${library} does not export exactly the KEYLINE_API functions of ${header}.\n"
                        "Declared:\n  ${declared_text}\nnm -DC --defined-only:\n${listing}")
  endif()
endfunction()
