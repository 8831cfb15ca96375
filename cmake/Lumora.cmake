# Helpers shared by every library, test and benchmark folder.

set(LUMORA_WARNINGS -Wall -Wextra)

# The tests' independent checkers need Debian's interpreter (numpy,
# PyOpenColorIO); the first python3 on PATH may be another one.
set(LUMORA_PYTHON "/usr/bin/python3" CACHE FILEPATH "Python interpreter the tests run their checkers with")

# lumora_add_library(<name> [NONRECURSIVE] [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# Builds the static library lumora_<name> from every .cpp under the current
# folder (only the folder itself with NONRECURSIVE).
function(lumora_add_library name)
  cmake_parse_arguments(ARG "NONRECURSIVE" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_NONRECURSIVE)
    file(GLOB sources CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  endif()
  add_library(lumora_${name} STATIC ${sources})
  target_include_directories(lumora_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_compile_options(lumora_${name} PRIVATE ${LUMORA_WARNINGS})
  target_link_libraries(lumora_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# lumora_add_test(<library> [LIBS <targets...>])
# Builds test_<library> from every .cpp under tests/<library>/ and registers its cases.
# The working directory of a test is its build folder; LUMORA_SOURCE_DIR and
# LUMORA_TEST_DATA_DIR are compiled in for fixtures kept in the tree.
function(lumora_add_test library)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target test_${library})
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${LUMORA_WARNINGS})
  target_compile_definitions(${target} PRIVATE
    LUMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LUMORA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  target_link_libraries(${target} PRIVATE lumora_${library} ${ARG_LIBS} lumora_testsupport
                        GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES TIMEOUT 300)
endfunction()

# lumora_add_bench(<library> [LIBS <targets...>])
# Builds bench_<library> from every .cpp under bench/<library>/.
function(lumora_add_bench library)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target bench_${library})
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${LUMORA_WARNINGS})
  target_link_libraries(${target} PRIVATE lumora_${library} ${ARG_LIBS}
                        benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY LUMORA_BENCH_TARGETS ${target})
endfunction()
