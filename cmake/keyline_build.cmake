# How every target of the project is built, shared by the main build and the fuzz build
# (fuzz/CMakeLists.txt): the warnings, no exceptions, include roots that expose one folder
# each, and the installed programs' run path.
include_guard(GLOBAL)
include(GNUInstallDirs)

option(KEYLINE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

# The program uses no exceptions; building without them keeps it that way. Set for the
# directory that includes this file and everything below it.
add_compile_options(-fno-exceptions)

# The warnings of every target: each links keyline_warnings privately, an installed one as
# $<BUILD_INTERFACE:keyline_warnings> so that its users never get them.
add_library(keyline_warnings INTERFACE)
target_compile_options(keyline_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnon-virtual-dtor -Wimplicit-fallthrough)
if(KEYLINE_WARNINGS_AS_ERRORS)
  target_compile_options(keyline_warnings INTERFACE -Werror)
endif()

# keyline_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> [FILES <file>...])
#   Gives <target> an include root of its own in the build tree that holds the calling
#   source folder, at the path it has in the repository, as a link to it: from there the
#   folder's headers are found as the sources include them ("tools/keyline_check/input/lines.h"),
#   and no other folder of the repository is. With FILES, the root holds only those files
#   of the folder.
function(keyline_include_root target scope)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FILES")
  cmake_path(GET CMAKE_CURRENT_FUNCTION_LIST_DIR PARENT_PATH repository)
  cmake_path(RELATIVE_PATH CMAKE_CURRENT_SOURCE_DIR BASE_DIRECTORY "${repository}" OUTPUT_VARIABLE folder)
  if(folder MATCHES "^\\.\\.")
    message(FATAL_ERROR "keyline_include_root: ${CMAKE_CURRENT_SOURCE_DIR} is outside ${repository}")
  endif()
  set(root "${PROJECT_BINARY_DIR}/include_roots/${target}")
  if(arg_FILES)
    # A root made before for the whole folder holds a link where the folder now goes.
    if(IS_SYMLINK "${root}/${folder}")
      file(REMOVE "${root}/${folder}")
    endif()
    file(MAKE_DIRECTORY "${root}/${folder}")
    foreach(file IN LISTS arg_FILES)
      file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${file}" "${root}/${folder}/${file}" SYMBOLIC)
    endforeach()
  else()
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY "${root}/${parent}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "$<BUILD_INTERFACE:${root}>")
endfunction()

# keyline_install_program(<target>)
#   Installs a program with the runtime component. In a shared build it finds the
#   installed libkeyline through a run path relative to its own place ($ORIGIN), so that
#   the installed tree runs from any prefix and after it is moved.
function(keyline_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT keyline_runtime)
  if(BUILD_SHARED_LIBS)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
      # A folder given as an absolute path does not move with the prefix.
      set(run_path "${CMAKE_INSTALL_FULL_LIBDIR}")
    else()
      # Under any prefix the two folders are the same way apart.
      cmake_path(RELATIVE_PATH CMAKE_INSTALL_LIBDIR BASE_DIRECTORY "${CMAKE_INSTALL_BINDIR}"
                 OUTPUT_VARIABLE bin_to_lib)
      set(run_path "$ORIGIN/${bin_to_lib}")
    endif()
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${run_path}")
  endif()
endfunction()

# keyline_install_pkg_config(<template> <component>)
#   Installs the pkg-config file made from <template> with <component>. It is written at
#   install time, when the real prefix is known (cmake --install --prefix included): under
#   /usr or /usr/local with plain absolute paths, which pkg-config leaves out of its answer
#   where they are the compiler's own folders; under any other prefix with paths relative
#   to the .pc file (${pcfiledir}), so that the installed tree can be moved.
function(keyline_install_pkg_config template component)
  cmake_path(ABSOLUTE_PATH template BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  cmake_path(GET template STEM LAST_ONLY pc_name)
  set(pc_template "${template}")
  set(pc_work "${CMAKE_CURRENT_BINARY_DIR}/pkg-config")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/install_pkg_config.cmake.in"
                 "${CMAKE_CURRENT_BINARY_DIR}/install_${pc_name}.cmake" @ONLY)
  install(SCRIPT "${CMAKE_CURRENT_BINARY_DIR}/install_${pc_name}.cmake" COMPONENT ${component})
endfunction()

# keyline_check_warnings(<directory>)
#   Stops the configuration if a target built under <directory> does not link
#   keyline_warnings, so that no target is compiled with fewer warnings than the rest.
function(keyline_check_warnings directory)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      get_target_property(libraries ${target} LINK_LIBRARIES)
      if(NOT libraries MATCHES "keyline_warnings")
        message(FATAL_ERROR "${target} (${directory}) does not link keyline_warnings")
      endif()
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    keyline_check_warnings("${subdirectory}")
  endforeach()
endfunction()
