# One CTest test per GoogleTest suite instead of one per case.
#
# Every test process loads Qt Quick, libmpv and its ~250 shared libraries before its first
# case runs: about 0.3 s of CPU each. Running a suite's cases in one process pays that once per
# suite. The cases are listed when CTest starts (as gtest_discover_tests' PRE_TEST mode does),
# so a rebuilt program's new suites are picked up without configuring again.
#
# vexilo_add_test_suites(<target> PREFIX <prefix> TIMEOUT <seconds per case>
#                        [ENVIRONMENT <NAME=value>...] [RESOURCE_LOCK <lock>])
# A suite's time limit is the per-case limit times its number of cases, at most 30 minutes. A
# suite whose every case was skipped is reported as skipped (the shared test main exits with 77
# then); a case that skips beside others that ran shows in the suite's output.
set(VEXILO_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuitesDiscover.cmake)

function(vexilo_add_test_suites target)
  cmake_parse_arguments(arg "" "PREFIX;TIMEOUT;RESOURCE_LOCK" "ENVIRONMENT" ${ARGN})
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(environment "")
  foreach(variable IN LISTS arg_ENVIRONMENT)
    string(APPEND environment " [==[${variable}]==]")
  endforeach()
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(vexilo_suites_executable [==[$<TARGET_FILE:${target}>]==])
set(vexilo_suites_ctest_file [==[${ctest_file}]==])
if(EXISTS \"\${vexilo_suites_executable}\")
  if(NOT EXISTS \"\${vexilo_suites_ctest_file}\" OR
     NOT \"\${vexilo_suites_ctest_file}\" IS_NEWER_THAN \"\${vexilo_suites_executable}\" OR
     NOT \"\${vexilo_suites_ctest_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include([==[${VEXILO_TEST_SUITES_SCRIPT}]==])
    vexilo_discover_test_suites(
      EXECUTABLE \"\${vexilo_suites_executable}\"
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      PREFIX [==[${arg_PREFIX}]==]
      TIMEOUT ${arg_TIMEOUT}
      CTEST_FILE \"\${vexilo_suites_ctest_file}\"
      ENVIRONMENT${environment}
      RESOURCE_LOCK [==[${arg_RESOURCE_LOCK}]==])
  endif()
  include(\"\${vexilo_suites_ctest_file}\")
else()
  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
