# Builds the fixture project in WORK clean, then with one faulty header at a
# time beside Demo.h, and checks which build fails and that it names the fault.
# cmake -DLUMORA_CMAKE_DIR=... -DFIXTURE=... -DWORK=... -DCXX=... -DMAKE_PROGRAM=... -P HeaderCheckTest.cmake

file(REMOVE_RECURSE "${WORK}")
file(COPY "${FIXTURE}/" DESTINATION "${WORK}/source")
set(library "${WORK}/source/src/demo")

execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK}/source" -B "${WORK}/build" -G Ninja
                        "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX}"
                        "-DLUMORA_CMAKE_DIR=${LUMORA_CMAKE_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fixture does not configure:\n${output}")
endif()

# header_check_build(<target> <expect: PASS or FAIL> [<text the failure shows>])
function(header_check_build target expect)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}/build" --target ${target}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expect STREQUAL "PASS" AND NOT result EQUAL 0)
    message(FATAL_ERROR "Building ${target} failed:\n${output}")
  elseif(expect STREQUAL "FAIL" AND result EQUAL 0)
    message(FATAL_ERROR "Building ${target} passed, with ${ARGN} planted:\n${output}")
  elseif(expect STREQUAL "FAIL" AND NOT output MATCHES "${ARGN}")
    message(FATAL_ERROR "Building ${target} failed without naming ${ARGN}:\n${output}")
  endif()
endfunction()

header_check_build(all PASS)
header_check_build(check-headers PASS)

# Included twice without #pragma once: only the alone check includes it twice.
file(WRITE "${library}/Unguarded.h" "inline int unguarded() { return 1; }\n")
header_check_build(all PASS)
header_check_build(check-headers FAIL "demo/Unguarded.h")
file(REMOVE "${library}/Unguarded.h")

# Uses std::string without its include, which Demo.h happens to give it when
# both are together: only the alone check sees it.
file(WRITE "${library}/Needy.h" "#pragma once\nstd::string needy();\n")
header_check_build(all PASS)
header_check_build(check-headers FAIL "demo/Needy.h")
file(REMOVE "${library}/Needy.h")

# Two headers defining the same name: the default build fails.
file(WRITE "${library}/First.h" "#pragma once\ninline int twice() { return 1; }\n")
file(WRITE "${library}/Second.h" "#pragma once\ninline int twice() { return 2; }\n")
header_check_build(all FAIL "Second.h[^\n]*: error: redefinition of [^\n]*twice")
