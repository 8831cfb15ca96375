# Every header of a library must compile on its own and beside every other
# header of its library, so that any source may include any header in any
# order. For each library this builds:
#   <library>_headers_alone     one translation unit per header, which includes
#                               the header twice (a header that defines
#                               anything fails without #pragma once);
#   <library>_headers_together  one translation unit with all its headers
#                               (two headers defining the same name fail).
# Both compile with the library's own include folders, definitions and options,
# without optimisation or debug information: only the compiler's verdict counts.

# Every header is checked: the CUDA, OpenCL and Windows stand-ins compile on
# Linux, and the generated resource tables are .inc fragments of one source,
# not headers.

# The "together" checks are part of the default build (about 75 CPU seconds
# for the whole tree); the "alone" checks cost a compile per header (about 24
# CPU minutes) and are built by the check-headers target only, which CI runs
# (`make check-headers`).
if(NOT TARGET check-headers)
  add_custom_target(check-headers)
endif()

# lumora_header_check_sources(<out-var> <library> <headers...>)
# Writes the translation units of <library>'s check into the build folder and
# returns the "alone" ones in <out-var>; the "together" one is
# header-check/<library>/together.cpp.
function(lumora_header_check_sources out library)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/header-check/${library}")
  set(alone "")
  set(together "")
  # Headers are included from src/ (testing/ for the shared support
  # libraries, the library's parent folder elsewhere).
  set(root "${PROJECT_SOURCE_DIR}/src")
  set(testing "${PROJECT_SOURCE_DIR}/testing")
  cmake_path(IS_PREFIX root "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE in_src)
  cmake_path(IS_PREFIX testing "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE in_testing)
  if(in_testing)
    set(root "${testing}")
  elseif(NOT in_src)
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR PARENT_PATH root)
  endif()
  foreach(header IN LISTS ARGN)
    file(RELATIVE_PATH name "${root}" "${header}")
    string(MAKE_C_IDENTIFIER "${name}" stem)
    set(unit "${folder}/${stem}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "#include \"${name}\"\n#include \"${name}\"\n" @ONLY)
    list(APPEND alone "${unit}")
    string(APPEND together "#include \"${name}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT "${folder}/together.cpp" CONTENT "${together}" @ONLY)
  set(${out} "${alone}" PARENT_SCOPE)
endfunction()

# lumora_header_check_target(<check target> <library target> <sources...>)
# An object library compiled like <library target>.
function(lumora_header_check_target check library)
  add_library(${check} OBJECT EXCLUDE_FROM_ALL ${ARGN})
  target_include_directories(${check} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
  target_compile_options(${check} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_OPTIONS> -O0 -g0)
  # Generated headers the library includes are made before its sources compile.
  add_dependencies(${check} ${library})
endfunction()

# lumora_check_headers(<library target> [NONRECURSIVE])
# Adds the two checks for the headers in the current source folder (and below
# it unless NONRECURSIVE).
function(lumora_check_headers library)
  cmake_parse_arguments(ARG "NONRECURSIVE" "" "" ${ARGN})
  if(ARG_NONRECURSIVE)
    file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  else()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  endif()
  if(NOT headers)
    return()
  endif()
  list(SORT headers)
  lumora_header_check_sources(alone ${library} ${headers})
  lumora_header_check_target(${library}_headers_alone ${library} ${alone})
  lumora_header_check_target(${library}_headers_together ${library}
                             "${CMAKE_CURRENT_BINARY_DIR}/header-check/${library}/together.cpp")
  set_target_properties(${library}_headers_together PROPERTIES EXCLUDE_FROM_ALL OFF)
  add_dependencies(check-headers ${library}_headers_alone ${library}_headers_together)
endfunction()

# lumora_check_constants_sanitized(<library target> <sources...>)
# Compiles <sources> of <library target> once more with
# UndefinedBehaviorSanitizer's checks, in the default build (a few CPU
# seconds). GCC refuses some constant expressions under those checks (a null
# check on a pointer into a table is not constant to it), so a source that
# evaluates a table at compile time can build in `make test` and fail only in
# `make asan`; the sources listed are the ones that do.
function(lumora_check_constants_sanitized library)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  list(TRANSFORM ARGN PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  set(check ${library}_constants_sanitized)
  lumora_header_check_target(${check} ${library} ${ARGN})
  target_compile_options(${check} PRIVATE -fsanitize=undefined)
  set_target_properties(${check} PROPERTIES EXCLUDE_FROM_ALL OFF UNITY_BUILD OFF)
endfunction()
