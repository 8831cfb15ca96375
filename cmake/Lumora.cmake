# Helpers shared by every library, test and benchmark folder.

include("${CMAKE_CURRENT_LIST_DIR}/LumoraFaces.cmake")

set(LUMORA_WARNINGS -Wall -Wextra)

# The tests' independent checkers need Debian's interpreter (numpy,
# PyOpenColorIO); the first python3 on PATH may be another one.
set(LUMORA_PYTHON "/usr/bin/python3" CACHE FILEPATH "Python interpreter the tests run their checkers with")

# Most sources spend most of their compile time parsing the same heavy headers
# (the standard library and boost::signals2 through the libraries' headers,
# about 4 s of CPU a compile): unity batches of sixteen parse them once per
# batch. A target joins LUMORA_UNITY_TARGETS once its
# sources build in batches: no two of them define the same name in an anonymous
# namespace, and none opens a namespace (using namespace) at file scope whose
# names clash with a header another source of its batch includes later. The test
# and benchmark programs' own code carries no debug information (the libraries
# they test keep theirs), except under the sanitizers, whose reports point into
# the tests.
set(LUMORA_UNITY_TARGETS test_testsupport lumora_testsupport test_base test_colorcore test_fileio
    test_gpunodes test_gui test_guicomponents test_luts test_sefra test_tobel
    test_metadata lumora_metadata test_extractor lumora_extractor test_prores lumora_prores
    test_app lumora_app
    lumora_base lumora_colorcore lumora_fileio lumora_gpunodes lumora_gui lumora_guicomponents lumora_luts
    lumora_sefra lumora_tobel lumora_platform lumora_platform_gui test_clips lumora_clips
    bench_app bench_base bench_clips bench_colorcore bench_extractor bench_fileio bench_gpunodes bench_gui
    bench_guicomponents bench_luts bench_metadata bench_prores bench_sefra bench_tobel)
set(LUMORA_TEST_UNITY_BATCH 16 CACHE STRING "Sources per unity batch of a target in LUMORA_UNITY_TARGETS (0: no unity build)")

# lumora_unity_build(<target>)
# Builds <target> in unity batches when it is one of LUMORA_UNITY_TARGETS.
function(lumora_unity_build target)
  if(LUMORA_TEST_UNITY_BATCH GREATER 0 AND target IN_LIST LUMORA_UNITY_TARGETS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${LUMORA_TEST_UNITY_BATCH})
    # A source of a batch is an included file to GCC, which then warns of
    # every test whose fixture sits in the source's anonymous namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# lumora_cheap_build(<target>)
# Builds the test or benchmark target <target> without debug information of
# its own, and in unity batches when it is one of LUMORA_UNITY_TARGETS.
function(lumora_cheap_build target)
  lumora_unity_build(${target})
  if(NOT LUMORA_SANITIZE)
    target_compile_options(${target} PRIVATE -g0)
  endif()
endfunction()

# lumora_test_build(<target>)
# Builds the test program or test library <target> like lumora_cheap_build,
# and with fewer optimisations: the test code only drives the libraries (built
# as the program has them), and -O1 compiles it in about three quarters of the
# time -O2 takes while running it nearly as fast. Benchmarks keep -O2.
function(lumora_test_build target)
  lumora_cheap_build(${target})
  if(NOT LUMORA_SANITIZE)
    target_compile_options(${target} PRIVATE -O1)
  else()
    # Tests that count the pages a reader touches skip that count: the
    # sanitizers bring their own allocator.
    target_compile_definitions(${target} PRIVATE LUMORA_SANITIZED)
  endif()
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/LumoraHeaderCheck.cmake")

# lumora_add_library(<name> [NONRECURSIVE] [DEPS <targets...>] [PRIVATE_DEPS <targets...>]
#                    [PUBLIC_HEADERS <patterns...> [EXCEPT <patterns...>]])
# Builds the static library lumora_<name> from every .cpp under the current
# folder (only the folder itself with NONRECURSIVE), in unity batches when it
# is one of LUMORA_UNITY_TARGETS, and checks its headers
# (cmake/LumoraHeaderCheck.cmake). A library under src/ gets a public face of
# the headers PUBLIC_HEADERS names (ALL: every one; see lumora_add_faces); a
# library elsewhere (the tests' support library) sets its own include folders.
function(lumora_add_library name)
  cmake_parse_arguments(ARG "NONRECURSIVE" "" "DEPS;PRIVATE_DEPS;PUBLIC_HEADERS" ${ARGN})
  if(ARG_NONRECURSIVE)
    file(GLOB sources CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  endif()
  add_library(lumora_${name} STATIC ${sources})
  cmake_path(IS_PREFIX LUMORA_INCLUDE_ROOT "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE under_src)
  if(under_src)
    if(NOT ARG_PUBLIC_HEADERS)
      message(FATAL_ERROR "lumora_${name}: say which headers are public (PUBLIC_HEADERS ALL or their patterns)")
    endif()
    set(recurse GLOB_RECURSE)
    if(ARG_NONRECURSIVE)
      set(recurse GLOB)
    endif()
    lumora_add_faces(lumora_${name} ${recurse} ${ARG_PUBLIC_HEADERS})
  endif()
  target_compile_options(lumora_${name} PRIVATE ${LUMORA_WARNINGS})
  target_link_libraries(lumora_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  lumora_unity_build(lumora_${name})
  if(ARG_NONRECURSIVE)
    lumora_check_headers(lumora_${name} NONRECURSIVE)
  else()
    lumora_check_headers(lumora_${name})
  endif()
endfunction()

# lumora_add_test(<library> [LIBS <targets...>] [PER_CASE <suites...>])
# Builds test_<library> from every .cpp under tests/<library>/, which sees the
# library's private headers as well as its public ones, and registers its
# suites, one ctest entry (one process) per suite; the suites in PER_CASE cannot
# share a process and run one process per case; the suites in SERIAL run while
# no other test does.
# The working directory of a test is its build folder; LUMORA_SOURCE_DIR and
# LUMORA_TEST_DATA_DIR are compiled in for fixtures kept in the tree.
function(lumora_add_test library)
  cmake_parse_arguments(ARG "" "" "LIBS;PER_CASE;SERIAL" ${ARGN})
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
  lumora_use_private_headers(${target} ${library})
  lumora_test_build(${target})
  lumora_add_suite_tests(${target} PER_CASE ${ARG_PER_CASE} SERIAL ${ARG_SERIAL})
endfunction()

# The environment of every test process (and of the X servers, ffmpeg and
# Python it starts). Page faults are dear on virtual machines, and the tests
# touch fresh frames and framebuffers all the time: glibc's allocator backs its
# large blocks with huge pages, which takes a fifth to a third of the CPU time
# of a GUI test. Mesa keeps its compiled shaders in one folder of the build
# for all test processes: most tests give themselves a fresh HOME, where
# Mesa's default cache would start empty each time.
set(LUMORA_TEST_ENVIRONMENT "GLIBC_TUNABLES=glibc.malloc.hugetlb=1"
    "MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/mesa-shader-cache")

# How many times its usual time limit a test entry gets: the sanitizers slow
# our code down (AddressSanitizer with UndefinedBehaviorSanitizer about two to
# three times, ThreadSanitizer five to fifteen times), most in the entries
# that run several of our programs side by side, as the look-consistency runs
# do, while the outside programs the tests start keep their speed.
if(LUMORA_SANITIZE MATCHES "thread")
  set(LUMORA_TEST_TIMEOUT_FACTOR 10)
elseif(LUMORA_SANITIZE)
  set(LUMORA_TEST_TIMEOUT_FACTOR 3)
else()
  set(LUMORA_TEST_TIMEOUT_FACTOR 1)
endif()

# The largest number of cases one ctest entry runs: a larger suite is split.
set(LUMORA_SUITE_CHUNK 20 CACHE STRING "Most test cases one ctest entry runs in one process")

# lumora_add_suite_tests(<test program> [PER_CASE <suites...>] [SERIAL <suites...>])
# Registers one ctest entry per test suite of the program (named
# test_<library>:<Suite>), listed when ctest starts, like gtest_discover_tests
# does per case. The suites named in PER_CASE run one process per case.
function(lumora_add_suite_tests target)
  cmake_parse_arguments(ARG "" "" "PER_CASE;SERIAL" ${ARGN})
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(script "${PROJECT_SOURCE_DIR}/cmake/LumoraSuiteTests.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS \"$<TARGET_FILE:${target}>\")
  if(NOT EXISTS \"${tests_file}\" OR
     NOT \"${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR
     NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR
     NOT \"${tests_file}\" IS_NEWER_THAN \"${script}\")
    set(PROGRAM \"$<TARGET_FILE:${target}>\")
    set(PROGRAM_NAME ${target})
    set(WORKING_DIR \"${CMAKE_CURRENT_BINARY_DIR}\")
    set(CTEST_FILE \"${tests_file}\")
    set(CHUNK ${LUMORA_SUITE_CHUNK})
    set(PER_CASE \"${ARG_PER_CASE}\")
    set(SERIAL \"${ARG_SERIAL}\")
    set(ENVIRONMENT \"${LUMORA_TEST_ENVIRONMENT}\")
    set(TIMEOUT_FACTOR ${LUMORA_TEST_TIMEOUT_FACTOR})
    include(\"${script}\")
  endif()
  include(\"${tests_file}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# lumora_add_bench(<library> [LIBS <targets...>])
# Builds bench_<library> from every .cpp under bench/<library>/, which sees the
# library's private headers as well as its public ones.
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
  lumora_use_private_headers(${target} ${library})
  lumora_cheap_build(${target})
  set_property(GLOBAL APPEND PROPERTY LUMORA_BENCH_TARGETS ${target})
endfunction()
