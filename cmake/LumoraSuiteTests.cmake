# Run by ctest before the tests (through the test folder's TEST_INCLUDE_FILES):
# lists the test cases of one test program and writes CTEST_FILE, which adds one
# ctest entry per test suite, so the cases of a suite share one process (and its
# private X server, program window or GPU context) instead of paying for them
# once per case. A suite with more than CHUNK cases is split into chunks of at
# most CHUNK cases, so that one long suite does not hold the parallel run back.
#
# Inputs: PROGRAM, PROGRAM_NAME, WORKING_DIR, CTEST_FILE, CHUNK, PER_CASE (the
# suites run one process per case, see lumora_add_test), SERIAL (the suites
# that run while no other entry does), ENVIRONMENT (of every entry),
# TIMEOUT_FACTOR (the time limits are multiplied by it in sanitized builds).

cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}")
endif()

# The listing is "Suite." lines, each followed by its "  Case" lines; comments
# after '#' name type and value parameters and may hold any character.
string(REGEX REPLACE "[ ]*#[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} "")
  elseif(line MATCHES "^  +([^ ]+)$" AND DEFINED suite)
    list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(script "")

# add_entry(<name> <gtest filter> <number of cases>)
macro(add_entry name filter count)
  # A case had 300 seconds of its own; a suite's cases together get a minute
  # each on top of that.
  math(EXPR timeout "(300 + 60 * ${count}) * ${TIMEOUT_FACTOR}")
  set(serial "")
  if(suite IN_LIST SERIAL)
    set(serial " RUN_SERIAL TRUE")
  endif()
  string(APPEND script
    "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
    " TIMEOUT ${timeout} COST ${count}${serial} ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
endmacro()

foreach(suite IN LISTS suites)
  set(cases ${cases_${suite}})
  list(LENGTH cases count)
  if(count EQUAL 0)
    continue()
  endif()
  if(suite IN_LIST PER_CASE)
    foreach(case IN LISTS cases)
      add_entry("${PROGRAM_NAME}:${suite}.${case}" "${suite}.${case}" 1)
    endforeach()
  elseif(count LESS_EQUAL CHUNK)
    add_entry("${PROGRAM_NAME}:${suite}" "${suite}.*" ${count})
  else()
    # Chunks of even size, in the suite's own order.
    math(EXPR chunks "(${count} + ${CHUNK} - 1) / ${CHUNK}")
    math(EXPR last "${chunks} - 1")
    foreach(chunk RANGE ${last})
      math(EXPR first "${chunk} * ${count} / ${chunks}")
      math(EXPR end "(${chunk} + 1) * ${count} / ${chunks} - 1")
      set(filter "")
      foreach(index RANGE ${first} ${end})
        list(GET cases ${index} case)
        string(APPEND filter ":${suite}.${case}")
      endforeach()
      string(SUBSTRING "${filter}" 1 -1 filter)
      math(EXPR number "${chunk} + 1")
      math(EXPR size "${end} - ${first} + 1")
      add_entry("${PROGRAM_NAME}:${suite}#${number}" "${filter}" ${size})
    endforeach()
  endif()
endforeach()

file(WRITE "${CTEST_FILE}" "${script}")
