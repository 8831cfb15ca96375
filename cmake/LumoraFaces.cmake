# Public faces of the libraries.
#
# Code outside a library sees it only through its face: a folder of the build
# tree holding links to the library's public headers at their usual include
# paths (build/faces/lumora_colorcore/colorcore/cicIds.h links to
# src/colorcore/cicIds.h). The face is the library's PUBLIC include folder, so
# a target sees the faces of the libraries it links and nothing else. The
# library's other headers are linked into its private root
# (build/faces-private/lumora_<name>/), which only the library itself and
# those who test it (its test and benchmark programs, fuzz targets and tools;
# lumora_use_private_headers) see. An include of another library's private
# header, or of a header of a library not linked at all, then fails to
# compile. scripts/check-includes checks the stricter rule, that a library
# links directly every library it includes, from the manifest
# lumora_write_face_manifest writes.

set(LUMORA_INCLUDE_ROOT "${PROJECT_SOURCE_DIR}/src")
set(LUMORA_FACES_DIR "${CMAKE_BINARY_DIR}/faces")
set(LUMORA_PRIVATE_FACES_DIR "${CMAKE_BINARY_DIR}/faces-private")
set(LUMORA_FACE_MANIFEST "${CMAKE_BINARY_DIR}/include-boundaries.json")

# lumora_link_headers(<folder> <headers...>)
# Makes <folder> hold a link to each header at its path below src/, and
# nothing else (a header no longer listed loses its link).
function(lumora_link_headers folder)
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
  foreach(header IN LISTS ARGN)
    file(RELATIVE_PATH include_path "${LUMORA_INCLUDE_ROOT}" "${header}")
    cmake_path(GET include_path PARENT_PATH parent)
    file(MAKE_DIRECTORY "${folder}/${parent}")
    file(CREATE_LINK "${header}" "${folder}/${include_path}" SYMBOLIC)
  endforeach()
endfunction()

# lumora_add_faces(<target> GLOB|GLOB_RECURSE <patterns...> [EXCEPT <patterns...>])
# Gives the library <target>, made from the current source folder, its face
# and private root. Each pattern, relative to the folder, names public
# headers (wildcards allowed; ALL: every header of the folder, with its
# subfolders' under GLOB_RECURSE); the patterns after EXCEPT take headers out
# again. Every pattern must match at least one of the library's headers.
function(lumora_add_faces target glob)
  file(${glob} headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(public "")
  set(mode APPEND)
  foreach(pattern IN LISTS ARGN)
    if(pattern STREQUAL "EXCEPT")
      set(mode REMOVE_ITEM)
      continue()
    elseif(pattern STREQUAL "ALL")
      set(matches ${headers})
    else()
      # The glob of all headers above already reconfigures when one comes or goes.
      file(GLOB matches "${CMAKE_CURRENT_SOURCE_DIR}/${pattern}")
    endif()
    if(NOT matches)
      message(FATAL_ERROR "${target}: the header pattern ${pattern} matches no file")
    endif()
    foreach(match IN LISTS matches)
      if(NOT match IN_LIST headers)
        message(FATAL_ERROR "${target}: ${match} is not one of the library's headers")
      endif()
    endforeach()
    list(${mode} public ${matches})
  endforeach()
  list(REMOVE_DUPLICATES public)
  set(private ${headers})
  list(REMOVE_ITEM private ${public})
  lumora_link_headers("${LUMORA_FACES_DIR}/${target}" ${public})
  lumora_link_headers("${LUMORA_PRIVATE_FACES_DIR}/${target}" ${private})
  target_include_directories(${target} PUBLIC "${LUMORA_FACES_DIR}/${target}"
                             PRIVATE "${LUMORA_PRIVATE_FACES_DIR}/${target}")
  set_target_properties(${target} PROPERTIES LUMORA_HEADERS "${headers}" LUMORA_PUBLIC_HEADERS "${public}")
  set_property(GLOBAL APPEND PROPERTY LUMORA_FACE_TARGETS ${target})
endfunction()

# lumora_use_private_headers(<target> <libraries...>)
# Lets the test, benchmark, fuzz or tool program <target> include the private
# headers of the libraries it tests (named without the lumora_ prefix).
function(lumora_use_private_headers target)
  foreach(library IN LISTS ARGN)
    target_include_directories(${target} PRIVATE "${LUMORA_PRIVATE_FACES_DIR}/lumora_${library}")
  endforeach()
endfunction()

# lumora_json_strings(<variable> <values...>)
# Sets <variable> to the values as a JSON array of strings (paths and target
# names: no quotes or backslashes in them).
function(lumora_json_strings variable)
  if(ARGN)
    list(JOIN ARGN "\", \"" joined)
    set(${variable} "[\"${joined}\"]" PARENT_SCOPE)
  else()
    set(${variable} "[]" PARENT_SCOPE)
  endif()
endfunction()

# lumora_write_face_manifest()
# Writes LUMORA_FACE_MANIFEST: for each library with a face, its sources and
# headers, which of them are public, and the libraries it links directly.
# Called once every library is defined.
function(lumora_write_face_manifest)
  get_property(targets GLOBAL PROPERTY LUMORA_FACE_TARGETS)
  set(entries "")
  foreach(target IN LISTS targets)
    get_target_property(links ${target} LINK_LIBRARIES)
    set(direct "")
    foreach(link IN LISTS links)
      if(link IN_LIST targets)
        list(APPEND direct ${link})
      endif()
    endforeach()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    list(TRANSFORM sources PREPEND "${source_dir}/" REGEX "^[^/]")
    list(FILTER sources INCLUDE REGEX "^${LUMORA_INCLUDE_ROOT}/")
    get_target_property(headers ${target} LUMORA_HEADERS)
    get_target_property(public ${target} LUMORA_PUBLIC_HEADERS)
    lumora_json_strings(direct_json ${direct})
    lumora_json_strings(sources_json ${sources})
    lumora_json_strings(headers_json ${headers})
    lumora_json_strings(public_json ${public})
    list(APPEND entries "    {\"target\": \"${target}\",\n     \"links\": ${direct_json},\n     \"sources\": ${sources_json},\n     \"headers\": ${headers_json},\n     \"public\": ${public_json}}")
  endforeach()
  list(JOIN entries ",\n" body)
  file(GENERATE OUTPUT "${LUMORA_FACE_MANIFEST}" CONTENT
       "{\"include_root\": \"${LUMORA_INCLUDE_ROOT}\",\n \"libraries\": [\n${body}\n ]}\n")
endfunction()

# lumora_add_include_checks()
# Registers the ctest entries of the include check: the check of the tree
# (include_boundaries) and the check's own test, which plants bad includes in
# copies of a few files and expects each to be caught.
function(lumora_add_include_checks)
  set(script "${PROJECT_SOURCE_DIR}/scripts/check-includes")
  add_test(NAME include_boundaries COMMAND "${LUMORA_PYTHON}" -B "${script}" "${LUMORA_FACE_MANIFEST}")
  add_test(NAME include_boundaries_planted
           COMMAND "${LUMORA_PYTHON}" -B "${PROJECT_SOURCE_DIR}/tests/scripts/test_check_includes.py"
                   "${script}" "${LUMORA_FACE_MANIFEST}")
endfunction()
