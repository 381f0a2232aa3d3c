# One CTest test per GoogleTest suite, or per run of suites, instead of one per case.
#
# Every test process loads Qt Quick and its shared libraries before its first case runs
# (libmpv only once a case plays): a noticeable share of a short suite's CPU. Running a suite's cases in one process pays that
# once per suite; suites that hold no lock can also share a process with the next ones of their area
# (VEXILO_SUITES_PER_TEST), as most take less time than that start. The cases are listed when CTest starts (as gtest_discover_tests' PRE_TEST mode does),
# so a rebuilt program's new suites are picked up without configuring again.
#
# vexilo_add_test_suites(<target> SOURCE_DIR <folder below the project's> PREFIX <prefix>
#                        TIMEOUT <seconds per case> [ENVIRONMENT <NAME=value>...] [RESOURCE_LOCK <lock>]
#                        [UNLOCKED_SUITES <suite>...])
# Adds the suites whose cases are written in the files of SOURCE_DIR (one test area). A program
# may hold several areas: call it once per area; each suite takes its own area's name prefix,
# limits, environment and lock (but for its UNLOCKED_SUITES). A suite's time limit is the per-case limit times its number of
# cases, at most 30 minutes. A suite whose every case was skipped is reported as skipped (the
# shared test main exits with 77 then); a case that skips beside others that ran shows in the
# suite's output.
set(VEXILO_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuitesDiscover.cmake)
# Suites of an area that hold no lock may share one test (one process), up to this many (and 40
# cases), as most take less time than starting the program. Off (1) by default: suites that
# share a process also share what one leaves behind, and the test command's time is bound by
# the locked suites anyway.
set(VEXILO_SUITES_PER_TEST 1 CACHE STRING "Unlocked suites of an area run in one CTest test, at most this many")

function(vexilo_add_test_suites target)
  cmake_parse_arguments(arg "" "SOURCE_DIR;PREFIX;TIMEOUT;RESOURCE_LOCK" "ENVIRONMENT;UNLOCKED_SUITES" ${ARGN})
  set(environment "")
  foreach(variable IN LISTS arg_ENVIRONMENT)
    string(APPEND environment " [==[${variable}]==]")
  endforeach()
  # The areas are read when the file below is generated, after every area was added.
  set_property(TARGET ${target} APPEND_STRING PROPERTY VEXILO_TEST_SUITE_AREAS
"    vexilo_test_suite_area(SOURCE_DIR [==[${arg_SOURCE_DIR}]==] PREFIX [==[${arg_PREFIX}]==]
      TIMEOUT ${arg_TIMEOUT} RESOURCE_LOCK [==[${arg_RESOURCE_LOCK}]==]
      UNLOCKED_SUITES ${arg_UNLOCKED_SUITES} ENVIRONMENT${environment})
")
  get_property(known TARGET ${target} PROPERTY VEXILO_TEST_SUITES_GENERATED)
  if(known)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY VEXILO_TEST_SUITES_GENERATED ON)
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(vexilo_suites_executable [==[$<TARGET_FILE:${target}>]==])
set(vexilo_suites_ctest_file [==[${ctest_file}]==])
if(EXISTS \"\${vexilo_suites_executable}\")
  if(NOT EXISTS \"\${vexilo_suites_ctest_file}\" OR
     NOT \"\${vexilo_suites_ctest_file}\" IS_NEWER_THAN \"\${vexilo_suites_executable}\" OR
     NOT \"\${vexilo_suites_ctest_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include([==[${VEXILO_TEST_SUITES_SCRIPT}]==])
    set(vexilo_suites_per_test ${VEXILO_SUITES_PER_TEST})
$<TARGET_PROPERTY:${target},VEXILO_TEST_SUITE_AREAS>    vexilo_discover_test_suites(
      EXECUTABLE \"\${vexilo_suites_executable}\"
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      CTEST_FILE \"\${vexilo_suites_ctest_file}\")
  endif()
  include(\"\${vexilo_suites_ctest_file}\")
else()
  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
